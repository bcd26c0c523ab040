#pragma once
// The six benchmarks, each in its two editions: edition 1, the compiled
// BASIC program, in namespace `basic`; edition 2, the C program, in `crt`.
// Edition 1 kernels take the program's two times by reference and read the
// clock themselves, first and last; edition 2 kernels take nothing and the
// shell reads the clock around the call.  Each edition has one table of its
// kernels in benchmark order, used by its program and by the report.
#include <array>

#include "catalog/benchmark_list.h"

namespace zembench::basic {
struct Basic;
using Kernel = void (*)(Basic&, float& start_time, float& finish_time);
void IntegerKernel(Basic&, float& start_time, float& finish_time);
void RealKernel(Basic&, float& start_time, float& finish_time);
void TrigonometricKernel(Basic&, float& start_time, float& finish_time);
void TextOutputKernel(Basic&, float& start_time, float& finish_time);
void PixelGraphicsKernel(Basic&, float& start_time, float& finish_time);
void FileWritingKernel(Basic&, float& start_time, float& finish_time);

using KernelTable = std::array<Kernel, kBenchmarkCount>;
inline constexpr KernelTable kStandardKernels{IntegerKernel,       RealKernel,
                                              TrigonometricKernel, TextOutputKernel,
                                              PixelGraphicsKernel, FileWritingKernel};
}  // namespace zembench::basic

namespace zembench::crt {
struct CRuntime;
using Kernel = void (*)(CRuntime&);
void IntegerKernel(CRuntime&);
void RealKernel(CRuntime&);
void TrigonometricKernel(CRuntime&);
void TextOutputKernel(CRuntime&);
void PixelGraphicsKernel(CRuntime&);
void FileWritingKernel(CRuntime&);

using KernelTable = std::array<Kernel, kBenchmarkCount>;
inline constexpr KernelTable kStandardKernels{IntegerKernel,       RealKernel,
                                              TrigonometricKernel, TextOutputKernel,
                                              PixelGraphicsKernel, FileWritingKernel};
}  // namespace zembench::crt
