/*
 * Binds the menu's slots to the six benchmark kernels and starts edition 1 with them; the order
 * must match kernel_slot, run_shell's index.
 */
#include "shell/basic_shell.h"

namespace zembench::basic {

const KernelTable& standard_kernels() {
  static constexpr KernelTable kTable = {IntegerKernel,       RealKernel,
                                         TrigonometricKernel, TextOutputKernel,
                                         PixelGraphicsKernel, FileWritingKernel};
  return kTable;
}

void run_edition1(Pc& pc) { run_edition1(pc, standard_kernels()); }

}  // namespace zembench::basic
