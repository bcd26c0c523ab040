#include "platform/host/host_clock.h"

#include <gtest/gtest.h>

namespace zembench {
namespace {

struct TickCase {
  int seconds_of_day;
  long nanoseconds;
  std::uint32_t ticks;
};

// Expected counts are floor(t * 1193180 / 65536), worked out in exact
// rational arithmetic.
const TickCase kTickCases[] = {
    {0, 0, 0},
    {0, 54'925'493, 0},  // just before the end of the first tick
    {0, 54'925'494, 1},  // the first tick is complete
    {1, 0, 18},
    {3600, 0, 65'543},
    {36'000, 0, 655'433},              // 10 o'clock
    {43'200, 0, 786'520},              // noon
    {86'399, 997'854'472, 1'573'039},  // the last tick of the day
    {86'399, 997'854'473, 0},          // 1800B0h reached: the counter starts again
    {86'400, 500'000'000, 9},          // inside a leap second
};

TEST(HostClock, TickCountIsTheFloorOfTheTimerInputAtKnownTimes) {
  for (const TickCase& c : kTickCases) {
    EXPECT_EQ(ticks_at_time_of_day(c.seconds_of_day, c.nanoseconds), c.ticks)
        << c.seconds_of_day << " s + " << c.nanoseconds << " ns";
  }
}

TEST(HostClock, TickCountNeverReachesTheDayLength) {
  for (int s = 86'390; s <= 86'400; ++s) {
    for (long ns = 0; ns < 1'000'000'000; ns += 1'000'000) {
      ASSERT_LT(ticks_at_time_of_day(s, ns), kTicksPerDay) << s << " s + " << ns << " ns";
    }
  }
}

struct DosTimeCase {
  int hours, minutes, seconds;
  long nanoseconds;
  DosTime expected;
};

const DosTimeCase kDosTimeCases[] = {
    {0, 0, 0, 0, {0, 0, 0, 0}},
    {9, 59, 59, 999'999'999, {9, 59, 59, 99}},  // hundredths are cut, not rounded
    {13, 5, 7, 9'999'999, {13, 5, 7, 0}},
    {13, 5, 7, 10'000'000, {13, 5, 7, 1}},
    {23, 59, 60, 500'000'000, {23, 59, 59, 50}},  // a leap second shows as the 59th
};

TEST(HostClock, DosTimeCarriesHundredthsRoundedDown) {
  for (const DosTimeCase& c : kDosTimeCases) {
    EXPECT_EQ(dos_time_at(c.hours, c.minutes, c.seconds, c.nanoseconds), c.expected)
        << c.hours << ":" << c.minutes << ":" << c.seconds << " + " << c.nanoseconds;
  }
}

}  // namespace
}  // namespace zembench
