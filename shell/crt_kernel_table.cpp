/*
 * Fixes which benchmark runs for which menu slot: the shell indexes this table with kernel_slot,
 * so the order matters.
 */
#include "shell/crt_shell.h"

namespace zembench::crt {

const KernelTable& standard_kernels() {
  static constexpr KernelTable kTable = {IntegerKernel,       RealKernel,
                                         TrigonometricKernel, TextOutputKernel,
                                         PixelGraphicsKernel, FileWritingKernel};
  return kTable;
}

void run_edition2(Pc& pc) { run_edition2(pc, standard_kernels()); }

}  // namespace zembench::crt
