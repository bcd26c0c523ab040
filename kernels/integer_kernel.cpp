/*
 * Gives the kernel tables plain functions by instantiating both editions' templates with the empty
 * probe.
 */
#include "kernels/integer_kernel.h"

#include "kernels/kernels.h"

namespace zembench::basic {

void IntegerKernel(Basic& basic, float& start_time, float& finish_time) {
  integer_kernel<numeric::NoProbe>(basic, start_time, finish_time);
}

}  // namespace zembench::basic

namespace zembench::crt {

// The sum ends at 20000, below the 16-bit limit.
void IntegerKernel(CRuntime& rt) { integer_kernel<numeric::NoProbe>(rt); }

}  // namespace zembench::crt
