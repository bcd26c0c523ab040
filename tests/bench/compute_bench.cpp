// The integer, real and transcendental benchmarks of both editions, each
// beside the plainest loop that honestly does the same work (the passes of
// minimal_programs.h): the same operations on the same types, the operand
// read from a volatile object and the sum stored to one in every pass.  Both are timed in the same
// iteration, one after the other, and the ratio of their times is reported.
// A ratio far below 1 means the kernel lost work to the optimiser; far above
// 1, the kernel carries overhead of its own (its start and finish lines, its
// clock reads and, in edition 1, the floating-point check after every store).
// Edition 1's real and transcendental kernels are also set beside the same
// plain loop with a test of the exception flags after each stored sum
// ("ratio_to_checked"), the part of that overhead the check itself makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <type_traits>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "kernels/numeric.h"
#include "platform/fake/fake_pc.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "tests/bench/minimal_programs.h"

namespace zembench {
namespace {

using Clock = std::chrono::steady_clock;

// Times the kernel and the reference (and a checked reference, when given)
// in turn and reports the kernel's time.
template <class Kernel, class Reference, class Between, class Checked = std::nullptr_t>
void compare(benchmark::State& state, Kernel kernel, Reference reference, Between between,
             Checked checked = nullptr) {
  constexpr bool kChecked = !std::is_same_v<Checked, std::nullptr_t>;
  std::chrono::duration<double> kernel_time{}, reference_time{}, checked_time{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    kernel();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(reference());
    const auto t2 = Clock::now();
    if constexpr (kChecked) benchmark::DoNotOptimize(checked());
    const auto t3 = Clock::now();
    between();
    const std::chrono::duration<double> kernel_once = t1 - t0;
    state.SetIterationTime(kernel_once.count());
    kernel_time += kernel_once;
    reference_time += t2 - t1;
    checked_time += t3 - t2;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["reference_us"] = reference_time.count() / runs * 1e6;
  state.counters["ratio"] = kernel_time.count() / reference_time.count();
  if constexpr (kChecked) {
    state.counters["ratio_to_checked"] = kernel_time.count() / checked_time.count();
  }
}

template <class Reference, class Checked = std::nullptr_t>
void edition1(benchmark::State& state, basic::Kernel kernel, Reference reference,
              Checked checked = nullptr) {
  FakePc fake;
  basic::StatementPrinter printer{fake.pc(), fake.printed_lines()};
  basic::Basic machine{fake.pc(), printer};
  basic::start_program(machine);
  float start_time = 0, finish_time = 0;
  compare(
      state, [&] { kernel(machine, start_time, finish_time); }, reference, [] {}, checked);
}

template <class Reference>
void edition2(benchmark::State& state, crt::Kernel kernel, Reference reference) {
  FakePc fake;
  crt::CRuntime rt{fake.pc()};
  // The double records every write request; forget them between runs.
  compare(
      state, [&] { kernel(rt); }, reference, [&] { fake.dos.clear_requests(); });
}

void Edition1Integer(benchmark::State& s) {
  edition1(s, basic::IntegerKernel, minimal::integer_passes);
}
void Edition1Real(benchmark::State& s) {
  edition1(s, basic::RealKernel, minimal::real_passes_single, minimal::real_passes_single_checked);
}
void Edition1Trigonometric(benchmark::State& s) {
  edition1(s, basic::TrigonometricKernel, minimal::trig_passes_single,
           minimal::trig_passes_single_checked);
}
void Edition2Integer(benchmark::State& s) {
  edition2(s, crt::IntegerKernel, minimal::integer_passes);
}
void Edition2Real(benchmark::State& s) {
  edition2(s, crt::RealKernel, minimal::real_passes_double);
}
void Edition2Trigonometric(benchmark::State& s) {
  edition2(s, crt::TrigonometricKernel, minimal::trig_passes_double);
}

BENCHMARK(Edition1Integer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Edition1Real)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Edition1Trigonometric)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Edition2Integer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Edition2Real)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Edition2Trigonometric)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembench

BENCHMARK_MAIN();
