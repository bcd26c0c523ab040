#include "report/stats/builds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

// A report of the two series I and R of edition 1.
Report two_series() {
  Report r;
  r.series.push_back(series(Benchmark::kInteger, 1, {1e-3, 1e-3, 1e-3}));
  r.series.push_back(series(Benchmark::kReal, 1, {2e-3, 2e-3, 2e-3}));
  return r;
}

PairedBlocks pairs(Benchmark b, std::vector<double> logs) {
  PairedBlocks p;
  p.benchmark = b;
  p.edition = 1;
  p.log_ratios = std::move(logs);
  return p;
}

// Eight pairs of one sign: a sign test p of 2 / 256, significant alone or
// over two series, but not after Holm's correction over eight.
const std::vector<double> kFasterByAFifth(8, std::log(0.8));
const std::vector<double> kNoChange = {0.01, -0.01, 0.01, -0.01, 0.01, -0.01, 0.01, -0.01};

std::vector<std::vector<PairedBlocks>> session(std::size_t builds) {
  std::vector<std::vector<PairedBlocks>> all(builds);
  for (std::size_t b = 1; b < builds; ++b) {
    all[b] = {pairs(Benchmark::kInteger, b == 1 ? kFasterByAFifth : kNoChange),
              pairs(Benchmark::kReal, kNoChange)};
  }
  return all;
}

BuildsComparison compare(std::size_t builds) {
  std::vector<std::string> labels;
  std::vector<Report> reports;
  for (std::size_t b = 0; b < builds; ++b) {
    labels.push_back("build " + std::to_string(b));
    reports.push_back(two_series());
  }
  return compare_builds(labels, reports, 0, session(builds), "test");
}

// The correction is over every series of every build: the difference that
// two builds call faster is not called once three more builds are tested.
TEST(Builds, HolmsCorrectionCoversEverySeriesOfEveryBuild) {
  struct Case {
    std::size_t builds;
    Verdict verdict;
    double p_adjusted;
  };
  const double p = 2.0 / 256;
  for (const Case& c : {Case{2, Verdict::kFaster, 2 * p}, Case{5, Verdict::kNoDifference, 8 * p}}) {
    const BuildsComparison result = compare(c.builds);
    ASSERT_EQ(result.against_baseline.size(), c.builds - 1);
    const SeriesComparison& first = result.against_baseline[0].series[0];
    EXPECT_EQ(first.benchmark, Benchmark::kInteger);
    EXPECT_NEAR(first.ratio, 0.8, 1e-12);
    EXPECT_NEAR(first.p_value, p, 1e-12);
    EXPECT_NEAR(first.p_adjusted, c.p_adjusted, 1e-12) << c.builds;
    EXPECT_EQ(first.verdict, c.verdict) << c.builds;
    for (const Comparison& other : result.against_baseline) {
      for (const SeriesComparison& s : other.series) {
        if (&s != &first) {
          EXPECT_EQ(s.verdict, Verdict::kNoDifference);
        }
      }
    }
  }
}

TEST(Builds, EachBuildIsAgainstTheBaselineWithItsGeometricMean) {
  const BuildsComparison result = compare(4);
  EXPECT_EQ(result.build_of, (std::vector<std::size_t>{1, 2, 3}));
  ASSERT_TRUE(result.against_baseline[0].geomean);
  // Per round the mean of log 0.8 and +-0.01, then the median over rounds.
  EXPECT_NEAR(result.against_baseline[0].geomean->ratio, std::sqrt(0.8), 0.01);
  EXPECT_NEAR(result.against_baseline[1].geomean->ratio, 1.0, 0.011);
}

TEST(Builds, OrderFromFastestPutsTheBaselineAtOne) {
  std::vector<Report> reports(3, two_series());
  std::vector<std::vector<PairedBlocks>> all(3);
  all[1] = {pairs(Benchmark::kInteger, std::vector<double>(8, std::log(1.2))),
            pairs(Benchmark::kReal, std::vector<double>(8, std::log(0.9)))};
  all[2] = {pairs(Benchmark::kInteger, std::vector<double>(8, std::log(0.7))),
            pairs(Benchmark::kReal, std::vector<double>(8, std::log(0.95)))};
  const BuildsComparison c = compare_builds({"a", "b", "c"}, reports, 0, all, "test");
  EXPECT_EQ(builds_from_fastest(c, Benchmark::kInteger, 1), (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ(builds_from_fastest(c, Benchmark::kReal, 1), (std::vector<std::size_t>{1, 2, 0}));
  EXPECT_TRUE(builds_from_fastest(c, Benchmark::kTrigonometric, 1).empty());
  // The gate names the slower build and series, and only beyond its share.
  const auto slower = slower_beyond(c, 0.1);
  ASSERT_EQ(slower.size(), 1u);
  EXPECT_EQ(slower[0].first, 1u);
  EXPECT_EQ(slower[0].second->benchmark, Benchmark::kInteger);
  EXPECT_TRUE(slower_beyond(c, 0.25).empty());
}

// Another baseline: the builds are divided by it, and the first build is
// one of those compared.
TEST(Builds, AnotherBaselineDividesTheOthers) {
  std::vector<Report> reports(3, two_series());
  std::vector<std::vector<PairedBlocks>> all(3);
  all[0] = {pairs(Benchmark::kInteger, kNoChange), pairs(Benchmark::kReal, kNoChange)};
  all[1] = {pairs(Benchmark::kInteger, kNoChange), pairs(Benchmark::kReal, kNoChange)};
  const BuildsComparison c = compare_builds({"a", "b", "c"}, reports, 2, all, "test");
  EXPECT_EQ(c.baseline, 2u);
  EXPECT_EQ(c.build_of, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(builds_from_fastest(c, Benchmark::kInteger, 1).size(), 3u);
}

}  // namespace
}  // namespace zembench::report
