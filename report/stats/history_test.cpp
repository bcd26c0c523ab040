#include "report/stats/history.h"

#include <gtest/gtest.h>

#include <vector>

#include "report/stats/stats.h"

namespace zembench::report {
namespace {

// A series of twenty processes of one run each around median_s, spread a
// few tenths of a percent, as a session in blocks exports it.
Series in_blocks(Benchmark b, double median_s) {
  Series s;
  s.benchmark = b;
  s.edition = 1;
  for (std::size_t k = 0; k < 20; ++k) {
    const double t = median_s * (1 + 0.002 * (static_cast<double>(k % 5) - 2));
    s.times.push_back(t);
    s.blocks.push_back(Block{k + 1, 1, t});
  }
  s.summary = summarize(s.times);
  return s;
}

Report session(double integer_s, double real_s) {
  Report r;
  r.series = {in_blocks(Benchmark::kInteger, integer_s), in_blocks(Benchmark::kReal, real_s)};
  return r;
}

// Three exports with I made slower by half in the middle one: the first
// step and the newest against the oldest are a change on I, the last step
// is none, and R never changes.
TEST(History, APlantedChangeIsMarkedWhereItHappened) {
  std::string error;
  std::optional<History> h = make_history(
      {session(1e-3, 2e-3), session(1.5e-3, 2e-3), session(1.5e-3, 2e-3)}, kDefaultThreshold, error);
  ASSERT_TRUE(h) << error;
  ASSERT_EQ(h->steps.size(), 2u);
  struct Case {
    const Comparison* c;
    Benchmark b;
    bool change;
    double ratio;
  };
  const Case cases[] = {{&h->steps[0], Benchmark::kInteger, true, 1.5},
                        {&h->steps[1], Benchmark::kInteger, false, 1.0},
                        {&h->overall, Benchmark::kInteger, true, 1.5},
                        {&h->steps[0], Benchmark::kReal, false, 1.0},
                        {&h->steps[1], Benchmark::kReal, false, 1.0},
                        {&h->overall, Benchmark::kReal, false, 1.0}};
  for (const Case& c : cases) {
    const SeriesComparison* found = nullptr;
    for (const SeriesComparison& s : c.c->series) {
      if (s.benchmark == c.b) found = &s;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->ratio, c.ratio, 0.01);
    EXPECT_EQ(changed(found->verdict), c.change) << static_cast<int>(found->verdict);
    if (c.change) {
      EXPECT_EQ(found->verdict, Verdict::kSlower);
    }
  }
}

TEST(History, RefusesExportsOfAnotherFamilyOrWithOtherSeries) {
  Report by_runs = session(1e-3, 2e-3);
  for (Series& s : by_runs.series) s.blocks.clear();
  Report fewer = session(1e-3, 2e-3);
  fewer.series.pop_back();
  struct Case {
    std::vector<Report> reports;
    std::string why;
  };
  const Case cases[] = {{{session(1e-3, 2e-3), by_runs}, "family"},
                        {{session(1e-3, 2e-3), session(1e-3, 2e-3), fewer}, "other series"},
                        {{session(1e-3, 2e-3)}, "two exports or more"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(make_history(c.reports, kDefaultThreshold, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace zembench::report
