#pragma once
// The two clocks and the result lines.
#include <cstdint>

#include "platform/pc.h"

namespace zembench::basic {
struct Basic;
// The length of one timer tick, 65536 / 1193180 s, as the nearest double.
inline constexpr double kSecondsPerTick = 0.05492549321979919;
// Ticks since midnight times 65536 / 1193180 s, at extended precision; the
// caller stores it into a single, which rounds it.
long double seconds_since_midnight(Basic& basic);
// An empty line, the elapsed seconds by the number rule and " Sekunden",
// another empty line.
void print_elapsed(Basic& basic, float start_time, float finish_time);
}  // namespace zembench::basic

namespace zembench::crt {
struct CRuntime;
// Hundredths of a second since midnight from the DOS time of day.
std::int32_t read_clock_hundredths(Dos& dos);
// " 12.34 Sekunden" between two line ends.  A negative count (a measurement
// across midnight) is shown with one minus sign in front of its magnitude,
// " -0.05 Sekunden", rather than with a sign in each part.
void print_elapsed(CRuntime& rt, std::int32_t start_count, std::int32_t end_count);
}  // namespace zembench::crt
