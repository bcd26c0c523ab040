/*
 * Carries a BASIC run-time error from the failing statement to the end of the program: it is
 * thrown as a RuntimeError, printed on the screen and turned into an exit status.
 */
#include "console/printer.h"
#include "runtime/basic_runtime.h"

namespace zembench::basic {

namespace {
// Numbers from 256 on are reported without the failing statement.
constexpr std::uint16_t kFirstNumberWithoutStatement = 256;
constexpr std::uint8_t kStatusForLargeNumbers = 255;
}  // namespace

void raise_runtime_error(std::uint16_t number, std::uint16_t pgm_ctr) {
  throw RuntimeError{number, pgm_ctr};
}

void print_runtime_error_report(Basic& basic, const RuntimeError& error) {
  StatementPrinter& printer = basic.printer;
  printer.end_print_line();
  printer.print_string_item("Error");
  printer.print_number_item(error.number);
  if (error.number < kFirstNumberWithoutStatement) {
    printer.print_string_item(" at pgm-ctr:");
    printer.print_number_item(error.pgm_ctr);
  }
}

std::uint8_t runtime_error_exit_status(std::uint16_t number) {
  // Error 0 and numbers above 255 share status 255, so no error ends with status 0: 61 stays 61,
  // 256 becomes 255.
  if (number >= 1 && number <= 255) return static_cast<std::uint8_t>(number);
  return kStatusForLargeNumbers;
}

}  // namespace zembench::basic
