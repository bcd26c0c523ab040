#include "report/rounds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>

#include "report/measure/machine_state.h"
#include "report/measure/runner.h"
#include "report/output/files/export_files.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

constexpr std::chrono::milliseconds kCpuSample{100};
constexpr std::size_t kMostPadding_bytes = 4096;

}  // namespace

std::vector<int> idle_cpus_shuffled(std::size_t needed, std::mt19937_64& random,
                                    double* busy_share) {
  const std::string before = read_proc_stat();
  std::this_thread::sleep_for(kCpuSample);
  const std::string after = read_proc_stat();
  if (busy_share != nullptr) *busy_share = busy_share_between(before, after).value_or(NAN);
  std::vector<int> cpus = free_cpus(cpu_busy_between(before, after), allowed_cpus(), needed);
  std::shuffle(cpus.begin(), cpus.end(), random);
  return cpus;
}

std::size_t environment_padding(std::mt19937_64& random) {
  return std::uniform_int_distribution<std::size_t>(0, kMostPadding_bytes)(random);
}

int runs_per_block_for(double run_s, double budget_s, int blocks, int most) {
  const double per_block = budget_s / blocks;
  const double fit = run_s > 0 ? std::floor(per_block / run_s) : most;
  const int fewest = std::min(kFewestRunsPerBlock, most);
  return static_cast<int>(
      std::clamp(fit, static_cast<double>(fewest), static_cast<double>(std::max(most, 1))));
}

std::string budgeted_blocks_text(const std::vector<int>& runs_per_block, double budget_s) {
  int least = kMostRunsPerBlock, most = kFewestRunsPerBlock;
  for (int runs : runs_per_block) {
    least = std::min(least, runs);
    most = std::max(most, runs);
  }
  char budget[32];
  std::snprintf(budget, sizeof budget, "%g s", budget_s);
  return (least == most ? std::to_string(least) + (least == 1 ? " run" : " runs")
                        : std::to_string(least) + " to " + std::to_string(most) + " runs") +
         " a block, sized for " + budget + " per series and build";
}

SameLengthNames::~SameLengthNames() {
  for (const std::string& link : links_) unlink(link.c_str());
  for (const std::string& side : sides_) rmdir(side.c_str());
  if (!dir_.empty()) rmdir(dir_.c_str());
}

namespace {

std::string base_name(const std::string& path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::size_t slash = name.rfind('/');
  name = slash == std::string::npos ? name : name.substr(slash + 1);
  return name.empty() || name == "." || name == ".." ? std::string("program") : name;
}

}  // namespace

bool SameLengthNames::make(const std::vector<std::string>& programs, std::string& error) {
  if (programs.size() > 10) {
    error = "at most ten programs can be named alike";
    return false;
  }
  std::optional<std::string> dir = make_temporary_directory(error);
  if (!dir) return false;
  dir_ = *dir;
  std::vector<std::string> names;
  std::size_t longer = 0;
  for (const std::string& program : programs) {
    names.push_back(base_name(program));
    longer = std::max(longer, names.back().size());
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    char resolved[PATH_MAX];
    if (realpath(programs[i].c_str(), resolved) == nullptr) {
      error = "cannot find '" + programs[i] + "': " + std::strerror(errno);
      return false;
    }
    const std::string side =
        dir_ + "/" + std::string(1 + longer - names[i].size(), static_cast<char>('a' + i));
    if (mkdir(side.c_str(), 0700) != 0) {
      error = "cannot make '" + side + "': " + std::strerror(errno);
      return false;
    }
    sides_.push_back(side);
    const std::string link = side + "/" + names[i];
    if (symlink(resolved, link.c_str()) != 0) {
      error = "cannot make '" + link + "': " + std::strerror(errno);
      return false;
    }
    links_.push_back(link);
  }
  return true;
}

std::vector<std::pair<Benchmark, int>> chosen_series(const std::vector<Benchmark>& benchmarks,
                                                     bool edition1, bool edition2) {
  std::vector<std::pair<Benchmark, int>> out;
  for (Benchmark b : benchmarks) {
    for (int edition : {1, 2}) {
      if ((edition == 1 && !edition1) || (edition == 2 && !edition2)) continue;
      out.emplace_back(b, edition);
    }
  }
  return out;
}

int round_count(const std::optional<int>& runs, int blocks) {
  return runs ? std::min(blocks, *runs) : blocks;
}

RoundsStart start_rounds(std::size_t cpus_needed) {
  RoundsStart start;
  start.state = read_machine_state();
  std::random_device seed;
  start.random.seed(seed());
  double busy = 0;
  start.cpus = idle_cpus_shuffled(cpus_needed, start.random, &busy);
  if (std::isfinite(busy)) start.state.busy_start = busy;
  return start;
}

void end_rounds(RoundsStart& rounds) {
  std::sort(rounds.used.begin(), rounds.used.end());
  if (std::optional<double> load = read_load()) rounds.state.load_end = *load;
  if (std::optional<double> busy = read_busy_share()) rounds.state.busy_end = *busy;
  rounds.state.pinned = !rounds.used.empty();
  rounds.state.cpus = cpu_list_text(rounds.used);
}

Context session_context(const Context& worker, const Context& here, int warmup,
                        const MachineState& state) {
  Context c = worker;
  c.date = here.date;
  c.host = here.host;
  c.warmup = warmup;
  c.machine_state = state;
  return c;
}

std::optional<int> calibrated_runs_per_block(const std::vector<Worker*>& workers, Benchmark b,
                                             int edition, int warmup, double budget_s, int blocks,
                                             std::string& error) {
  double slowest = 0;
  for (Worker* w : workers) {
    if (!w->send_run(b, edition, warmup, kCalibrationRuns, error)) return std::nullopt;
    std::optional<std::vector<double>> probe = w->collect(error);
    if (!probe) return std::nullopt;
    slowest = std::max(slowest, median(std::move(*probe)));
  }
  // Rounded down, so that the series stays within its budget down to one
  // run a block.
  return runs_per_block_for(slowest, budget_s, blocks);
}

bool round_in_random_order(std::vector<std::size_t>& order, std::mt19937_64& random,
                           const volatile std::sig_atomic_t* stop, std::string& error,
                           const std::function<bool(std::size_t series)>& measure_block) {
  std::shuffle(order.begin(), order.end(), random);
  for (std::size_t i : order) {
    if (stop != nullptr && *stop != 0) {
      error = "interrupted";
      return false;
    }
    if (!measure_block(i)) return false;
  }
  return true;
}

std::optional<int> add_rounds_within_budget(
    double budget_s, int first_round, int most_rounds, RoundTimes& times,
    const std::function<bool(std::size_t series)>& wide,
    const std::function<bool(int round, const std::vector<std::size_t>& series)>& run_round) {
  using Clock = std::chrono::steady_clock;
  int added = 0;
  while (times.rounds_run > 0) {
    std::vector<std::size_t> chosen;
    double round_s = times.starting_s / times.rounds_run;
    for (std::size_t i = 0; i < times.series_s.size(); ++i) {
      if (!wide(i) || times.series_rounds[i] == 0) continue;
      chosen.push_back(i);
      round_s += times.series_s[i] / times.series_rounds[i];
    }
    const double spent = std::chrono::duration<double>(Clock::now() - times.session_start).count();
    // The session's end (the last sample of the CPUs, the statistics and
    // the output) comes out of the budget too.
    const double ending_s = 2 * std::chrono::duration<double>(kCpuSample).count();
    if (chosen.empty() || spent + round_s + ending_s > budget_s ||
        first_round + added >= most_rounds)
      break;
    if (!run_round(first_round + added, chosen)) return std::nullopt;
    ++added;
    for (std::size_t i : chosen) ++times.added[i];
  }
  return added;
}

std::string added_rounds_text(double half_width, double system_calls_half_width, double budget_s,
                              const std::vector<AddedRounds>& series) {
  char head[128];
  std::snprintf(head, sizeof head,
                "rounds added where an interval was wider than %g %% (%g %% for X and F), within "
                "%g s",
                100 * half_width, 100 * system_calls_half_width, budget_s);
  std::string list, wide;
  for (const AddedRounds& s : series) {
    if (s.added > 0) list += (list.empty() ? ": " : ", ") + s.name + " +" + std::to_string(s.added);
    if (s.still_wide) wide += (wide.empty() ? "" : ", ") + s.name;
  }
  if (list.empty()) list = wide.empty() ? ": none needed" : ": none fitted";
  if (!wide.empty()) list += "; still wider: " + wide;
  return head + list;
}

}  // namespace zembench::report
