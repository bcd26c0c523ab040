// What the file and text kernels cost on the Linux host, each beside a
// minimal program that makes the same system calls in the same run: the
// "ratio" counter is the kernel's time over the minimal program's, so a
// value near 1 means the emulated DOS adds little of its own.  The file
// kernels' system calls include the directory reads that match names
// without regard to case; "ratio_bare" compares with a program that
// leaves them out (create, write, close, unlink and nothing else), which
// shows what the case-blind names cost.
//
// The file kernels write into a fresh temporary directory through
// HostFiles, empty or holding 20000 other files (the argument), so that
// the cost of the case-blind lookups in a large directory shows; console output goes to /dev/null,
// a character device, so that edition 2's standard output stays unbuffered as on the PC console.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "platform/display.h"
#include "runtime/basic_files.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "tests/bench/bench_machine.h"
#include "tests/bench/minimal_programs.h"

namespace zembench {
namespace {

using Clock = std::chrono::steady_clock;

using bench::Scene;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

using minimal::edition1_file;
using minimal::edition2_file;

// With a bare program, its time and the kernel's over it as well.
template <class Kernel, class Minimal, class Bare = std::nullptr_t>
void compare(benchmark::State& state, Kernel&& kernel, Minimal&& minimal, Bare&& bare = nullptr) {
  constexpr bool with_bare = !std::is_same_v<std::decay_t<Bare>, std::nullptr_t>;
  double kernel_s = 0, minimal_s = 0, bare_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    kernel();
    const double k = seconds_since(t0);
    kernel_s += k;
    state.SetIterationTime(k);
    t0 = Clock::now();
    minimal();
    minimal_s += seconds_since(t0);
    if constexpr (with_bare) {
      t0 = Clock::now();
      bare();
      bare_s += seconds_since(t0);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["kernel_us"] = kernel_s / n * 1e6;
  state.counters["minimal_us"] = minimal_s / n * 1e6;
  state.counters["ratio"] = kernel_s / minimal_s;
  if constexpr (with_bare) {
    state.counters["bare_us"] = bare_s / n * 1e6;
    state.counters["ratio_bare"] = kernel_s / bare_s;
  }
}

void BM_FileWritingKernel1(benchmark::State& state) {
  Scene scene(state.range(0));
  basic::StatementPrinter printer(scene.pc, scene.lines);
  basic::Basic b{scene.pc, printer};
  basic::start_program(b);
  float start_time = 0, finish_time = 0;
  compare(
      state, [&] { basic::FileWritingKernel(b, start_time, finish_time); },
      [&] { edition1_file(scene.dir_fd, true); }, [&] { edition1_file(scene.dir_fd, false); });
}
BENCHMARK(BM_FileWritingKernel1)
    ->Arg(0)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_FileWritingKernel2(benchmark::State& state) {
  Scene scene(state.range(0));
  crt::CRuntime rt(scene.pc);
  compare(
      state, [&] { crt::FileWritingKernel(rt); }, [&] { edition2_file(scene.dir_fd, true); },
      [&] { edition2_file(scene.dir_fd, false); });
}
BENCHMARK(BM_FileWritingKernel2)
    ->Arg(0)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Edition 2's text kernel on a console that is /dev/null, beside the same
// bytes written one by one.
void BM_TextOutputKernel2(benchmark::State& state) {
  Scene scene;
  crt::CRuntime rt(scene.pc);
  std::string bytes = "Start\r\n";
  for (int n = 1; n <= 1000; ++n) bytes += "1234567890qwertzuiop" + std::to_string(n) + "\r\n";
  bytes += "Finish\r\n";
  compare(
      state, [&] { crt::TextOutputKernel(rt); },
      [&] {
        for (char c : bytes) {
          if (::write(scene.null_fd, &c, 1) != 1) std::abort();
        }
      });
  state.counters["writes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_TextOutputKernel2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Edition 1's text kernel writes only the emulated cells: what it costs
// with nothing presenting them.
void BM_TextOutputKernel1(benchmark::State& state) {
  Scene scene;
  basic::StatementPrinter printer(scene.pc, scene.lines);
  basic::Basic b{scene.pc, printer};
  basic::start_program(b);
  float start_time = 0, finish_time = 0;
  for (auto _ : state) {
    basic::TextOutputKernel(b, start_time, finish_time);
    benchmark::DoNotOptimize(scene.pc.display.segment(kVideoSegment).data());
  }
}
BENCHMARK(BM_TextOutputKernel1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembench

BENCHMARK_MAIN();
