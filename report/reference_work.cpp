#include "report/reference_work.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

namespace zembench::report {
namespace {

// Iterations of the loop: a dependent chain of a multiply, an add and two
// logic operations, about 25 µs on a 3 GHz core.
constexpr std::uint64_t kIterations = 16384;
constexpr int kRepeats = 5;

std::uint64_t run_loop(std::uint64_t seed) {
#if defined(__x86_64__)
  std::uint64_t a = seed, d = 3, n = kIterations;
  // Aligned to a cache line, so that the loop lies alike in every binary.
  asm volatile(
      "  .p2align 6\n"
      "1:\n"
      "  imulq %[d], %[a]\n"
      "  addq %[n], %[a]\n"
      "  xorq %[a], %[d]\n"
      "  orq $1, %[d]\n"
      "  decq %[n]\n"
      "  jnz 1b\n"
      : [a] "+r"(a), [d] "+r"(d), [n] "+r"(n)
      :
      : "cc");
  return a;
#else
  volatile std::uint64_t a = seed, d = 3;
  for (std::uint64_t n = kIterations; n != 0; --n) {
    a = a * d + n;
    d = (d ^ a) | 1;
  }
  return a;
#endif
}

}  // namespace

bool reference_is_fixed_code() {
#if defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

std::optional<double> time_reference(std::optional<int> cpu) {
  cpu_set_t before;
  CPU_ZERO(&before);
  if (cpu) {
    if (sched_getaffinity(0, sizeof before, &before) != 0) return std::nullopt;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(*cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return std::nullopt;
  }
  std::array<double, kRepeats> times{};
  volatile std::uint64_t sink = 0;
  run_loop(1);  // the first on a freshly bound CPU may miss its caches
  for (double& t : times) {
    const auto start = std::chrono::steady_clock::now();
    sink = sink + run_loop(sink | 1);
    t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (cpu) sched_setaffinity(0, sizeof before, &before);
  std::nth_element(times.begin(), times.begin() + kRepeats / 2, times.end());
  return times[kRepeats / 2];
}

}  // namespace zembench::report
