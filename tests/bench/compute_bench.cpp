// The integer, real and transcendental benchmarks of both editions, each
// beside the plainest loop that honestly does the same work: the same
// operations on the same types, the operand read from a volatile object and
// the sum stored to one in every pass.  Both are timed in the same
// iteration, one after the other, and the ratio of their times is reported.
// A ratio far below 1 means the kernel lost work to the optimiser; far above
// 1, the kernel carries overhead of its own (its start and finish lines, its
// clock reads and, in edition 1, the floating-point check after every store).
// Edition 1's real and transcendental kernels are also set beside the same
// plain loop with a test of the exception flags after each stored sum
// ("ratio_to_checked"), the part of that overhead the check itself makes.
#include <benchmark/benchmark.h>

#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "kernels/numeric.h"
#include "platform/fake/fake_pc.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"

namespace zembench {
namespace {

using numeric::Extended;

constexpr int kArithmeticPasses = 10000;
constexpr int kFunctionPasses = 1000;

[[gnu::noinline]] std::int16_t reference_integer() {
  volatile std::int16_t operand = 3;
  volatile std::int16_t sum = 0;
  for (int pass = 0; pass < kArithmeticPasses; ++pass) {
    const std::int16_t a = operand;
    sum = static_cast<std::int16_t>(sum + static_cast<std::int16_t>(a * a - a) / a);
  }
  return sum;
}

// After a stored sum: with Checked, a test of the trapped exception flags
// as edition 1 makes it.
template <bool Checked>
inline void after_store() {
  if constexpr (Checked) {
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) std::abort();
  }
}

template <class Stored, bool Checked = false>
[[gnu::noinline]] Stored reference_real() {
  volatile Stored x = static_cast<Stored>(9.9);
  volatile Stored y = 0;
  for (int pass = 0; pass < kArithmeticPasses; ++pass) {
    const Extended operand = x;
    Extended t = operand * operand;
    t = t - operand;
    t = t / operand;
    y = static_cast<Stored>(t + y);
    after_store<Checked>();
  }
  return y;
}

template <bool Checked = false>
[[gnu::noinline]] float reference_trigonometric_single() {
  volatile float x = 9.9f;
  volatile float y = 0;
  for (int pass = 0; pass < kFunctionPasses; ++pass) {
    const Extended d = std::sin(std::atan(std::cos(std::log(static_cast<Extended>(x)))));
    y = static_cast<float>(d + y);
    after_store<Checked>();
  }
  return y;
}

[[gnu::noinline]] double reference_trigonometric_double() {
  volatile double x = 9.9;
  volatile double y = 0;
  for (int pass = 0; pass < kFunctionPasses; ++pass) {
    const double c = std::atan(std::cos(std::log(static_cast<double>(x))));
    const Extended d = std::sin(static_cast<Extended>(c));
    y = static_cast<double>(d + y);
  }
  return y;
}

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
  basic::StatementPrinter printer{fake.pc()};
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

void Edition1Integer(benchmark::State& s) { edition1(s, basic::IntegerKernel, reference_integer); }
void Edition1Real(benchmark::State& s) {
  edition1(s, basic::RealKernel, reference_real<float>, reference_real<float, true>);
}
void Edition1Trigonometric(benchmark::State& s) {
  edition1(s, basic::TrigonometricKernel, reference_trigonometric_single<>,
           reference_trigonometric_single<true>);
}
void Edition2Integer(benchmark::State& s) { edition2(s, crt::IntegerKernel, reference_integer); }
void Edition2Real(benchmark::State& s) { edition2(s, crt::RealKernel, reference_real<double>); }
void Edition2Trigonometric(benchmark::State& s) {
  edition2(s, crt::TrigonometricKernel, reference_trigonometric_double);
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
