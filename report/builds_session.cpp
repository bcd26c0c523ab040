#include "report/builds_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>

#include "report/measure/build_info.h"
#include "report/measure/machine_state.h"
#include "report/rounds.h"
#include "report/stats/stats.h"
#include "report/worker/process.h"

namespace zembench::report {
namespace {

struct SeriesWork {
  Benchmark benchmark{};
  int edition = 1;
  int runs_per_block = 0;  // from the budget; 0 with a fixed count
  std::vector<Series> builds;          // every build's runs
  std::vector<PairedBlocks> against;   // each build's pairs with the baseline
};

std::optional<std::vector<double>> block(Worker& w, const SeriesWork& s, int warmup, int runs,
                                         std::string& error) {
  if (!w.send_run(s.benchmark, s.edition, warmup, runs, error)) return std::nullopt;
  return w.collect(error);
}

// One block of every build, in the order drawn, and each build's log ratio
// of its block median to the baseline's.
bool blocks_of_round(const BuildsPlan& plan, std::vector<Worker>& workers, SeriesWork& s, int runs,
                     std::mt19937_64& random, std::string& error) {
  std::vector<std::size_t> order(workers.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::shuffle(order.begin(), order.end(), random);
  std::vector<double> medians(workers.size(), 0.0);
  for (std::size_t b : order) {
    std::optional<std::vector<double>> times = block(workers[b], s, plan.warmup, runs, error);
    if (!times) return false;
    medians[b] = median(*times);
    if (!(medians[b] > 0)) {
      error = command_name(s.benchmark, s.edition) + ": a block's median time is zero";
      return false;
    }
    s.builds[b].times.insert(s.builds[b].times.end(), times->begin(), times->end());
  }
  for (std::size_t b = 0; b < workers.size(); ++b) {
    if (b != plan.baseline) s.against[b].log_ratios.push_back(std::log(medians[b] / medians[plan.baseline]));
  }
  return true;
}

std::string method_text(const BuildsPlan& plan, int blocks, const std::vector<SeriesWork>& work) {
  std::string text = "alternated: every build's block of a series in random order, all builds "
                     "on one free CPU per round; " +
                     std::to_string(blocks) + (blocks == 1 ? " round" : " rounds") +
                     " of fresh processes, a block of each build per series in each; ";
  if (plan.runs) return text + std::to_string(*plan.runs) + " runs per series and build";
  std::vector<int> sizes;
  for (const SeriesWork& s : work) sizes.push_back(s.runs_per_block);
  return text + budgeted_blocks_text(sizes, plan.budget_seconds);
}

}  // namespace

std::optional<BuildsComparison> run_builds(const BuildsPlan& plan, Progress& progress,
                                           std::string& error) {
  const std::size_t n = plan.programs.size();
  if (n < 2 || n > kMostBuilds || plan.labels.size() != n || plan.baseline >= n) {
    error = "a session of builds needs two to " + std::to_string(kMostBuilds) +
            " builds and a baseline among them";
    return std::nullopt;
  }
  SameLengthNames names;
  if (!names.make(plan.programs, error)) return std::nullopt;
  std::vector<SeriesWork> work;
  for (const auto& [b, edition] : chosen_series(plan.benchmarks, plan.edition1, plan.edition2)) {
    SeriesWork s;
    s.benchmark = b;
    s.edition = edition;
    s.builds.resize(n);
    s.against.resize(n);
    for (Series& one : s.builds) one.benchmark = b, one.edition = edition;
    for (PairedBlocks& p : s.against) p.benchmark = b, p.edition = edition;
    work.push_back(std::move(s));
  }
  const int blocks = round_count(plan.runs, plan.blocks);

  RoundsStart start = start_rounds(1);
  MachineState& state = start.state;
  std::mt19937_64& random = start.random;
  const std::vector<int>& cpus = start.cpus;
  std::vector<int>& used = start.used;

  std::vector<Context> contexts(n);
  const std::size_t total = work.size() * static_cast<std::size_t>(blocks);
  std::size_t done = 0;
  std::vector<std::size_t> order(work.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (int round = 0; round < blocks; ++round) {
    if (plan.stop != nullptr && *plan.stop != 0) {
      error = "interrupted";
      return std::nullopt;
    }
    std::optional<int> cpu;
    if (!cpus.empty()) {
      cpu = cpus[static_cast<std::size_t>(round) % cpus.size()];
      if (std::find(used.begin(), used.end(), *cpu) == used.end()) used.push_back(*cpu);
    }
    // The workers start in an order drawn at random: the first process of
    // a round may find the machine otherwise than the last.
    std::vector<Worker> workers(n);
    std::vector<std::size_t> starts(n);
    std::iota(starts.begin(), starts.end(), std::size_t{0});
    std::shuffle(starts.begin(), starts.end(), random);
    for (std::size_t b : starts) {
      WorkerLaunch launch;
      launch.stop = plan.stop;
      launch.said = plan.said;
      launch.dir = plan.dir;
      launch.program = names.at(b);
      launch.cpu = cpu;
      launch.environment_padding = environment_padding(random);
      const std::string name = b == 0 ? std::string("this build's worker")
                                      : "the build '" + plan.labels[b] + "'";
      if (!workers[b].start(launch, name, error)) return std::nullopt;
    }
    if (round == 0) {
      for (std::size_t b = 0; b < n; ++b) contexts[b] = workers[b].context();
      // Without a fixed count the slowest build sets the runs per block.
      std::vector<Worker*> all;
      for (Worker& w : workers) all.push_back(&w);
      for (SeriesWork& s : work) {
        if (plan.runs) continue;
        const std::optional<int> runs = calibrated_runs_per_block(
            all, s.benchmark, s.edition, plan.warmup, plan.budget_seconds, blocks, error);
        if (!runs) return std::nullopt;
        s.runs_per_block = *runs;
      }
    }
    const bool measured =
        round_in_random_order(order, random, plan.stop, error, [&](std::size_t i) {
          SeriesWork& s = work[i];
          const int runs = plan.runs ? runs_in_block(*plan.runs, blocks, round) : s.runs_per_block;
          if (!blocks_of_round(plan, workers, s, runs, random, error)) return false;
          progress.update(s.benchmark, s.edition, ++done, total);
          return true;
        });
    if (!measured) return std::nullopt;
    for (Worker& w : workers) {
      if (!w.finish(error)) return std::nullopt;
    }
  }
  progress.finish();

  end_rounds(start);
  const Context here = current_context(plan.warmup, plan.dir);
  std::vector<Report> reports(n);
  for (std::size_t b = 0; b < n; ++b)
    reports[b].context = session_context(contexts[b], here, plan.warmup, state);
  std::vector<std::vector<PairedBlocks>> pairs(n);
  for (SeriesWork& s : work) {
    for (std::size_t b = 0; b < n; ++b) {
      s.builds[b].summary = summarize(s.builds[b].times);
      reports[b].series.push_back(std::move(s.builds[b]));
      pairs[b].push_back(std::move(s.against[b]));
    }
  }
  return compare_builds(plan.labels, std::move(reports), plan.baseline, pairs,
                        method_text(plan, blocks, work), plan.threshold);
}

}  // namespace zembench::report
