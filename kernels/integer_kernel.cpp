// The integer benchmark: 10000 passes of sum <- sum + (a * a - a) / a on
// 16-bit signed integers with a = 3, which adds 2 each pass.
//
// The operand is read from a volatile object in every pass and the sum is
// written to one, so that the optimiser can neither fold the expression into
// a constant nor close the loop; the arithmetic is done on 16-bit values
// with the processor's wrap and its truncating signed division.
#include <cstdint>

#include "console/dos_stream.h"
#include "console/printer.h"
#include "kernels/kernels.h"
#include "kernels/numeric.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"
#include "runtime/stopwatch.h"

namespace {

inline constexpr std::int16_t kOperand = 3;
inline constexpr std::int16_t kPasses = 10000;

// One pass of the expression on the stored operand and sum.
template <class Probe>
inline void integer_pass(const volatile std::int16_t& operand, volatile std::int16_t& sum) {
  using namespace zembench::numeric;
  const std::int16_t a = operand;
  sum = add16(sum, div16(sub16(mul16(a, a), a), a));
  Probe::report_pass(sum);
}

}  // namespace

namespace zembench::basic {

namespace {

inline constexpr std::uint16_t kStartClockStmt = stmt::kIntegerKernel + 1;
inline constexpr std::uint16_t kFinishClockStmt = stmt::kIntegerKernel + 2;

// The kernel's variables, in static storage as edition 1 keeps them.
volatile std::int16_t operand;
volatile std::int16_t sum;
volatile std::int16_t counter;

template <class Probe>
void integer_kernel(Basic& basic, float& start_time, float& finish_time) {
  start_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kStartClockStmt);
  StatementPrinter& printer = basic.printer;
  printer.print_string_item("start");
  printer.end_print_line();
  operand = kOperand;
  sum = 0;
  // The counter runs from 1 up to kPasses, tested before each pass.
  counter = 1;
  while (counter <= kPasses) {
    integer_pass<Probe>(operand, sum);
    counter = numeric::add16(counter, 1);
  }
  printer.print_string_item("Finish");
  printer.print_number_item(sum);
  printer.end_print_line();
  finish_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kFinishClockStmt);
}

}  // namespace

void IntegerKernel(Basic& basic, float& start_time, float& finish_time) {
  integer_kernel<numeric::NoProbe>(basic, start_time, finish_time);
}

void probed::IntegerKernel(Basic& basic, float& start_time, float& finish_time) {
  integer_kernel<numeric::InstalledProbe>(basic, start_time, finish_time);
}

}  // namespace zembench::basic

namespace zembench::crt {

namespace {

template <class Probe>
void integer_kernel(CRuntime& rt) {
  volatile std::int16_t operand = kOperand;
  volatile std::int16_t sum = 0;
  std::int16_t counter = 0;
  rt.out.printf("Start\n");
  while (counter++ < kPasses) integer_pass<Probe>(operand, sum);
  rt.out.printf("Finish %d", static_cast<int>(sum));
}

}  // namespace

void IntegerKernel(CRuntime& rt) { integer_kernel<numeric::NoProbe>(rt); }
void probed::IntegerKernel(CRuntime& rt) { integer_kernel<numeric::InstalledProbe>(rt); }

}  // namespace zembench::crt
