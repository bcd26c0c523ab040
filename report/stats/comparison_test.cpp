#include "report/stats/comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// A saved session of one series in 12 processes, every process's median
// times `slower`, the reference alike in every block, and the machine's
// busy shares at the start and the end as its export recorded them.
Report session(double slower, double busy_start, double busy_end) {
  std::vector<double> medians;
  for (int i = 0; i < 12; ++i) medians.push_back(100e-6 * slower * (1 + 0.01 * (i % 4)));
  Report r;
  r.context.machine_state.busy_start = busy_start;
  r.context.machine_state.busy_end = busy_end;
  r.series.push_back(blocked(Benchmark::kInteger, 1, medians, 5));
  for (Block& b : r.series[0].blocks) b.reference = 20e-6;
  return r;
}

struct BusyCase {
  const char* name;
  double old_start, old_end, new_start, new_end;
  double slower;  // the new session's processes against the old one's
  double busy_factor;
  Verdict verdict;
};

// The bounds a verdict needs: 1 -/+ the allowance of 6 % (the reference
// ran alike), each moved out by 1 + 1.5 times the difference of the two
// sessions' busy shares where both exports hold them.
const BusyCase kBusyCases[] = {
    // Alike states: today's bounds, 0.94 and 1.06.
    {"IdleAndIdleSmallShift", 0.05, 0.05, 0.05, 0.05, 1.03, 1.0, Verdict::kDrift},
    {"IdleAndIdleLargeShift", 0.05, 0.05, 0.05, 0.05, 1.2, 1.0, Verdict::kSlower},
    {"BothBusyAlike", 0.9, 0.9, 0.9, 0.9, 1.2, 1.0, Verdict::kSlower},
    // One session busy: 80 points apart, the bounds move out by 2.2, to
    // 0.427 and 2.332.  What a busy neighbour does to the kernels is not
    // called, a difference of several times still is.
    {"IdleAndBusyAThirdSlower", 0.05, 0.05, 0.85, 0.85, 1.3, 2.2, Verdict::kDrift},
    {"IdleAndBusyAThirdFaster", 0.85, 0.85, 0.05, 0.05, 0.75, 2.2, Verdict::kDrift},
    {"IdleAndBusyThreeTimesSlower", 0.05, 0.05, 0.85, 0.85, 3.0, 2.2, Verdict::kSlower},
    {"IdleAndBusySixTimesFaster", 0.85, 0.85, 0.05, 0.05, 1.0 / 6, 2.2, Verdict::kFaster},
    // A session's share is the mean of those it recorded: the old one
    // 0.1 (its start unknown), the new one 0.3, 20 points apart: 1.3.
    {"OneShareOfASessionMissing", kUnknown, 0.1, 0.2, 0.4, 1.2, 1.3, Verdict::kDrift},
    {"LargeDifferenceUnderAStateDifference", kUnknown, 0.1, 0.2, 0.4, 0.16, 1.3, Verdict::kFaster},
    // An export without busy shares: the bounds stay as they were.
    {"OldStatesMissing", kUnknown, kUnknown, 0.9, 0.9, 1.2, 1.0, Verdict::kSlower},
    {"NewStatesMissing", 0.05, 0.05, kUnknown, kUnknown, 1.03, 1.0, Verdict::kDrift},
};

class BusySessions : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusySessions, TheBoundsMoveOutWithTheDifferenceOfTheMachinesStates) {
  const BusyCase& k = GetParam();
  const Comparison c = compare_saved(session(1.0, k.old_start, k.old_end),
                                     session(k.slower, k.new_start, k.new_end));
  ASSERT_EQ(c.series.size(), 1u);
  const SeriesComparison& s = c.series[0];
  EXPECT_TRUE(c.on_reference_scale);
  EXPECT_NEAR(s.ratio, k.slower, 1e-9);
  EXPECT_LT(s.p_adjusted, 0.05);
  EXPECT_EQ(c.allowance, kSessionAllowance);
  EXPECT_NEAR(c.busy_factor, k.busy_factor, 1e-12);
  EXPECT_NEAR(faster_bound(c), (1 - kSessionAllowance) / k.busy_factor, 1e-12);
  EXPECT_NEAR(slower_bound(c), (1 + kSessionAllowance) * k.busy_factor, 1e-12);
  EXPECT_EQ(std::isfinite(c.busy_old), std::isfinite(k.old_start) || std::isfinite(k.old_end));
  EXPECT_EQ(std::isfinite(c.busy_new), std::isfinite(k.new_start) || std::isfinite(k.new_end));
  EXPECT_EQ(s.verdict, k.verdict) << s.ratio << " [" << s.ci_low << ", " << s.ci_high << "]";
}

INSTANTIATE_TEST_SUITE_P(Comparison, BusySessions, ::testing::ValuesIn(kBusyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Comparison, ASessionsBusyShareIsTheMeanOfThoseKnown) {
  MachineState m;
  EXPECT_TRUE(std::isnan(busy_share(m)));
  m.busy_end = 0.4;
  EXPECT_DOUBLE_EQ(busy_share(m), 0.4);
  m.busy_start = 0.2;
  EXPECT_DOUBLE_EQ(busy_share(m), 0.3);
}

// Runs as the unit (exports without blocks), and a session of its own,
// have no allowance, whatever the machine's states.
TEST(Comparison, OnlySavedSessionsComparedByProcessesHaveBounds) {
  Report older = session(1.0, 0.05, 0.05), newer = session(1.3, 0.9, 0.9);
  older.series[0].blocks.clear();
  newer.series[0].blocks.clear();
  const Comparison by_runs = compare_saved(older, newer);
  ASSERT_EQ(by_runs.series.size(), 1u);
  EXPECT_FALSE(by_runs.processes_as_units);
  EXPECT_EQ(by_runs.busy_factor, 1);
  EXPECT_EQ(faster_bound(by_runs), 1);
  EXPECT_EQ(slower_bound(by_runs), 1);
  EXPECT_EQ(by_runs.series[0].verdict, Verdict::kSlower);
}

}  // namespace
}  // namespace zembench::report
