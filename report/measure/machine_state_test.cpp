#include "report/measure/machine_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

namespace zembench::report {
namespace {

TEST(MachineState, LoadBoostAndCpuListsFromTheirFiles) {
  EXPECT_EQ(load_from("1.49 1.60 0.89 2/231 15824\n"), 1.49);
  EXPECT_FALSE(load_from(""));
  EXPECT_FALSE(load_from("busy 1 2"));
  struct BoostCase {
    const char *boost, *no_turbo, *state;
  };
  const BoostCase cases[] = {{"1\n", "", "on"},
                             {"0\n", "0\n", "off"},
                             {"", "0\n", "on"},
                             {"", "1\n", "off"},
                             {"", "", ""}};
  for (const BoostCase& c : cases)
    EXPECT_EQ(boost_from(c.boost, c.no_turbo), c.state) << c.boost << c.no_turbo;
  EXPECT_EQ(cpu_list_text({3}), "3");
  EXPECT_EQ(cpu_list_text({0, 1, 2, 3, 8}), "0-3,8");
  EXPECT_EQ(cpu_list_text({4, 5, 9, 11, 12, 13}), "4,5,9,11-13");
  EXPECT_EQ(cpu_list_text({}), "");
}

TEST(MachineState, BusySharesBetweenTwoSamples) {
  // cpu0 spent 50 of 100 ticks busy, cpu1 none, cpu2 all; iowait counts
  // as idle.
  const char* before =
      "cpu  1 1 1 1 0 0 0 0 0 0\ncpu0 10 0 0 50 0 0 0 0 0 0\ncpu1 0 0 0 0 0 0 0 0 0 0\n"
      "cpu2 0 0 0 0 0 0 0 0 0 0\nintr 5\n";
  const char* after =
      "cpu  9 9 9 9 0 0 0 0 0 0\ncpu0 40 0 20 90 10 0 0 0 0 0\ncpu1 0 0 0 80 20 0 0 0 0 0\n"
      "cpu2 70 0 20 0 0 10 0 0 0 0\n";
  const std::vector<double> busy = cpu_busy_between(before, after);
  ASSERT_EQ(busy.size(), 3u);
  EXPECT_DOUBLE_EQ(busy[0], 0.5);
  EXPECT_DOUBLE_EQ(busy[1], 0.0);
  EXPECT_DOUBLE_EQ(busy[2], 1.0);
  // The idle ones first; when too few are idle, the least busy.
  EXPECT_EQ(free_cpus(busy, {0, 1, 2}, 1), (std::vector<int>{1}));
  EXPECT_EQ(free_cpus(busy, {0, 1, 2}, 2), (std::vector<int>{1, 0}));
  EXPECT_EQ(free_cpus(busy, {0, 2, 7}, 1), (std::vector<int>{0}));  // 7 unknown: taken as busy
}

// The report's own work in a sample comes out of the CPU it ran on and out
// of all CPUs' busy time, at most what that CPU showed busy; the other
// CPUs keep theirs.
TEST(MachineState, OwnWorkInASampleIsNoOtherWork) {
  const double tick_s = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  // 4 ticks each: cpu0 idle, cpu1 3 busy, cpu2 all busy.
  const CpuSample sample{"cpu  0 0 0 0 0\ncpu0 0 0 0 0 0\ncpu1 0 0 0 0 0\ncpu2 0 0 0 0 0\n",
                         "cpu  7 0 0 5 0\ncpu0 0 0 0 4 0\ncpu1 3 0 0 1 0\ncpu2 4 0 0 0 0\n"};
  const SampleShares none = shares_less_own(sample, -1, 5 * tick_s);
  EXPECT_EQ(none.per_cpu, (std::vector<double>{0, 0.75, 1}));
  ASSERT_TRUE(none.all);
  EXPECT_DOUBLE_EQ(*none.all, 7.0 / 12);
  const SampleShares two = shares_less_own(sample, 1, 2 * tick_s);
  EXPECT_DOUBLE_EQ(two.per_cpu[1], 0.25);
  EXPECT_DOUBLE_EQ(two.per_cpu[2], 1);
  ASSERT_TRUE(two.all);
  EXPECT_DOUBLE_EQ(*two.all, 5.0 / 12);
  const SampleShares more = shares_less_own(sample, 0, 2 * tick_s);
  EXPECT_DOUBLE_EQ(more.per_cpu[0], 0);
  EXPECT_DOUBLE_EQ(*more.all, 7.0 / 12);
  const SampleShares most = shares_less_own(sample, 1, 9 * tick_s);
  EXPECT_DOUBLE_EQ(most.per_cpu[1], 0);
  EXPECT_DOUBLE_EQ(*most.all, 4.0 / 12);
}

// A process's own time from its /proc/PID/stat, whatever its name holds;
// this process's own, read now, is known and not negative.
TEST(MachineState, AProcessesTimeFromItsStatText) {
  const double tick_s = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  const std::optional<double> plain = process_seconds_from(
      "4242 (zembench-report) S 1 4242 4242 0 -1 4194560 120 0 0 0 7 3 0 0 20 0 1 0 99 0 0\n");
  ASSERT_TRUE(plain);
  EXPECT_DOUBLE_EQ(*plain, 10 * tick_s);
  const std::optional<double> odd = process_seconds_from(
      "17 (a) b (c d) R 1 17 17 0 -1 0 0 0 0 0 250 50 0 0 20 0 1 0 99 0 0\n");
  ASSERT_TRUE(odd);
  EXPECT_DOUBLE_EQ(*odd, 300 * tick_s);
  EXPECT_FALSE(process_seconds_from(""));
  EXPECT_FALSE(process_seconds_from("17 (cut) R 1 17"));
  EXPECT_FALSE(process_seconds_from("17 (bad) R 1 17 17 0 -1 0 0 0 0 0 x 5"));
  const std::optional<double> own = process_cpu_seconds(static_cast<int>(getpid()));
  ASSERT_TRUE(own);
  EXPECT_GE(*own, 0);
  EXPECT_FALSE(process_cpu_seconds(-1));
}

// The busy share of other work over a session's last rounds: the CPUs the
// workers ran on count as idle, and the report's own time is taken from
// the busy time of the others.
TEST(MachineState, OthersBusyShareLeavesOutTheWorkersCpusAndTheReportsOwnTime) {
  // 100 ticks on each of four CPUs: cpu0 50 busy, cpu1 none, cpu2 all,
  // cpu3 20.
  const char* before =
      "cpu  0 0 0 0 0 0 0 0\ncpu0 0 0 0 0 0 0 0 0\ncpu1 0 0 0 0 0 0 0 0\n"
      "cpu2 0 0 0 0 0 0 0 0\ncpu3 0 0 0 0 0 0 0 0\n";
  const char* after =
      "cpu  0 0 0 0 0 0 0 0\ncpu0 40 0 10 50 0 0 0 0\ncpu1 0 0 0 90 10 0 0 0\n"
      "cpu2 90 0 10 0 0 0 0 0\ncpu3 10 0 10 80 0 0 0 0\n";
  const long hz = sysconf(_SC_CLK_TCK);
  const double tick = 1.0 / static_cast<double>(hz > 0 ? hz : 100);
  struct Case {
    std::vector<int> ours;
    double own_ticks;
    double share;
  };
  const Case cases[] = {
      {{}, 0, 170.0 / 400},     // all of it
      {{2}, 0, 70.0 / 400},     // the workers' CPU left out
      {{2, 0}, 0, 20.0 / 400},  // two of them
      {{2}, 30, 40.0 / 400},    // the report's own 30 ticks taken out
      {{0, 2, 3}, 50, 0.0},     // never below nothing
      {{7}, 0, 170.0 / 400},    // a CPU /proc/stat does not show
  };
  for (const Case& c : cases) {
    const std::optional<double> share =
        others_busy_between(before, after, c.ours, c.own_ticks * tick);
    ASSERT_TRUE(share);
    EXPECT_NEAR(*share, c.share, 1e-9) << c.ours.size() << " " << c.own_ticks;
  }
  EXPECT_FALSE(others_busy_between(before, before, {}, 0));
  EXPECT_FALSE(others_busy_between("", after, {}, 0));
}

TEST(MachineState, OneWarningWhenTheLoadIsHighOrTheFrequencyCanChange) {
  struct Case {
    double load_start, load_end;
    const char *governor, *boost;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {0.5, 0.7, "performance", "off", ""},
      {0.5, NAN, "", "", ""},
      {5.0, 1.0, "performance", "off", "warning: the load (5.00) is high; figures may drift"},
      {1.0, 4.5, "", "", "warning: the load (4.50) is high; figures may drift"},
      {0.1, 0.1, "powersave", "", "warning: the CPU frequency can change; figures may drift"},
      {0.1, 0.1, "performance", "on", "warning: the CPU frequency can change; figures may drift"},
      {9.0, 9.0, "schedutil", "on",
       "warning: the load (9.00) is high and the CPU frequency can change; figures may drift"},
  };
  for (const Case& c : cases) {
    MachineState m;
    m.cpus_online = 8;
    m.load_start = c.load_start;
    m.load_end = c.load_end;
    m.governor = c.governor;
    m.boost = c.boost;
    EXPECT_EQ(machine_warning(m), c.warning) << c.load_start << " " << c.governor;
  }
}

// The busy share of all CPUs together, from the "cpu" lines: 24 of 40
// ticks busy (iowait idle) gives 0.6; without the line or without time
// between the samples there is none.
TEST(MachineState, BusyShareOfAllCpusBetweenTwoSamples) {
  const char* before = "cpu  10 0 10 100 0 0 0 0 0 0\ncpu0 10 0 10 100 0 0 0 0 0 0\n";
  const char* after = "cpu  20 2 20 110 6 2 0 0 0 0\ncpu0 20 2 20 110 6 2 0 0 0 0\n";
  ASSERT_TRUE(busy_share_between(before, after));
  EXPECT_DOUBLE_EQ(*busy_share_between(before, after), 24.0 / 40);
  EXPECT_FALSE(busy_share_between(before, before));
  EXPECT_FALSE(busy_share_between("cpu0 1 2 3 4\n", "cpu0 2 3 4 5\n"));
  EXPECT_FALSE(busy_share_between("", after));
}

// The busy share decides the warning where it is known, whatever the
// lagging load average says; the load decides only without it.
TEST(MachineState, TheBusyShareDecidesTheWarningWhereItIsKnown) {
  struct Case {
    double busy_start, busy_end, load;
    const char* warning;
  };
  const Case cases[] = {
      {0.1, 0.2, 9.0, ""},
      {0.5, 0.1, 0.0, "warning: other work kept 50 % of the CPUs busy; figures may drift"},
      {NAN, 0.4, 0.0, "warning: other work kept 40 % of the CPUs busy; figures may drift"},
      {0.25, NAN, 0.0, ""},
      {NAN, NAN, 9.0, "warning: the load (9.00) is high; figures may drift"},
  };
  for (const Case& c : cases) {
    MachineState m;
    m.cpus_online = 8;
    m.load_start = m.load_end = c.load;
    m.busy_start = c.busy_start;
    m.busy_end = c.busy_end;
    m.governor = "performance";
    m.boost = "off";
    EXPECT_EQ(machine_warning(m), c.warning) << c.busy_start << " " << c.busy_end;
  }
}

}  // namespace
}  // namespace zembench::report
