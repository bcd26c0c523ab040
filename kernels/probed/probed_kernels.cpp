/*
 * Instantiates the integer, real and trigonometric kernel templates of both editions with
 * InstalledProbe, whose pointer is read at each pass, so a kernel also runs with no PassProbe
 * installed.
 */
#include "kernels/probed/probed_kernels.h"

#include "kernels/integer_kernel.h"
#include "kernels/real_kernel.h"
#include "kernels/trigonometric_kernel.h"

namespace zembench::basic::probed {

void IntegerKernel(Basic& basic, float& start_time, float& finish_time) {
  integer_kernel<numeric::InstalledProbe>(basic, start_time, finish_time);
}
void RealKernel(Basic& basic, float& start_time, float& finish_time) {
  real_kernel<numeric::InstalledProbe>(basic, start_time, finish_time);
}
void TrigonometricKernel(Basic& basic, float& start_time, float& finish_time) {
  trigonometric_kernel<numeric::InstalledProbe>(basic, start_time, finish_time);
}

}  // namespace zembench::basic::probed

namespace zembench::crt::probed {

void IntegerKernel(CRuntime& rt) { integer_kernel<numeric::InstalledProbe>(rt); }
// Unqualified lookup finds the template in the enclosing crt namespace, whose sum is a double; its
// basic namesake stores a float.
void RealKernel(CRuntime& rt) { real_kernel<numeric::InstalledProbe>(rt); }
void TrigonometricKernel(CRuntime& rt) { trigonometric_kernel<numeric::InstalledProbe>(rt); }

}  // namespace zembench::crt::probed
