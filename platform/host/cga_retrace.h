#pragma once
// The horizontal-retrace bit of a plain colour graphics adapter, from the
// monotonic clock.  Its 14.31818 MHz dot clock draws a scan line in 912
// dots, 63.7 us (15.7 kHz); about 10 us of each line is the retrace.  A
// program that waits for the retrace before each cell access therefore
// waits as long as it did on that adapter.
#include <cstdint>

#include "platform/emu/video_adapter.h"

namespace zembench {

inline constexpr std::int64_t kScanLine_ns = 63'695;
inline constexpr std::int64_t kHorizontalRetrace_ns = 10'000;

// Whether the beam is in the horizontal retrace at a time on the monotonic
// clock: the last 10 us of every 63.7 us line.
constexpr bool cga_in_retrace(std::int64_t now_ns) {
  std::int64_t phase = now_ns % kScanLine_ns;
  if (phase < 0) phase += kScanLine_ns;
  return phase >= kScanLine_ns - kHorizontalRetrace_ns;
}

class CgaRetrace final : public RetraceSource {
 public:
  bool in_retrace() override;
};

}  // namespace zembench
