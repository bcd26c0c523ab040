#pragma once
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
//
// The kernels are templates of the probe their passes report to
// (numeric.h): the programs' kernels (kernels.h) use NoProbe, the tests'
// probed kernels another.
#include <cmath>
#include <cstdint>

#include "kernels/float_kernel_frames.h"
#include "kernels/numeric.h"

namespace zembench::trigonometric_benchmark {

inline constexpr double kOperand = 9.9;
inline constexpr std::int16_t kPasses = 1000;

template <class Probe>
inline void basic_pass(const volatile float& x, volatile float& y) {
  using namespace zembench::numeric;
  const Extended d = ext_sin(ext_atan(ext_cos(ext_log(static_cast<Extended>(x)))));
  y = static_cast<float>(d + static_cast<Extended>(y));
  Probe::report_pass(y);
}

template <class Probe>
inline void crt_pass(const volatile double& x, volatile double& y) {
  using zembench::numeric::Extended;
  const double a = std::log(static_cast<double>(x));
  const double b = std::cos(a);
  const double c = std::atan(b);
  const Extended d = zembench::numeric::ext_sin(static_cast<Extended>(c));
  y = static_cast<double>(d + static_cast<Extended>(y));
  Probe::report_pass(y);
}

// Edition 1's variables.
inline basic::BasicFloatVariables basic_variables;

}  // namespace zembench::trigonometric_benchmark

namespace zembench::basic {

template <class Probe>
void trigonometric_kernel(Basic& basic, float& start_time, float& finish_time) {
  using namespace trigonometric_benchmark;
  run_basic_float_kernel(
      basic, start_time, finish_time, basic_variables, stmt::kTrigKernel, kOperand, kPasses,
      FpContext::kOther,
      [](const volatile float& x, volatile float& y) { basic_pass<Probe>(x, y); });
}

}  // namespace zembench::basic

namespace zembench::crt {

template <class Probe>
void trigonometric_kernel(CRuntime& rt) {
  using namespace trigonometric_benchmark;
  run_crt_float_kernel(rt, kOperand, kPasses,
                       [](const volatile double& x, volatile double& y) { crt_pass<Probe>(x, y); });
}

}  // namespace zembench::crt
