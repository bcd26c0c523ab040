#pragma once
// The frames around the real and the transcendental benchmark's passes,
// which the two kernels share.
//
// Edition 1: the clock into the start time, "start",
// the sum cleared and the operand assigned, the passes with a counter from
// 1 up to the pass count tested before each pass, "Finish" and the sum in
// the next print zone, the clock into the finish time.  The floating-point
// check follows every store and the finish line, each with its own
// statement number after `first_stmt`.
#include <cstdint>

#include "console/dos_stream.h"
#include "console/printer.h"
#include "kernels/numeric.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"
#include "runtime/stopwatch.h"

namespace zembench::basic {

// The kernel's variables, in static storage as edition 1 keeps them.
struct BasicFloatVariables {
  volatile float x;
  volatile float y;
  volatile std::int16_t counter;
};

template <class Pass>
inline void run_basic_float_kernel(Basic& basic, float& start_time, float& finish_time,
                                   BasicFloatVariables& v, std::uint16_t first_stmt, double operand,
                                   std::int16_t passes, FpContext pass_context, Pass pass) {
  const std::uint16_t start_clock_stmt = first_stmt + 1;
  const std::uint16_t clear_sum_stmt = first_stmt + 2;
  const std::uint16_t operand_stmt = first_stmt + 3;
  const std::uint16_t pass_stmt = first_stmt + 4;
  const std::uint16_t finish_line_stmt = first_stmt + 5;
  const std::uint16_t finish_clock_stmt = first_stmt + 6;

  start_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, start_clock_stmt);
  StatementPrinter& printer = basic.printer;
  printer.print_string_item("start");
  printer.end_print_line();
  v.y = 0.0f;
  check_fp(basic, clear_sum_stmt);
  v.x = static_cast<float>(operand);
  check_fp(basic, operand_stmt);
  v.counter = 1;
  while (v.counter <= passes) {
    pass(v.x, v.y);
    check_fp(basic, pass_stmt, pass_context);
    v.counter = numeric::add16(v.counter, 1);
  }
  printer.print_string_item("Finish");
  printer.next_print_zone();
  printer.print_number_item(v.y);
  printer.end_print_line();
  check_fp(basic, finish_line_stmt);
  finish_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, finish_clock_stmt);
}

}  // namespace zembench::basic

namespace zembench::crt {

// Edition 2: "Start", the passes with the counter tested and counted up
// before each, "Finish" and the sum with six decimals and no line end.
template <class Pass>
inline void run_crt_float_kernel(CRuntime& rt, double operand, std::int16_t passes, Pass pass) {
  std::int16_t counter = 0;
  volatile double y = 0.0;
  volatile double x = operand;
  rt.out.printf("Start\n");
  while (counter++ < passes) pass(x, y);
  rt.out.printf("Finish %lf", static_cast<double>(y));
}

}  // namespace zembench::crt
