#include "report/stats/blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "report/stats/comparison.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

TEST(Blocks, CutTheTimesIntoBlocksWithTheirMedians) {
  const std::vector<double> times{1, 5, 3, 10, 20, 2};
  const std::size_t runs[] = {3, 1, 2};
  const std::size_t processes[] = {1, 2, 4};
  const std::vector<Block> b = blocks_of(times, runs, processes);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].median, 3);
  EXPECT_EQ(b[1].median, 10);
  EXPECT_EQ(b[2].median, 11);
  EXPECT_EQ(b[2].process, 4u);
  EXPECT_EQ(b[2].runs, 2u);
  EXPECT_TRUE(std::isnan(b[0].reference));

  Series s = series(Benchmark::kInteger, 1, times);
  s.blocks = b;
  const Summary m = process_summary(s);
  EXPECT_EQ(m.runs, 3u);  // one figure per process
  EXPECT_EQ(m.median, 10);
  EXPECT_EQ(m.min, 3);
  EXPECT_EQ(m.max, 11);
  EXPECT_DOUBLE_EQ(m.mean, 8);
}

// Seven pairs: the median of the processes' ratios, and since the binomial
// interval of seven values at 95 % reaches to the extremes (2 / 2^7 is
// below 5 %, 16 / 2^7 is not), the smallest and largest ratio.
TEST(Blocks, TheEditionRatioIsTheMedianOfThePairedProcessesRatios) {
  const std::vector<double> one{1, 2, 3, 4, 5, 6, 7};
  const std::vector<double> factors{1.3, 1.1, 1.7, 1.4, 1.2, 1.6, 1.5};
  std::vector<double> two;
  for (std::size_t i = 0; i < one.size(); ++i) two.push_back(one[i] * factors[i] * 1e-4);
  for (double& v : const_cast<std::vector<double>&>(one)) v *= 1e-4;
  const std::optional<PairedRatio> r =
      paired_ratio(blocked(Benchmark::kReal, 1, one, 1), blocked(Benchmark::kReal, 2, two, 1));
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->ratio, 1.4, 1e-12);
  EXPECT_TRUE(r->has_interval);
  EXPECT_NEAR(r->low, 1.1, 1e-12);
  EXPECT_NEAR(r->high, 1.7, 1e-12);
  EXPECT_EQ(r->pairs, 7u);
}

TEST(Blocks, OnlyProcessesWithBothBlocksArePaired) {
  Series a = blocked(Benchmark::kReal, 1, {1e-4, 2e-4, 3e-4}, 1);
  Series b = blocked(Benchmark::kReal, 2, {2e-4, 4e-4, 9e-4}, 1);
  b.blocks[2].process = 7;  // met no block of the other edition
  const std::optional<PairedRatio> r = paired_ratio(a, b);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pairs, 2u);
  EXPECT_NEAR(r->ratio, 2, 1e-12);
  EXPECT_FALSE(r->has_interval);  // two pairs are too few
  b.blocks.clear();
  EXPECT_FALSE(paired_ratio(a, b));
}

struct SpeedsCase {
  const char* name;
  std::vector<double> medians;
  bool split;
  double fast, slow;
  std::size_t slow_processes;
};

std::vector<double> mixture(std::size_t fast, std::size_t slow) {
  std::vector<double> out;
  for (std::size_t i = 0; i < fast; ++i) out.push_back(262e-6 * (1 + 0.002 * (i % 5)));
  for (std::size_t i = 0; i < slow; ++i) out.push_back(375e-6 * (1 + 0.002 * (i % 5)));
  return out;
}

std::vector<double> even_spread(std::size_t n) {
  std::vector<double> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(200e-6 + 100e-6 * static_cast<double>(i) / n);
  return out;
}

TEST(Blocks, TwoSpeedsAreFoundWhereTheProcessesSplit) {
  const SpeedsCase cases[] = {
      {"one process in four slow", mixture(30, 10), true, 262e-6 * 1.004, 375e-6 * 1.004, 10},
      {"slow processes the many", mixture(3, 9), true, 262e-6 * 1.002, 375e-6 * 1.004, 9},
      {"one slow process is an outlier, not a speed", mixture(39, 1), false, 0, 0, 0},
      {"an even spread has no gap", even_spread(40), false, 0, 0, 0},
      {"too few processes to tell", mixture(4, 3), false, 0, 0, 0},
      {"a gap of 2 % is no second speed",
       {1, 1.001, 1.002, 1.001, 1.02, 1.021, 1.022, 1.021, 1.02},
       false,
       0,
       0,
       0},
  };
  for (const SpeedsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TwoSpeeds> t = two_speeds(c.medians);
    ASSERT_EQ(t.has_value(), c.split);
    if (!t) continue;
    EXPECT_NEAR(t->fast, c.fast, 1e-9);
    EXPECT_NEAR(t->slow, c.slow, 1e-9);
    EXPECT_EQ(t->slow_processes, c.slow_processes);
    EXPECT_EQ(t->processes, c.medians.size());
  }
}

// A memory layout that makes a process a third slower, drawn by 3 of 8
// processes in the old session and 5 of 8 in the new one, of the very same
// code, whose processes happened to come out 1 % slower in the new one.
// The runs, 160 a side and counted as independent, call the new build
// slower with an interval under 1 % wide; over the 8 processes a side, the
// true unit, the interval holds 1 and reaches far beyond, and no verdict
// is given.
TEST(Blocks, ABimodalMixtureGivesNarrowWrongIntervalsOverRunsAndHonestOnesOverBlocks) {
  const double f = 100e-6, s = 133e-6;
  Report older, newer;
  older.series.push_back(
      blocked(Benchmark::kTrigonometric, 1,
              {f * 0.99, s, f, f * 1.01, s * 1.01, f * 0.995, s * 0.99, f * 1.005}, 20));
  newer.series.push_back(blocked(
      Benchmark::kTrigonometric, 1,
      {s * 1.01, f * 1.005, s * 1.005, s * 1.015, f * 1.01, s * 1.01, f * 1.015, s * 1.0075}, 20));
  Report older_runs = older, newer_runs = newer;
  older_runs.series[0].blocks.clear();
  newer_runs.series[0].blocks.clear();

  const Comparison by_runs = compare_saved(older_runs, newer_runs);
  ASSERT_EQ(by_runs.series.size(), 1u);
  const SeriesComparison& r = by_runs.series[0];
  EXPECT_EQ(r.units, 160u);
  EXPECT_FALSE(by_runs.processes_as_units);
  EXPECT_NEAR(r.ratio, 1.0167, 1e-4);
  EXPECT_NEAR(r.ci_low, 1.0143, 1e-4);
  EXPECT_NEAR(r.ci_high, 1.0208, 1e-4);
  EXPECT_EQ(r.verdict, Verdict::kSlower);

  const Comparison by_blocks = compare_saved(older, newer);
  ASSERT_EQ(by_blocks.series.size(), 1u);
  const SeriesComparison& b = by_blocks.series[0];
  EXPECT_EQ(b.units, 8u);
  EXPECT_TRUE(by_blocks.processes_as_units);
  EXPECT_NEAR(b.ratio, 1.0164, 1e-4);
  EXPECT_LE(b.ci_low, 1.0);
  EXPECT_NEAR(b.ci_high, 1.3432, 1e-4);
  EXPECT_EQ(b.verdict, Verdict::kNoDifference);
  // The figures beside the ratio are the processes' medians.
  EXPECT_NEAR(b.old_median, f * 1.0075, 1e-8);
  EXPECT_NEAR(b.new_median, s * 1.00625, 1e-8);
}

// Two sessions of one build, the second on a machine a tenth slower: the
// reference workload timed beside each block was a tenth slower too, and
// on its scale the two are alike.  A difference of 3 % that the interval
// shows lies within the allowance for drift between sessions; one of 20 %
// is beyond it.
TEST(Blocks, TheReferenceWorkloadPutsTwoSessionsOnOneScale) {
  std::vector<double> medians;
  for (int i = 0; i < 12; ++i) medians.push_back(100e-6 * (1 + 0.01 * (i % 4)));
  auto session = [&](double slower, double reference_s) {
    std::vector<double> m = medians;
    for (double& v : m) v *= slower;
    Report r;
    r.series.push_back(blocked(Benchmark::kInteger, 1, m, 5));
    for (Block& b : r.series[0].blocks) b.reference = reference_s;
    return r;
  };
  const Comparison same = compare_saved(session(1.0, 20e-6), session(1.1, 22e-6));
  ASSERT_EQ(same.series.size(), 1u);
  EXPECT_TRUE(same.on_reference_scale);
  // The reference ran a tenth slower: the machine's state differed, and
  // the allowance grows by as much.
  EXPECT_NEAR(same.reference_shift, 1.1, 1e-12);
  EXPECT_NEAR(same.allowance, kSessionAllowance + 0.1, 1e-12);
  EXPECT_NEAR(same.series[0].ratio, 1.0, 1e-9);
  EXPECT_EQ(same.series[0].verdict, Verdict::kNoDifference);

  const Comparison drift = compare_saved(session(1.0, 20e-6), session(1.03, 20e-6));
  EXPECT_EQ(drift.allowance, kSessionAllowance);
  EXPECT_NEAR(drift.series[0].ratio, 1.03, 1e-9);
  EXPECT_GT(drift.series[0].ci_low, 1.0);
  EXPECT_EQ(drift.series[0].verdict, Verdict::kDrift);

  const Comparison slower = compare_saved(session(1.0, 20e-6), session(1.2, 20e-6));
  EXPECT_EQ(slower.series[0].verdict, Verdict::kSlower);

  // Without the reference on one side the processes are compared as they
  // were measured.
  Report bare = session(1.1, 22e-6);
  bare.series[0].blocks[3].reference = std::nan("");
  const Comparison unscaled = compare_saved(session(1.0, 20e-6), bare);
  EXPECT_FALSE(unscaled.on_reference_scale);
  EXPECT_NEAR(unscaled.series[0].ratio, 1.1, 1e-9);
}

// A series is wide when its median's interval spans more than the
// half-width asked for, or when the pairs are too few for an interval.
TEST(Blocks, AnIntervalIsWideBeyondItsHalfWidth) {
  // 40 pairs of a fixed spread: the binomial interval of their median lies
  // between the 14th and the 27th of them.
  auto spread = [](double step) {
    std::vector<double> v;
    for (int i = 0; i < 40; ++i) v.push_back(step * (i - 19.5));
    return v;
  };
  // The 14th and 27th are at -6.5 and +6.5 steps: a half-width of about
  // 6.5 steps.
  struct Case {
    std::vector<double> logs;
    double half_width;
    bool wide;
  };
  const Case cases[] = {
      {spread(1e-3), 0.01, false},  // 0.65 %
      {spread(2e-3), 0.01, true},   // 1.3 %
      {spread(2e-3), 0.015, false},
      {{0.0, 0.001, -0.001, 0.0, 0.002}, 0.5, true},  // too few for 95 %
      {{}, 0.01, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(still_wide(c.logs, c.half_width), c.wide) << c.logs.size() << " " << c.half_width;
  }
}

// A two-speed mixture: pairs whose processes drew different speeds lie
// far out on either side.  With three pairs in eight out on each side the
// median's interval of 40 pairs reaches into them; 400 pairs bring it back
// within the spread of the pairs alike.
TEST(Blocks, MorePairsNarrowAMixturesInterval) {
  auto pairs = [](int n) {
    std::vector<double> v;
    const double gap = std::log(1.4);
    for (int i = 0; i < n; ++i) {
      const double noise = 1e-3 * ((i * 13) % 17 - 8);
      // Of eight pairs: two alike, three with the new side slow, three with
      // the old side slow.
      const int k = i % 8;
      v.push_back(noise + (k == 0 || k == 4 ? 0 : k < 4 ? gap : -gap));
    }
    return v;
  };
  EXPECT_TRUE(still_wide(pairs(40), 0.01));
  EXPECT_FALSE(still_wide(pairs(400), 0.01));
}

}  // namespace
}  // namespace zembench::report
