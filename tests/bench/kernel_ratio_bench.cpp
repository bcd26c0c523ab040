// Every kernel of both editions beside its own minimal program (see
// minimal_programs.h), in one run: in each round every kernel and its
// minimal program are timed one after the other, in an order that
// alternates from round to round, and the round's ratio is the kernel's
// time over the minimal program's.  The table gives the median of those
// per-round ratios with their quartiles, so that a slow moment of the
// machine touches a round's pair, not the figure.  A ratio near 1 means
// the emulation around the kernel costs little; below 1 would mean that
// the kernel lost work to the optimiser, which the checks of the sums
// here and the kernels' tests rule out.
//
// Usage: kernel_ratio_bench [rounds [letters]]: 31 rounds by default, of
// every kernel, or only of those whose letters are given ("XG").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "tests/bench/bench_machine.h"
#include "tests/bench/minimal_programs.h"

namespace zembench {
namespace {

using Clock = std::chrono::steady_clock;

// Each timed stretch runs a kernel or a minimal program this long at least
// (repeated as often as that takes), so that the clock's resolution and
// the cost of reading it stay far below the figure.
constexpr double kStretch_s = 0.002;
constexpr int kDefaultRounds = 31;

struct Row {
  const char* kernel = "";
  int edition = 0;
  double goal = 0;
  std::function<void()> run;
  std::function<void()> minimal;
  int repeats = 1;
  std::vector<double> ratios, kernel_s, minimal_s;
};

double time_of(const std::function<void()>& work, int repeats) {
  const auto t0 = Clock::now();
  for (int i = 0; i < repeats; ++i) work();
  return std::chrono::duration<double>(Clock::now() - t0).count() / repeats;
}

// The value at a fraction q of the sorted values, interpolated.
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

// A minimal program whose result must be the kernel's: a result that
// differs means the program did not do the work it stands for.
template <class T>
void expect(T got, T want, const char* what) {
  if (got != want) {
    std::fprintf(stderr, "kernel_ratio_bench: %s gave an unexpected result\n", what);
    std::abort();
  }
  benchmark::DoNotOptimize(got);
}

std::string micros(double seconds) {
  char text[32];
  const double us = seconds * 1e6;
  std::snprintf(text, sizeof text, us < 100 ? "%.1f µs" : "%.0f µs", us);
  return text;
}

int run(int rounds, const std::string& letters) {
  bench::Scene scene;
  basic::StatementPrinter printer(scene.pc, scene.lines);
  basic::Basic b1{scene.pc, printer};
  basic::start_program(b1);
  crt::CRuntime rt{scene.pc};
  float start_time = 0, finish_time = 0;
  minimal::TextScreen screen;
  std::vector<std::uint8_t> video(minimal::kVideoBuffer_bytes);
  const int null_fd = scene.null_fd;
  const int dir_fd = scene.dir_fd;

  auto edition1 = [&](basic::Kernel k) {
    return [&b1, &start_time, &finish_time, k] { k(b1, start_time, finish_time); };
  };
  auto edition2 = [&](crt::Kernel k) { return [&rt, k] { k(rt); }; };

  // The sums of edition 2's computation passes, which its minimal
  // programs must reach.
  const double real_sum_2 = minimal::real_passes_double();
  const double trig_sum_2 = minimal::trig_passes_double();
  std::vector<Row> rows;
  auto add = [&rows](const char* kernel, int edition, double goal, std::function<void()> work,
                     std::function<void()> minimal_program) {
    Row row;
    row.kernel = kernel;
    row.edition = edition;
    row.goal = goal;
    row.run = std::move(work);
    row.minimal = std::move(minimal_program);
    rows.push_back(std::move(row));
  };
  add("I", 1, 1.15, edition1(basic::IntegerKernel),
      [&] { expect<std::int16_t>(minimal::integer_program_1(screen), 20000, "I 1"); });
  add("I", 2, 1.15, edition2(crt::IntegerKernel),
      [&] { expect<std::int16_t>(minimal::integer_program_2(null_fd), 20000, "I 2"); });
  add("R", 1, 1.15, edition1(basic::RealKernel),
      [&] { expect(minimal::real_program_1(screen), 88991.140625f, "R 1"); });
  add("R", 2, 1.15, edition2(crt::RealKernel),
      [&] { expect(minimal::real_program_2(null_fd), real_sum_2, "R 2"); });
  add("T", 1, 1.15, edition1(basic::TrigonometricKernel),
      [&] { expect(minimal::trig_program_1(screen), -551.2425537109375f, "T 1"); });
  add("T", 2, 1.15, edition2(crt::TrigonometricKernel),
      [&] { expect(minimal::trig_program_2(null_fd), trig_sum_2, "T 2"); });
  add("X", 1, 1.5, edition1(basic::TextOutputKernel),
      [&] { expect(minimal::text_program_1(screen), static_cast<int>('1'), "X 1"); });
  add("X", 2, 1.15, edition2(crt::TextOutputKernel),
      [&] { expect(minimal::text_program_2(null_fd), 23893, "X 2"); });
  add("G", 1, 1.25, edition1(basic::PixelGraphicsKernel),
      [&] { expect(minimal::graphics_program_1(screen, video.data()), 0x7F, "G 1"); });
  add("G", 2, 1.5, edition2(crt::PixelGraphicsKernel),
      [&] { expect(minimal::graphics_program_2(null_fd, video.data()), 0x7F, "G 2"); });
  add("G, against stores alone", 2, 0, edition2(crt::PixelGraphicsKernel),
      [&] { expect(minimal::graphics_stores_2(null_fd, video.data()), 0x7F, "G 2 stores"); });
  add("F", 1, 1.15, edition1(basic::FileWritingKernel),
      [&] { minimal::file_program_1(screen, dir_fd); });
  add("F", 2, 1.3, edition2(crt::FileWritingKernel),
      [&] { minimal::file_program_2(null_fd, dir_fd); });

  if (!letters.empty()) {
    std::erase_if(rows,
                  [&](const Row& row) { return letters.find(row.kernel[0]) == std::string::npos; });
  }

  // Warm-up, and the number of repeats that fills a stretch.
  for (Row& row : rows) {
    row.run();
    row.minimal();
    const double once = std::min(time_of(row.run, 1), time_of(row.minimal, 1));
    row.repeats = std::max(1, static_cast<int>(kStretch_s / std::max(once, 1e-9)));
  }

  for (int round = 0; round < rounds; ++round) {
    for (Row& row : rows) {
      double k = 0, m = 0;
      if (round % 2 == 0) {
        k = time_of(row.run, row.repeats);
        m = time_of(row.minimal, row.repeats);
      } else {
        m = time_of(row.minimal, row.repeats);
        k = time_of(row.run, row.repeats);
      }
      row.kernel_s.push_back(k);
      row.minimal_s.push_back(m);
      row.ratios.push_back(k / m);
    }
  }

  double load[3] = {0, 0, 0};
  const int got_load = getloadavg(load, 3);
  std::printf("%d interleaved rounds; load average %.2f when they ended\n\n", rounds,
              got_load > 0 ? load[0] : 0.0);
  std::printf(
      "| kernel | edition | kernel, median | minimal program, median | "
      "ratio, median of rounds | quartiles | goal |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  bool all_met = true;
  for (const Row& row : rows) {
    const double ratio = quantile(row.ratios, 0.5);
    const bool has_goal = row.goal > 0;
    const bool met = !has_goal || ratio <= row.goal;
    all_met = all_met && met;
    char goal[32] = "—";
    if (has_goal) std::snprintf(goal, sizeof goal, "%.2f%s", row.goal, met ? "" : " (not met)");
    std::printf("| %s | %d | %s | %s | %.2f | %.2f–%.2f | %s |\n", row.kernel, row.edition,
                micros(quantile(row.kernel_s, 0.5)).c_str(),
                micros(quantile(row.minimal_s, 0.5)).c_str(), ratio, quantile(row.ratios, 0.25),
                quantile(row.ratios, 0.75), goal);
  }
  std::printf("\n%s\n",
              all_met ? "Every ratio is within its goal." : "Some ratios are above their goals.");
  return 0;
}

}  // namespace
}  // namespace zembench

int main(int argc, char** argv) {
  int rounds = zembench::kDefaultRounds;
  if (argc > 1) {
    rounds = std::atoi(argv[1]);
    if (rounds < 1 || argc > 3) {
      std::fprintf(stderr, "usage: kernel_ratio_bench [rounds [letters]]\n");
      return 2;
    }
  }
  return zembench::run(rounds, argc > 2 ? argv[2] : "");
}
