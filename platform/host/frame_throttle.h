#pragma once
// When a presenter shows the display again: at the first change after a
// quiet spell at once, and during a burst of changes at most once per frame
// interval, so that printing a thousand lines costs a bounded number of
// frames.  Changes within an interval wait for the next change after it or
// for a forced frame (before the program waits for a key, before a mode set
// leaves the picture).  On the real clock, during a burst the clock is
// read only at every kChangesPerClockRead-th change: reading it costs more
// than the change (a pixel, a printed item), and a frame that comes a few
// changes late is not seen.
#include <cstdint>

namespace zembench {

inline constexpr std::int64_t kFrameInterval_ns = 1'000'000'000 / 60;
inline constexpr int kChangesPerClockRead = 64;

// Where a presenter reads the time: the monotonic clock, or a test's.
using NowFunction = std::int64_t (*)();

class FrameThrottle {
 public:
  explicit constexpr FrameThrottle(std::int64_t interval_ns = kFrameInterval_ns,
                                   int changes_per_clock_read = 1)
      : interval_ns_(interval_ns), changes_per_clock_read_(changes_per_clock_read) {}

  // A change at `now_ns`: answers whether a frame is due now.
  constexpr bool change(std::int64_t now_ns) {
    pending_ = true;
    return !shown_once_ || now_ns - last_frame_ns_ >= interval_ns_;
  }
  // A frame was shown at `now_ns`.
  constexpr void shown(std::int64_t now_ns) {
    pending_ = false;
    shown_once_ = true;
    last_frame_ns_ = now_ns;
  }
  // A change that is only counted: answers true where no frame can be due
  // and the clock need not be read; false when the clock must be read
  // (then change() follows): at the first change after a frame, and at
  // every changes_per_clock_read-th change of a burst.
  constexpr bool change_without_clock() {
    if (pending_ && ++unread_changes_ < changes_per_clock_read_) return true;
    unread_changes_ = 0;
    return false;
  }
  // After a change that read the clock and made no frame due: how many of
  // the changes that follow would only be counted.  They count as seen
  // now, so that whoever brings the changes may pass them by; the next
  // change seen reads the clock.  0 when no change is pending, and where
  // every change reads the clock.
  constexpr int pass_by_counted_changes() {
    if (!pending_ || changes_per_clock_read_ <= 1) return 0;
    unread_changes_ = changes_per_clock_read_ - 1;
    return changes_per_clock_read_ - 1;
  }
  // Changes that no frame has shown yet.
  constexpr bool pending() const { return pending_; }
  // Makes the next change show at once (after a resize, a mode set).
  constexpr void mark_pending() { pending_ = true; }

 private:
  std::int64_t interval_ns_;
  int changes_per_clock_read_;
  std::int64_t last_frame_ns_ = 0;
  bool shown_once_ = false;
  bool pending_ = false;
  int unread_changes_ = 0;
};

}  // namespace zembench
