/*
 * Gives the two kernels their plain entry points by instantiating the header's templates with
 * NoProbe, once for each edition's runtime.
 */
#include "kernels/trigonometric_kernel.h"

#include "kernels/kernels.h"

namespace zembench::basic {

void TrigonometricKernel(Basic& basic, float& start_time, float& finish_time) {
  trigonometric_kernel<numeric::NoProbe>(basic, start_time, finish_time);
}

}  // namespace zembench::basic

namespace zembench::crt {

void TrigonometricKernel(CRuntime& rt) { trigonometric_kernel<numeric::NoProbe>(rt); }

}  // namespace zembench::crt
