#include "report/rounds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "report/measure/machine_state.h"

namespace zembench::report {
namespace {

constexpr std::chrono::milliseconds kCpuSample{100};
constexpr std::size_t kMostPadding_bytes = 4096;

std::string proc_stat() {
  std::ifstream in("/proc/stat");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::vector<int> idle_cpus_shuffled(std::size_t needed, std::mt19937_64& random) {
  const std::string before = proc_stat();
  std::this_thread::sleep_for(kCpuSample);
  std::vector<int> cpus = free_cpus(cpu_busy_between(before, proc_stat()), allowed_cpus(), needed);
  std::shuffle(cpus.begin(), cpus.end(), random);
  return cpus;
}

std::size_t environment_padding(std::mt19937_64& random) {
  return std::uniform_int_distribution<std::size_t>(0, kMostPadding_bytes)(random);
}

int runs_per_block_for(double run_s, double budget_s, int blocks, int most) {
  const double per_block = budget_s / blocks;
  const double fit = run_s > 0 ? std::ceil(per_block / run_s) : most;
  const int fewest = std::min(kFewestRunsPerBlock, most);
  return static_cast<int>(
      std::clamp(fit, static_cast<double>(fewest), static_cast<double>(std::max(most, 1))));
}

}  // namespace zembench::report
