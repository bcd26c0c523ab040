#include "platform/host/cga_retrace.h"

#include <gtest/gtest.h>

namespace zembench {
namespace {

struct PhaseCase {
  std::int64_t ns;
  bool in_retrace;
};

const PhaseCase kPhases[] = {
    {0, false},
    {53'694, false},  // the last nanosecond of the visible part
    {53'695, true},   // the retrace begins 10 us before the line ends
    {63'694, true},
    {63'695, false},  // the next line
    {2 * 63'695 + 60'000, true},
    {-1, true},  // times before the clock's origin keep the pattern
    {-10'001, false},
};

TEST(CgaRetrace, RetraceIsTheLastTenMicrosecondsOfEachScanLine) {
  for (const PhaseCase& c : kPhases) {
    EXPECT_EQ(cga_in_retrace(c.ns), c.in_retrace) << c.ns << " ns";
  }
}

TEST(CgaRetrace, DutyCycleIsTenMicrosecondsInSixtyThreePointSeven) {
  // Every nanosecond of a stretch of 100 scan lines that starts mid-line.
  const std::int64_t start = 1'234'567'891;
  const std::int64_t lines = 100;
  std::int64_t in_retrace = 0;
  for (std::int64_t t = start; t < start + lines * kScanLine_ns; ++t)
    in_retrace += cga_in_retrace(t);
  EXPECT_EQ(in_retrace, lines * 10'000);
}

TEST(CgaRetrace, ScanLineRateIsThatOfTheColourAdapter) {
  // 912 dots of the 14.31818 MHz dot clock: 15.7 kHz.
  EXPECT_NEAR(1e9 / static_cast<double>(kScanLine_ns), 15'700.0, 5.0);
}

}  // namespace
}  // namespace zembench
