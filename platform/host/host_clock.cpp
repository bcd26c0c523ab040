/*
 * Turns clock readings into the forms the callers need, with integer arithmetic throughout. The
 * two conversions depend on their arguments alone, so known times can be checked without a clock;
 * read_tick_count feeds one of them from a fresh local reading. monotonic_ns stands apart and does
 * not follow changes to the wall clock.
 */
#include "platform/host/host_clock.h"
#include "platform/host/exit_guard.h"

#include <ctime>

namespace zembench {

namespace {
constexpr unsigned __int128 kNanosecondsPerSecond = 1'000'000'000;
constexpr unsigned __int128 kTimerInput = 1'193'180;
constexpr unsigned __int128 kTimerDivide = 65'536;
constexpr long kNanosecondsPerHundredth = 10'000'000;
}  // namespace

std::uint32_t ticks_at_time_of_day(int seconds_of_day, long nanoseconds) {
  if (seconds_of_day < 0) seconds_of_day = 0;
  if (nanoseconds < 0) nanoseconds = 0;
  // In nanoseconds times the timer input the product reaches about 1.0e20,
  // beyond 64 bits.
  const unsigned __int128 elapsed_ns =
      static_cast<unsigned __int128>(seconds_of_day) * kNanosecondsPerSecond +
      static_cast<unsigned __int128>(nanoseconds);
  // Dividing once, at the end, keeps the floor exact: 1 s gives 1193180 / 65536 = 18.2, so 18.
  const unsigned __int128 ticks = elapsed_ns * kTimerInput / (kTimerDivide * kNanosecondsPerSecond);
  return static_cast<std::uint32_t>(ticks % kTicksPerDay);
}

DosTime dos_time_at(int hours, int minutes, int seconds, long nanoseconds) {
  DosTime t;
  t.hours = static_cast<std::uint8_t>(hours);
  t.minutes = static_cast<std::uint8_t>(minutes);
  // A leap second shows as the 59th.
  t.seconds = static_cast<std::uint8_t>(seconds > 59 ? 59 : seconds);
  t.hundredths = static_cast<std::uint8_t>(nanoseconds / kNanosecondsPerHundredth);
  return t;
}

LocalTimeOfDay read_local_time_of_day() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  ::localtime_r(&now.tv_sec, &local);
  // The fraction comes from the same reading as the seconds, so the two cannot straddle a second's
  // change.
  return {local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec};
}

std::uint32_t HostBiosClock::read_tick_count() {
  signal_safe_point();
  const LocalTimeOfDay t = read_local_time_of_day();
  // At 23:59:60 the sum is 86400, which the conversion wraps to a small count.
  return ticks_at_time_of_day(t.hours * 3600 + t.minutes * 60 + t.seconds, t.nanoseconds);
}

std::int64_t monotonic_ns() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened before multiplying, since a 32-bit time_t would overflow.
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace zembench
