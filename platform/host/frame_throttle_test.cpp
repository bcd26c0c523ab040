#include "platform/host/frame_throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembench {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// One change at a time; when a frame is due the presenter shows it at once.
struct Step {
  std::int64_t now_ns;
  bool due;
};

struct ThrottleCase {
  const char* name;
  std::vector<Step> steps;
};

const ThrottleCase kCases[] = {
    {"the first change shows at once", {{5 * kMs, true}}},
    {"a burst shows once per interval",
     {{0, true},
      {1 * kMs, false},
      {10 * kMs, false},
      {16 * kMs, false},
      {17 * kMs, true},
      {18 * kMs, false},
      {34 * kMs, true}}},
    {"a change after a quiet spell shows at once",
     {{0, true}, {1 * kMs, false}, {900 * kMs, true}}},
};

TEST(FrameThrottle, FramesFollowTheInterval) {
  for (const ThrottleCase& c : kCases) {
    FrameThrottle throttle(kFrameInterval_ns);
    for (const Step& step : c.steps) {
      const bool due = throttle.change(step.now_ns);
      EXPECT_EQ(due, step.due) << c.name << " at " << step.now_ns;
      if (due) throttle.shown(step.now_ns);
    }
  }
}

TEST(FrameThrottle, ChangesWithoutAFrameStayPendingUntilShown) {
  FrameThrottle throttle(kFrameInterval_ns);
  EXPECT_FALSE(throttle.pending());
  ASSERT_TRUE(throttle.change(0));
  throttle.shown(0);
  EXPECT_FALSE(throttle.pending());
  EXPECT_FALSE(throttle.change(1 * kMs));
  EXPECT_TRUE(throttle.pending());
  throttle.shown(2 * kMs);
  EXPECT_FALSE(throttle.pending());
}

TEST(FrameThrottle, ABurstOfAThousandLinesCostsFramesByItsDurationNotItsLength) {
  // 1000 lines of 26 stores each within 50 ms.
  FrameThrottle throttle(kFrameInterval_ns);
  int frames = 0;
  const int changes = 1000 * 27;
  for (int i = 0; i < changes; ++i) {
    const std::int64_t now = static_cast<std::int64_t>(i) * 50 * kMs / changes;
    if (throttle.change(now)) {
      throttle.shown(now);
      ++frames;
    }
  }
  EXPECT_EQ(frames, 3);  // at 0, 16.7 and 33.3 ms
}

// On the real clock a burst reads the clock only at every 64th change; the
// first change after a frame always reads it.
int g_clock_reads = 0;
std::int64_t g_clock_ns = 0;
std::int64_t counted_clock() {
  ++g_clock_reads;
  return g_clock_ns;
}
// A change as a presenter makes it: the clock read only when needed.
bool change_on(FrameThrottle& throttle, NowFunction now) {
  return !throttle.change_without_clock() && throttle.change(now());
}

TEST(FrameThrottle, ABurstReadsTheClockAtEveryNthChange) {
  FrameThrottle throttle(kFrameInterval_ns, kChangesPerClockRead);
  g_clock_reads = 0;
  g_clock_ns = 0;
  ASSERT_TRUE(change_on(throttle, counted_clock));
  throttle.shown(0);
  EXPECT_FALSE(change_on(throttle, counted_clock));
  EXPECT_EQ(g_clock_reads, 2);
  g_clock_ns = kFrameInterval_ns;
  int changes = 0;
  while (!change_on(throttle, counted_clock)) ++changes;
  EXPECT_EQ(changes, kChangesPerClockRead - 1) << "due at the next read";
  EXPECT_EQ(g_clock_reads, 3);
  throttle.shown(g_clock_ns);
  EXPECT_FALSE(change_on(throttle, counted_clock));
  EXPECT_EQ(g_clock_reads, 4) << "the first change after a frame";
}

// The changes that follow a clock read without a frame due may go by
// unseen: the next one seen reads the clock.  Nothing goes by while no
// change is pending, nor where every change reads the clock.
TEST(FrameThrottle, ChangesThatWouldOnlyBeCountedMayBePassedBy) {
  FrameThrottle throttle(kFrameInterval_ns, kChangesPerClockRead);
  g_clock_reads = 0;
  g_clock_ns = 0;
  ASSERT_TRUE(change_on(throttle, counted_clock));
  throttle.shown(0);
  EXPECT_EQ(throttle.pass_by_counted_changes(), 0) << "nothing pending";
  EXPECT_FALSE(change_on(throttle, counted_clock));
  EXPECT_EQ(throttle.pass_by_counted_changes(), kChangesPerClockRead - 1);
  EXPECT_EQ(g_clock_reads, 2);
  g_clock_ns = kFrameInterval_ns;
  EXPECT_TRUE(change_on(throttle, counted_clock)) << "the next change seen reads the clock";
  EXPECT_EQ(g_clock_reads, 3);
  throttle.shown(g_clock_ns);
  EXPECT_EQ(throttle.pass_by_counted_changes(), 0);

  FrameThrottle every_change(kFrameInterval_ns, 1);
  ASSERT_TRUE(every_change.change(0));
  every_change.shown(0);
  EXPECT_FALSE(every_change.change(1));
  EXPECT_EQ(every_change.pass_by_counted_changes(), 0);
}

}  // namespace
}  // namespace zembench
