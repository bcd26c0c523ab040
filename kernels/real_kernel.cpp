/*
 * Instantiates the real benchmark once per edition behind ordinary functions, so callers need only
 * their declarations, not the templates.
 */
#include "kernels/real_kernel.h"

#include "kernels/kernels.h"

namespace zembench::basic {

void RealKernel(Basic& basic, float& start_time, float& finish_time) {
  real_kernel<numeric::NoProbe>(basic, start_time, finish_time);
}

}  // namespace zembench::basic

namespace zembench::crt {

void RealKernel(CRuntime& rt) { real_kernel<numeric::NoProbe>(rt); }

}  // namespace zembench::crt
