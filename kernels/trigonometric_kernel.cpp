// The transcendental benchmark: 1000 passes of y <- y + sin(atan(cos(ln x)))
// with x = 9.9.
//
// Edition 1 keeps the whole chain in the evaluation type (the x87 extended
// format, as the coprocessor leaves each result on its stack); edition 2
// hands the logarithm, cosine and arc tangent on as doubles, the way a C
// function returns them, and keeps the sine in the evaluation type until it
// is added.  Both round the sum to their stored type in every pass by a
// volatile store, and read the operand from a volatile object, so that all
// four functions are called anew in every pass.
#include <cmath>
#include <cstdint>

#include "console/dos_stream.h"
#include "console/printer.h"
#include "kernels/kernels.h"
#include "kernels/numeric.h"
#include "shell/basic_runtime.h"
#include "shell/crt_runtime.h"
#include "shell/fp_check.h"
#include "shell/stopwatch.h"

namespace {

inline constexpr double kOperand = 9.9;
inline constexpr std::int16_t kPasses = 1000;

using zembench::numeric::Extended;

inline void basic_pass(const volatile float& x, volatile float& y) {
  using namespace zembench::numeric;
  const Extended d = ext_sin(ext_atan(ext_cos(ext_log(static_cast<Extended>(x)))));
  y = static_cast<float>(d + static_cast<Extended>(y));
  report_pass(y);
}

inline void crt_pass(const volatile double& x, volatile double& y) {
  const double a = std::log(static_cast<double>(x));
  const double b = std::cos(a);
  const double c = std::atan(b);
  const Extended d = zembench::numeric::ext_sin(static_cast<Extended>(c));
  y = static_cast<double>(d + static_cast<Extended>(y));
  zembench::numeric::report_pass(y);
}

}  // namespace

namespace zembench::basic {

namespace {

inline constexpr std::uint16_t kStartClockStmt = stmt::kTrigKernel + 1;
inline constexpr std::uint16_t kClearSumStmt = stmt::kTrigKernel + 2;
inline constexpr std::uint16_t kOperandStmt = stmt::kTrigKernel + 3;
inline constexpr std::uint16_t kPassStmt = stmt::kTrigKernel + 4;
inline constexpr std::uint16_t kFinishLineStmt = stmt::kTrigKernel + 5;
inline constexpr std::uint16_t kFinishClockStmt = stmt::kTrigKernel + 6;

// The kernel's variables, in static storage as edition 1 keeps them.
volatile float x;
volatile float y;
volatile std::int16_t counter;

}  // namespace

void TrigonometricKernel(Basic& basic, float& start_time, float& finish_time) {
  start_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kStartClockStmt);
  StatementPrinter& printer = basic.printer;
  printer.print_string_item("start");
  printer.end_print_line();
  y = 0.0f;
  check_fp(basic, kClearSumStmt);
  x = static_cast<float>(kOperand);
  check_fp(basic, kOperandStmt);
  // The counter runs from 1 up to kPasses, tested before each pass.
  counter = 1;
  while (counter <= kPasses) {
    basic_pass(x, y);
    check_fp(basic, kPassStmt);
    counter = numeric::add16(counter, 1);
  }
  printer.print_string_item("Finish");
  printer.next_print_zone();
  printer.print_number_item(y);
  printer.end_print_line();
  check_fp(basic, kFinishLineStmt);
  finish_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kFinishClockStmt);
}

}  // namespace zembench::basic

namespace zembench::crt {

void TrigonometricKernel(CRuntime& rt) {
  std::int16_t counter = 0;
  volatile double y = 0.0;
  volatile double x = kOperand;
  rt.out.printf("Start\n");
  while (counter++ < kPasses) crt_pass(x, y);
  rt.out.printf("Finish %lf", static_cast<double>(y));
}

}  // namespace zembench::crt
