#include "runtime/stopwatch.h"

#include <cstdlib>

#include "console/printer.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"

namespace zembench::basic {

long double seconds_since_midnight(Basic& basic) {
  // The BIOS answers the count as two 16-bit words; the program takes them
  // together as a signed 32-bit integer, which converts exactly.
  const auto ticks = static_cast<std::int32_t>(basic.pc.clock.read_tick_count());
  return static_cast<long double>(ticks) * static_cast<long double>(kSecondsPerTick);
}

void print_elapsed(Basic& basic, float start_time, float finish_time) {
  StatementPrinter& printer = basic.printer;
  printer.end_print_line();
  // The difference of two singles is exact at extended precision and is
  // printed as it is, not rounded to single again.
  const long double elapsed =
      static_cast<long double>(finish_time) - static_cast<long double>(start_time);
  printer.print_number_item(elapsed);
  printer.print_string_item(" Sekunden");
  printer.end_print_line();
  check_fp(basic, stmt::kShellResult);
  printer.end_print_line();
}

}  // namespace zembench::basic

namespace zembench::crt {

namespace {
constexpr std::int32_t kHundredthsPerHour = 360000;
constexpr std::int32_t kHundredthsPerMinute = 6000;
constexpr std::int32_t kHundredthsPerSecond = 100;
}  // namespace

std::int32_t read_clock_hundredths(Dos& dos) {
  const DosTime time = dos.get_time();
  return std::int32_t{time.hours} * kHundredthsPerHour +
         std::int32_t{time.minutes} * kHundredthsPerMinute +
         std::int32_t{time.seconds} * kHundredthsPerSecond + std::int32_t{time.hundredths};
}

void print_elapsed(CRuntime& rt, std::int32_t start_count, std::int32_t end_count) {
  // 32-bit arithmetic that wraps as the PC's does.
  const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(end_count) -
                                                 static_cast<std::uint32_t>(start_count));
  const std::int32_t whole = elapsed / kHundredthsPerSecond;
  const std::int32_t hundredths = elapsed % kHundredthsPerSecond;
  if (elapsed < 0) {
    rt.out.printf("\n -%ld.%02ld Sekunden\n", -static_cast<long>(whole),
                  -static_cast<long>(hundredths));
  } else {
    rt.out.printf("\n %ld.%02ld Sekunden\n", static_cast<long>(whole),
                  static_cast<long>(hundredths));
  }
}

}  // namespace zembench::crt
