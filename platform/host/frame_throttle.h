#pragma once
// When a presenter shows the display again: at the first change after a
// quiet spell at once, and during a burst of changes at most once per frame
// interval, so that printing a thousand lines costs a bounded number of
// frames.  Changes within an interval wait for the next change after it or
// for a forced frame (before the program waits for a key, before a mode set
// leaves the picture).
#include <cstdint>

namespace zembench {

inline constexpr std::int64_t kFrameInterval_ns = 1'000'000'000 / 60;

// Where a presenter reads the time: the monotonic clock, or a test's.
using NowFunction = std::int64_t (*)();

class FrameThrottle {
 public:
  explicit constexpr FrameThrottle(std::int64_t interval_ns = kFrameInterval_ns)
      : interval_ns_(interval_ns) {}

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
  // Changes that no frame has shown yet.
  constexpr bool pending() const { return pending_; }
  // Makes the next change show at once (after a resize, a mode set).
  constexpr void mark_pending() { pending_ = true; }

 private:
  std::int64_t interval_ns_;
  std::int64_t last_frame_ns_ = 0;
  bool shown_once_ = false;
  bool pending_ = false;
};

}  // namespace zembench
