#include "report/builds_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <random>

#include "report/measure/build_info.h"
#include "report/measure/machine_state.h"
#include "report/reference_work.h"
#include "report/rounds.h"
#include "report/stats/blocks.h"
#include "report/stats/stats.h"
#include "report/worker/process.h"

namespace zembench::report {
namespace {

struct SeriesWork {
  Benchmark benchmark{};
  int edition = 1;
  // Per build, from the budget and that build's own speed; empty with a
  // fixed count.
  std::vector<int> runs_per_block;
  double run_s = 0;  // the baseline's run, which the reference is timed as long as
  std::vector<Series> builds;          // every build's runs
  std::vector<PairedBlocks> against;   // each build's pairs with the baseline
  std::vector<std::vector<std::size_t>> block_runs;  // per build, per round
  std::vector<double> references;                    // per block, shared by the builds
  std::vector<std::size_t> rounds;                   // per block, its round from 1
};

std::optional<std::vector<double>> block(Worker& w, const SeriesWork& s, int warmup, int runs,
                                         std::string& error, WorkerRounds* rounds = nullptr) {
  return block_of(w, s.benchmark, s.edition, warmup, runs, rounds, error);
}

// One block of every build, in the order drawn, and each build's log ratio
// of its block median to the baseline's.  The reference workload is timed
// once after them on the round's CPU and stands beside every build's block,
// so that an export of the session can be put on one scale with others.
bool blocks_of_round(const BuildsPlan& plan, WorkerRounds& workers, SeriesWork& s, int round,
                     int blocks, std::optional<int> cpu, BusyReadings& readings,
                     std::mt19937_64& random, std::string& error) {
  const std::size_t n = plan.programs.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::shuffle(order.begin(), order.end(), random);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point sent = Clock::now();
  std::vector<double> medians(n, 0.0);
  for (std::size_t b : order) {
    const int runs = plan.runs ? runs_in_block(*plan.runs, blocks, round)
                               : s.runs_per_block[b];
    std::optional<std::vector<double>> times =
        block(workers[b], s, plan.warmup, runs, error, &workers);
    if (!times) return false;
    medians[b] = median(*times);
    if (!(medians[b] > 0)) {
      error = command_name(s.benchmark, s.edition) + ": a block's median time is zero";
      return false;
    }
    s.builds[b].times.insert(s.builds[b].times.end(), times->begin(), times->end());
    s.block_runs[b].push_back(times->size());
  }
  // The reference right after the blocks, on the CPU they kept busy.
  const Clock::time_point bound = Clock::now();
  const std::optional<double> reference =
      time_reference(cpu, s.run_s, std::chrono::duration<double>(bound - sent).count());
  readings.add_bound(std::chrono::duration<double>(Clock::now() - bound).count());
  s.references.push_back(reference.value_or(std::numeric_limits<double>::quiet_NaN()));
  s.rounds.push_back(static_cast<std::size_t>(round) + 1);
  for (std::size_t b = 0; b < n; ++b) {
    if (b != plan.baseline) s.against[b].log_ratios.push_back(std::log(medians[b] / medians[plan.baseline]));
  }
  return true;
}

// Each build's share of a series' time: a session of several builds spends
// on a series what a pair spends (plan.budget_seconds for each of two), shared
// among its builds.  Measured here, the runs per block hardly moved the
// intervals of the pairs' ratios, whose spread comes from block to block,
// while a budget per build made four builds cost 2.2 to 2.5 times a pair.
double build_budget_s(const BuildsPlan& plan) {
  const double builds = static_cast<double>(plan.programs.size());
  return plan.budget_seconds * std::min(1.0, 2.0 / builds);
}

// Whether any build's interval against the baseline in series s is still
// wider than the target.
bool series_wide(const BuildsPlan& plan, const SeriesWork& s) {
  const double half_width = wide_half_width_for(s.benchmark, plan.wide_half_width);
  for (std::size_t b = 0; b < s.against.size(); ++b) {
    if (b != plan.baseline && still_wide(s.against[b].log_ratios, half_width)) return true;
  }
  return false;
}

std::string method_text(const BuildsPlan& plan, int blocks, const std::vector<SeriesWork>& work,
                        const std::vector<int>& added) {
  std::string text = "alternated: every build's block of a series in random order, all builds "
                     "on one free CPU per round; " +
                     std::to_string(blocks) + (blocks == 1 ? " round" : " rounds") +
                     " of fresh processes, a block of each build per series in each; ";
  if (plan.runs) return text + std::to_string(*plan.runs) + " runs per series and build";
  std::vector<int> sizes;
  for (const SeriesWork& s : work)
    sizes.insert(sizes.end(), s.runs_per_block.begin(), s.runs_per_block.end());
  text += budgeted_blocks_text(sizes, build_budget_s(plan));
  if (plan.time_budget_seconds <= 0) return text;
  std::vector<AddedRounds> series;
  for (std::size_t i = 0; i < work.size(); ++i) {
    series.push_back({command_name(work[i].benchmark, work[i].edition), added[i],
                      series_wide(plan, work[i])});
  }
  return text + "; " +
         added_rounds_text(plan.wide_half_width,
                           wide_half_width_for(Benchmark::kTextOutput, plan.wide_half_width),
                           plan.time_budget_seconds, series);
}

}  // namespace

double builds_time_budget(std::size_t builds) {
  const double more = static_cast<double>(builds > 1 ? builds - 1 : 1);
  return std::clamp(kDefaultTimeBudget * more / 1.5, kDefaultTimeBudget, 2 * kDefaultTimeBudget);
}

std::optional<BuildsComparison> run_builds(const BuildsPlan& plan, Progress& progress,
                                           std::string& error) {
  RoundTimes times;  // from the time budget's start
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
    s.block_runs.resize(n);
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
  times.series_s.assign(work.size(), 0.0);
  times.series_rounds.assign(work.size(), 0);
  times.added.assign(work.size(), 0);
  auto cpu_of = [&](int round) -> std::optional<int> {
    if (cpus.empty() || round < 0) return std::nullopt;
    return cpus[static_cast<std::size_t>(round) % cpus.size()];
  };
  // A round's workers are started while the round before measures, on the
  // CPU they will measure on where two rounds in a row use different ones
  // (and otherwise beside it, moved there when their round begins); in an
  // order drawn at random: the first process of a round may find the
  // machine otherwise than the last.
  WorkerRounds workers(
      [&](int round) {
        RoundStarts starts;
        starts.order.resize(n);
        std::iota(starts.order.begin(), starts.order.end(), std::size_t{0});
        std::shuffle(starts.order.begin(), starts.order.end(), random);
        starts.workers.resize(n);
        for (std::size_t b : starts.order) {
          WorkerLaunch& launch = starts.workers[b].launch;
          launch.stop = plan.stop;
          launch.said = plan.said;
          launch.dir = plan.dir;
          launch.program = names.at(b);
          launch.cpu = cpu_of(round);
          launch.environment_padding = environment_padding(random);
          starts.workers[b].name =
              b == 0 ? std::string("this build's worker") : "the build '" + plan.labels[b] + "'";
        }
        return starts;
      },
      rounds_ahead(cpus, 1, allowed_cpus().size()));
  workers.tell_loading_to(&start.readings);
  // Rounds may follow the fixed ones where the time budget adds them.
  const bool adding = !plan.runs && plan.time_budget_seconds > 0;
  // One round: a fresh worker of each build, and a block of every build for
  // each of the series given, in random order.
  auto run_round = [&](int round, std::vector<std::size_t> series) -> bool {
    if (plan.stop != nullptr && *plan.stop != 0) {
      error = "interrupted";
      return false;
    }
    const std::optional<int> cpu = cpu_of(round);
    if (cpu && std::find(used.begin(), used.end(), *cpu) == used.end()) used.push_back(*cpu);
    const bool next = round + 1 < blocks || (adding && round + 1 < kMostRounds);
    if (!times.timed_workers([&] {
          if (!workers.begin(round, error)) return false;
          if (next) workers.want(round + 1);
          return true;
        }))
      return false;
    // The CPUs of this program's processes until the next round: the one
    // measuring and, ahead, the next round's and the last one's, ending.
    std::vector<int> ours;
    for (int r : {round - 1, round, round + 1}) {
      const std::optional<int> c = cpu_of(r);
      if (c && (r == round || workers.ahead())) ours.push_back(*c);
    }
    workers.also_meanwhile([&start, ours] { start.readings.mark(ours); });
    if (round == 0) {
      for (std::size_t b = 0; b < n; ++b) contexts[b] = workers[b].context();
      // Each series and build gets the runs per block that fit its share of
      // the budget at that build's own speed, from the median of a few runs
      // after the warm-up: a slow build then takes no runs from the fast
      // ones.  The pairs' ratios are of block medians, which do not depend
      // on how many runs a block holds.  The baseline's run sets how long
      // the reference is timed, with a fixed count too.
      for (SeriesWork& s : work) {
        for (std::size_t b = 0; b < n; ++b) {
          std::optional<std::vector<double>> probe =
              block(workers[b], s, plan.warmup, kCalibrationRuns, error);
          if (!probe) return false;
          const double run_s = median(std::move(*probe));
          if (b == plan.baseline) s.run_s = run_s;
          if (!plan.runs)
            s.runs_per_block.push_back(runs_per_block_for(run_s, build_budget_s(plan), blocks));
        }
      }
    }
    const bool measured =
        round_in_random_order(series, random, plan.stop, error, [&](std::size_t i) {
          SeriesWork& s = work[i];
          if (!times.timed_block(i, [&] {
                return blocks_of_round(plan, workers, s, round, blocks, cpu, start.readings,
                                       random, error);
              }))
            return false;
          progress.update(s.benchmark, s.edition, std::min(++done, total), total);
          return true;
        });
    if (!measured) return false;
    if (!times.timed_workers([&] { return workers.end(error); })) return false;
    ++times.rounds_run;
    return true;
  };
  for (int round = 0; round < blocks; ++round) {
    if (!run_round(round, order)) return std::nullopt;
  }
  // Rounds added for the series in which any build's interval is still
  // wide, while the session's time budget allows another.
  if (!plan.runs && plan.time_budget_seconds > 0) {
    const std::optional<int> added = add_rounds_within_budget(
        plan.time_budget_seconds, blocks, kMostRounds, times,
        [&](std::size_t i) { return series_wide(plan, work[i]); },
        [&](int round, const std::vector<std::size_t>& series) { return run_round(round, series); });
    if (!added) return std::nullopt;
  }
  if (!workers.finish(error)) return std::nullopt;
  progress.finish();

  end_rounds(start);
  const Context here = current_context(plan.warmup, plan.dir);
  std::vector<Report> reports(n);
  for (std::size_t b = 0; b < n; ++b)
    reports[b].context = session_context(contexts[b], here, plan.warmup, state);
  // The method line first: it reads the pairs before they move.
  std::string method = method_text(plan, blocks, work, times.added);
  std::vector<std::vector<PairedBlocks>> pairs(n);
  for (SeriesWork& s : work) {
    for (std::size_t b = 0; b < n; ++b) {
      s.builds[b].summary = summarize(s.builds[b].times);
      // A build's k-th block of a series is of the same round in every
      // build.
      s.builds[b].blocks = blocks_of(s.builds[b].times, s.block_runs[b], s.rounds);
      for (std::size_t k = 0; k < s.references.size() && k < s.builds[b].blocks.size(); ++k)
        s.builds[b].blocks[k].reference = s.references[k];
      reports[b].series.push_back(std::move(s.builds[b]));
      pairs[b].push_back(std::move(s.against[b]));
    }
  }
  return compare_builds(plan.labels, std::move(reports), plan.baseline, pairs,
                        std::move(method), plan.threshold);
}

}  // namespace zembench::report
