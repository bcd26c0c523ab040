// The text output benchmark: 1000 numbered lines between a start and a
// finish line.  Edition 1 prints each line as three items of its statement
// printer, straight into the text cells; edition 2 prints it with one
// formatted print on its unbuffered console stream, one DOS write request
// per byte.
#include <cstdint>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"
#include "runtime/stopwatch.h"

namespace zembench::basic {

namespace {
constexpr std::uint16_t kStartClockStmt = stmt::kTextKernel + 1;
constexpr std::uint16_t kFinishClockStmt = stmt::kTextKernel + 2;

// The kernel's variables, in static storage as edition 1 keeps them.
std::int16_t line_counter = 0;
}  // namespace

void TextOutputKernel(Basic& basic, float& start_time, float& finish_time) {
  start_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kStartClockStmt);
  StatementPrinter& printer = basic.printer;
  printer.print_string_item("start");
  printer.end_print_line();
  for (line_counter = 1; line_counter <= 1000; ++line_counter) {
    printer.print_string_item("1234567890qwertyuiop");
    printer.print_number_item(line_counter);
    printer.end_print_line();
  }
  printer.print_string_item("Finish");
  printer.end_print_line();
  finish_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kFinishClockStmt);
}

}  // namespace zembench::basic

namespace zembench::crt {

void TextOutputKernel(CRuntime& rt) {
  rt.out.printf("Start\n");
  std::int16_t counter = 0;
  while (counter++ < 1000) rt.out.printf("1234567890qwertzuiop%d\n", counter);
  rt.out.printf("Finish\n");
}

}  // namespace zembench::crt
