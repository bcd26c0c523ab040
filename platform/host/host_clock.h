#pragma once
// The PC's two clocks on the Linux clock: the BIOS tick count since
// midnight (int 1Ah) and the DOS time of day (int 21h, 2Ch), both from the
// local time of day of CLOCK_REALTIME.
#include <cstdint>

#include "platform/bios.h"
#include "platform/dos.h"

namespace zembench {

inline constexpr int kSecondsPerDay = 24 * 60 * 60;

// The tick count the BIOS shows at a local time of day: floor(seconds since
// midnight * 1193180 / 65536), exact to the nanosecond.  The BIOS counter
// goes back to 0 when it reaches 1800B0h, about 2 ms before the clock
// reaches midnight; a leap second's time of day continues the count in the
// same way.
std::uint32_t ticks_at_time_of_day(int seconds_of_day, long nanoseconds);

// The DOS time for a local time of day: hours, minutes, seconds and the
// hundredths the nanoseconds make, rounded down.
DosTime dos_time_at(int hours, int minutes, int seconds, long nanoseconds);

// A local time of day read from the real clock.
struct LocalTimeOfDay {
  int hours = 0, minutes = 0, seconds = 0;
  long nanoseconds = 0;
};
LocalTimeOfDay read_local_time_of_day();

class HostBiosClock final : public BiosClock {
 public:
  std::uint32_t read_tick_count() override;
};

// Nanoseconds of the monotonic clock, for frame rates and the retrace.
std::int64_t monotonic_ns();

}  // namespace zembench
