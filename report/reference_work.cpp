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
// Timings of which the median is taken, each about as long as one run of
// the series beside it, so that a neighbour sharing the CPU interrupts the
// reference about as often as it interrupts the kernel's short runs; but
// a tenth of a millisecond at the most, so that the reference costs a
// block a third of a millisecond whatever its runs (timed as long as a run,
// up to 4000 passes, and warmed up for a millisecond before every block, it
// cost a default session about as long as its runs measured; at a third
// of a millisecond a timing, still a sixth of it).
// Longer runs are preempted more often than such a timing, but a block's
// median is of runs that were not, and the median of three timings leaves
// out a preempted one too: both follow the speed of an undisturbed CPU,
// which is what the scale between sessions needs.
constexpr int kRepeats = 3;
constexpr double kLongestTiming_s = 1e-4;
constexpr double kMostLoops = 4000;
// A CPU that was idle may run slowly at first and a freshly bound one
// misses its caches: the loop runs for a millisecond before it is timed,
// less the time the block before kept the CPU busy.  The reference is
// timed after its block, not before it, so that the block is that warm-up
// (the warm-up once ran before every block, a millisecond each, half a
// second of a default session).
constexpr double kWarmup_s = 1e-3;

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

std::optional<double> time_reference(std::optional<int> cpu, double run_s, double busy_s) {
  cpu_set_t before;
  CPU_ZERO(&before);
  if (cpu) {
    if (sched_getaffinity(0, sizeof before, &before) != 0) return std::nullopt;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(*cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return std::nullopt;
  }
  volatile std::uint64_t sink = 0;
  auto timed = [&](int loops) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < loops; ++i) sink = sink + run_loop(sink | 1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The warm-up, the same whatever the series and the build, of at least
  // one pass: its last pass tells how many make a timing of the length
  // wanted.
  double one_loop = timed(1);
  for (double spent = one_loop + std::max(busy_s, 0.0); spent < kWarmup_s;) {
    one_loop = timed(1);
    spent += one_loop;
  }
  one_loop = std::max(one_loop, 1e-9);
  const double timing_s = std::min(run_s, kLongestTiming_s);
  const int loops = static_cast<int>(std::clamp(timing_s / one_loop, 1.0, kMostLoops));
  std::array<double, kRepeats> times{};
  for (double& t : times) t = timed(loops) / loops;
  if (cpu) sched_setaffinity(0, sizeof before, &before);
  std::nth_element(times.begin(), times.begin() + kRepeats / 2, times.end());
  return times[kRepeats / 2];
}

}  // namespace zembench::report
