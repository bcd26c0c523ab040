#pragma once
// The real benchmark: 10000 passes of y <- y + (x * x - x) / x with x = 9.9.
//
// Every operation is done in the evaluation type (the x87 extended format)
// and only the sum is rounded, to single in edition 1 and to double in
// edition 2, by a volatile store in every pass.  That store is what makes
// edition 1's sum 88991.140625 instead of 88999.996: above 32768 the single
// grid turns each addition of 8.8999996 into one of 8.8984375.  The operand
// is read from a volatile object in every pass, so nothing of the expression
// is computed ahead of the loop.
//
// The kernels are templates of the probe their passes report to
// (numeric.h): the programs' kernels (kernels.h) use NoProbe, the tests'
// probed kernels another.
#include <cstdint>

#include "kernels/float_kernel_frames.h"
#include "kernels/numeric.h"

namespace zembench::real_benchmark {

// The program holds the constant as a double; edition 1 rounds it to single
// when it assigns it.
inline constexpr double kOperand = 9.9;
inline constexpr std::int16_t kPasses = 10000;

// One pass: each step rounds to the evaluation type, the store to the sum's
// own type.  The steps are separate statements so that no multiply-add is
// contracted out of them.
template <class Probe, class Stored>
inline void pass(const volatile Stored& x, volatile Stored& y) {
  using zembench::numeric::Extended;
  const Extended operand = x;
  Extended t = operand * operand;
  t = t - operand;
  t = t / operand;
  t = t + static_cast<Extended>(y);
  y = static_cast<Stored>(t);
  Probe::report_pass(y);
}

// Edition 1's variables.
inline basic::BasicFloatVariables basic_variables;

}  // namespace zembench::real_benchmark

namespace zembench::basic {

template <class Probe>
void real_kernel(Basic& basic, float& start_time, float& finish_time) {
  using namespace real_benchmark;
  run_basic_float_kernel(basic, start_time, finish_time, basic_variables, stmt::kRealKernel,
                         kOperand, kPasses, FpContext::kDivision,
                         [](const volatile float& x, volatile float& y) { pass<Probe>(x, y); });
}

}  // namespace zembench::basic

namespace zembench::crt {

template <class Probe>
void real_kernel(CRuntime& rt) {
  using namespace real_benchmark;
  run_crt_float_kernel(rt, kOperand, kPasses,
                       [](const volatile double& x, volatile double& y) { pass<Probe>(x, y); });
}

}  // namespace zembench::crt
