#pragma once
// The integer benchmark: 10000 passes of sum <- sum + (a * a - a) / a on
// 16-bit signed integers with a = 3, which adds 2 each pass.
//
// The operand is read from a volatile object in every pass and the sum is
// written to one, so that the optimiser can neither fold the expression into
// a constant nor close the loop; the arithmetic is done on 16-bit values
// with the processor's wrap and its truncating signed division.
//
// The kernels are templates of the probe their passes report to
// (numeric.h): the programs' kernels (kernels.h) use NoProbe, the tests'
// probed kernels another.
#include <cstdint>

#include "console/dos_stream.h"
#include "console/printer.h"
#include "kernels/numeric.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"
#include "runtime/stopwatch.h"

namespace zembench::integer_benchmark {

inline constexpr std::int16_t kOperand = 3;
inline constexpr std::int16_t kPasses = 10000;

// One pass of the expression on the stored operand and sum.
template <class Probe>
inline void pass(const volatile std::int16_t& operand, volatile std::int16_t& sum) {
  using namespace zembench::numeric;
  const std::int16_t a = operand;
  sum = add16(sum, div16(sub16(mul16(a, a), a), a));
  Probe::report_pass(sum);
}

// Edition 1's variables, in static storage as edition 1 keeps them.
inline volatile std::int16_t basic_operand;
inline volatile std::int16_t basic_sum;
inline volatile std::int16_t basic_counter;

}  // namespace zembench::integer_benchmark

namespace zembench::basic {

template <class Probe>
void integer_kernel(Basic& basic, float& start_time, float& finish_time) {
  using namespace integer_benchmark;
  constexpr std::uint16_t kStartClockStmt = stmt::kIntegerKernel + 1;
  constexpr std::uint16_t kFinishClockStmt = stmt::kIntegerKernel + 2;
  start_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kStartClockStmt);
  StatementPrinter& printer = basic.printer;
  printer.print_string_item("start");
  printer.end_print_line();
  basic_operand = kOperand;
  basic_sum = 0;
  // The counter runs from 1 up to kPasses, tested before each pass.
  basic_counter = 1;
  while (basic_counter <= kPasses) {
    pass<Probe>(basic_operand, basic_sum);
    basic_counter = numeric::add16(basic_counter, 1);
  }
  printer.print_string_item("Finish");
  printer.print_number_item(basic_sum);
  printer.end_print_line();
  finish_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kFinishClockStmt);
}

}  // namespace zembench::basic

namespace zembench::crt {

template <class Probe>
void integer_kernel(CRuntime& rt) {
  using namespace integer_benchmark;
  volatile std::int16_t operand = kOperand;
  volatile std::int16_t sum = 0;
  std::int16_t counter = 0;
  rt.out.printf("Start\n");
  while (counter++ < kPasses) pass<Probe>(operand, sum);
  rt.out.printf("Finish %d", static_cast<int>(sum));
}

}  // namespace zembench::crt
