#include "report/against.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <random>

#include "report/measure/build_info.h"
#include "report/measure/machine_state.h"
#include "report/output/svg/chart_parts.h"
#include "report/rounds.h"
#include "report/stats/blocks.h"
#include "report/stats/stats.h"
#include "report/worker/process.h"

namespace zembench::report {
namespace {

struct SeriesWork {
  Benchmark benchmark{};
  int edition = 1;
  int runs_per_block = 0;  // from the budget; 0 with a fixed count
  Series older, newer;
  PairedBlocks pairs;
  int added = 0;  // rounds added because its interval was wide
};

double median_of(std::vector<double> v) { return median(std::move(v)); }

// Both workers of a round.
struct RoundWorkers {
  Worker& newer;
  Worker& older;
  WorkerRounds& rounds;  // whose work is done while a block runs
};

// How messages name each build.
std::string build_name(const AgainstPlan& plan, bool newer) {
  if (newer) return "this build's worker";
  return "the other build '" + (plan.other_label.empty() ? plan.other_program : plan.other_label) +
         "'";
}

// How both workers of a round start (newer in slot 0, older in slot 1), in
// an order drawn at random: the first process of a pair may find the
// machine otherwise than the second.
RoundStarts round_starts(const AgainstPlan& plan, std::optional<int> new_cpu,
                         std::optional<int> old_cpu, std::mt19937_64& random) {
  WorkerStart fresh, other;
  fresh.launch.stop = other.launch.stop = plan.stop;
  fresh.launch.said = other.launch.said = plan.said;
  fresh.launch.dir = other.launch.dir = plan.dir;
  if (!plan.old_dir.empty()) other.launch.dir = plan.old_dir;
  fresh.launch.program = plan.self_program;
  other.launch.program = plan.other_program;
  fresh.launch.cpu = new_cpu;
  other.launch.cpu = old_cpu;
  fresh.launch.environment_padding = environment_padding(random);
  other.launch.environment_padding = environment_padding(random);
  fresh.name = build_name(plan, true);
  other.name = build_name(plan, false);
  RoundStarts starts;
  starts.workers.push_back(std::move(fresh));
  starts.workers.push_back(std::move(other));
  starts.order = std::bernoulli_distribution(0.5)(random) ? std::vector<std::size_t>{0, 1}
                                                          : std::vector<std::size_t>{1, 0};
  return starts;
}

std::optional<std::vector<double>> block(Worker& w, const SeriesWork& s, int warmup, int runs,
                                         WorkerRounds& rounds, std::string& error) {
  return block_of(w, s.benchmark, s.edition, warmup, runs, &rounds, error);
}

// The two builds share the run directory when they alternate: a test file
// left in it after one build's block is that build's, and is named so,
// before the other build's run could take it for another process's.
bool left_nothing(const AgainstPlan& plan, const SeriesWork& s, bool newer, std::string& error) {
  const std::vector<std::string> left = test_files_in(plan.dir);
  if (left.empty()) return true;
  error = build_name(plan, newer) + " left the file '" + left.front() + "' in the run directory '" +
          plan.dir + "' after its block of " + command_name(s.benchmark, s.edition) +
          ": a worker removes its test file after every run";
  return false;
}

// One block of each build, one after the other in the order drawn: the log
// of the ratio of their medians.
bool alternated_block(const AgainstPlan& plan, RoundWorkers& w, SeriesWork& s, int runs,
                      bool new_first, std::string& error) {
  std::optional<std::vector<double>> first, second;
  Worker& a = new_first ? w.newer : w.older;
  Worker& b = new_first ? w.older : w.newer;
  if (!(first = block(a, s, plan.warmup, runs, w.rounds, error))) return false;
  if (!left_nothing(plan, s, new_first, error)) return false;
  if (!(second = block(b, s, plan.warmup, runs, w.rounds, error))) return false;
  if (!left_nothing(plan, s, !new_first, error)) return false;
  const std::vector<double>& n = new_first ? *first : *second;
  const std::vector<double>& o = new_first ? *second : *first;
  const double mn = median_of(n), mo = median_of(o);
  if (!(mn > 0) || !(mo > 0)) {
    error = command_name(s.benchmark, s.edition) + ": a block's median time is zero";
    return false;
  }
  s.pairs.log_ratios.push_back(std::log(mn / mo));
  s.newer.times.insert(s.newer.times.end(), n.begin(), n.end());
  s.older.times.insert(s.older.times.end(), o.begin(), o.end());
  return true;
}

// Both builds at once, run by run: the median of the paired runs' log
// ratios.
// The build asked first starts its run a moment earlier; which one that is
// alternates from run to run.
bool duet_block(const AgainstPlan& plan, RoundWorkers& w, SeriesWork& s, int runs, bool new_first,
                std::string& error) {
  auto both = [&](int warmup,
                  int runs) -> std::optional<std::pair<std::vector<double>, std::vector<double>>> {
    Worker& first = new_first ? w.newer : w.older;
    Worker& second = new_first ? w.older : w.newer;
    new_first = !new_first;
    if (!first.send_run(s.benchmark, s.edition, warmup, runs, error)) return std::nullopt;
    if (!second.send_run(s.benchmark, s.edition, warmup, runs, error)) return std::nullopt;
    std::string later;
    const bool done = w.rounds.meanwhile(later);
    std::optional<std::vector<double>> n = w.newer.collect(error);
    if (!n) return std::nullopt;
    std::optional<std::vector<double>> o = w.older.collect(error);
    if (!o) return std::nullopt;
    if (!done) {
      error = later;
      return std::nullopt;
    }
    return std::make_pair(std::move(*n), std::move(*o));
  };
  if (plan.warmup > 0 && !both(plan.warmup, 0)) return false;
  std::vector<double> logs;
  for (int r = 0; r < runs; ++r) {
    auto pair = both(0, 1);
    if (!pair) return false;
    const double n = pair->first.front(), o = pair->second.front();
    if (!(n > 0) || !(o > 0)) {
      error = command_name(s.benchmark, s.edition) + ": a run's time is zero";
      return false;
    }
    logs.push_back(std::log(n / o));
    s.newer.times.push_back(n);
    s.older.times.push_back(o);
  }
  s.pairs.log_ratios.push_back(median_of(std::move(logs)));
  return true;
}

// What was run, for the method line: the blocks and the runs in them, and
// why there are fewer blocks than asked for when that is so.
std::string runs_text(const AgainstPlan& plan, int blocks, const std::vector<SeriesWork>& work) {
  if (plan.runs) {
    const int least = *plan.runs / blocks;
    const int most = least + (*plan.runs % blocks != 0 ? 1 : 0);
    std::string text = std::to_string(*plan.runs) + (*plan.runs == 1 ? " run" : " runs") +
                       " per series and build, " +
                       (least == most ? std::to_string(least)
                                      : std::to_string(least) + " or " + std::to_string(most)) +
                       " a block";
    if (blocks < plan.blocks) {
      text += " (" + std::to_string(plan.blocks) + " blocks asked for, but a block needs a run)";
    }
    return text;
  }
  std::vector<int> sizes;
  for (const SeriesWork& s : work) sizes.push_back(s.runs_per_block);
  return budgeted_blocks_text(sizes, plan.budget_seconds);
}

// The rounds added where an interval was wide, for the method line.
std::string added_text(const AgainstPlan& plan, const std::vector<SeriesWork>& work) {
  std::vector<AddedRounds> series;
  for (const SeriesWork& s : work) {
    series.push_back({command_name(s.benchmark, s.edition), s.added,
                      still_wide(s.pairs.log_ratios,
                                 wide_half_width_for(s.benchmark, plan.wide_half_width))});
  }
  return added_rounds_text(plan.wide_half_width,
                           wide_half_width_for(Benchmark::kTextOutput, plan.wide_half_width),
                           plan.time_budget_seconds, series);
}

// The comparison of a session's two reports from the pairs of blocks of
// every series, with the method line.
Comparison comparison_of(const AgainstPlan& plan, int blocks, Report older, Report newer,
                         std::vector<SeriesWork>& work) {
  // The method line first: it reads the pairs before they move.
  std::string method = plan.duet
                           ? "duet: both builds at once, each on its own CPU, runs paired"
                           : "alternated: the two builds' blocks adjacent, in random order, both "
                             "on one free CPU per round";
  method += "; " + std::to_string(blocks) + (blocks == 1 ? " pair" : " pairs") +
            " of blocks per series, fresh processes each; " + runs_text(plan, blocks, work);
  if (plan.time_budget_seconds > 0 && !plan.runs) method += "; " + added_text(plan, work);
  std::vector<PairedBlocks> pairs;
  for (SeriesWork& s : work) {
    s.older.summary = summarize(s.older.times);
    s.newer.summary = summarize(s.newer.times);
    older.series.push_back(std::move(s.older));
    newer.series.push_back(std::move(s.newer));
    pairs.push_back(std::move(s.pairs));
  }
  return compare_pairs(std::move(older), std::move(newer), pairs, std::move(method),
                       plan.threshold);
}

}  // namespace

double wide_half_width_for(Benchmark b, double half_width) {
  const bool system_calls = b == Benchmark::kTextOutput || b == Benchmark::kFileWriting;
  return system_calls ? half_width * (kSystemCallsHalfWidth / kWideHalfWidth) : half_width;
}

int runs_in_block(int runs, int blocks, int round) {
  const auto total = static_cast<long long>(runs);
  return static_cast<int>(total * (round + 1) / blocks - total * round / blocks);
}

std::vector<std::string> test_files_in(const std::string& dir) {
  std::vector<std::string> out;
  DIR* entries = opendir(dir.c_str());
  if (entries == nullptr) return out;
  while (const dirent* e = readdir(entries)) {
    for (const char* name : {kEdition1TestFile, kEdition2TestFile}) {
      if (strcasecmp(e->d_name, name) == 0) out.push_back(e->d_name);
    }
  }
  closedir(entries);
  return out;
}

std::optional<Comparison> run_against(const AgainstPlan& given, Progress& progress,
                                      std::string& error) {
  RoundTimes times;  // from the time budget's start
  SameLengthNames names;
  if (!names.make({given.self_program, given.other_program}, error)) return std::nullopt;
  AgainstPlan plan = given;
  plan.other_label = given.other_program;
  plan.self_program = names.at(0);
  plan.other_program = names.at(1);
  std::vector<SeriesWork> work;
  for (const auto& [b, edition] : chosen_series(plan.benchmarks, plan.edition1, plan.edition2)) {
    SeriesWork s;
    s.benchmark = s.older.benchmark = s.newer.benchmark = s.pairs.benchmark = b;
    s.edition = s.older.edition = s.newer.edition = s.pairs.edition = edition;
    work.push_back(std::move(s));
  }
  // Fewer runs than blocks make as many blocks as runs, which the method
  // line says.
  const int blocks = round_count(plan.runs, plan.blocks);

  const std::size_t cpus_needed = plan.duet ? 2 : 1;
  const std::vector<int> allowed = allowed_cpus();
  if (plan.duet && allowed.size() < cpus_needed) {
    // Two builds sharing one CPU would take turns on it, and each run's
    // time would hold part of the other's.
    error = "'--duet' runs the two builds at the same time on two CPUs, but this process may run " +
            (allowed.empty() ? std::string("on no CPU it can name")
                             : "only on CPU " + cpu_list_text(allowed)) +
            ": allow it two CPUs (as with taskset) or leave '--duet' out";
    return std::nullopt;
  }
  RoundsStart start = start_rounds(cpus_needed);
  MachineState& state = start.state;
  std::mt19937_64& random = start.random;
  const std::vector<int>& cpus = start.cpus;
  std::vector<int>& used = start.used;

  Context new_context, old_context;
  const std::size_t total = work.size() * static_cast<std::size_t>(blocks);
  std::size_t done = 0;
  std::vector<std::size_t> order(work.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::bernoulli_distribution coin(0.5);
  // One round: a fresh worker of each build, and a block of each build for
  // each of the series given, in random order.
  times.series_s.assign(work.size(), 0.0);
  times.series_rounds.assign(work.size(), 0);
  times.added.assign(work.size(), 0);
  // The CPUs of a round's workers: one for both, or with --duet one each.
  auto round_cpus = [&](int round) -> std::vector<int> {
    if (cpus.size() < cpus_needed || round < 0) return {};
    const std::size_t k = static_cast<std::size_t>(round) * cpus_needed;
    std::vector<int> out{cpus[k % cpus.size()]};
    if (plan.duet) out.push_back(cpus[(k + 1) % cpus.size()]);
    return out;
  };
  // A round's workers are started while the round before measures, on
  // the CPUs they will measure on where two rounds in a row use different
  // ones, and otherwise beside them, moved there when their round begins.
  WorkerRounds workers(
      [&](int round) {
        const std::vector<int> c = round_cpus(round);
        std::optional<int> new_cpu, old_cpu;
        if (!c.empty()) new_cpu = old_cpu = c.front();
        if (plan.duet && c.size() == 2) {
          old_cpu = c[1];
          if (coin(random)) std::swap(new_cpu, old_cpu);
        }
        return round_starts(plan, new_cpu, old_cpu, random);
      },
      rounds_ahead(cpus, cpus_needed, allowed.size()));
  workers.tell_loading_to(&start.readings);
  // Rounds may follow the fixed ones where the time budget adds them.
  const bool adding = !plan.runs && plan.time_budget_seconds > 0;
  auto run_round = [&](int round, std::vector<std::size_t> series) -> bool {
    if (plan.stop != nullptr && *plan.stop != 0) {
      error = "interrupted";
      return false;
    }
    for (int c : round_cpus(round)) {
      if (std::find(used.begin(), used.end(), c) == used.end()) used.push_back(c);
    }
    const bool next = round + 1 < blocks || (adding && round + 1 < kMostRounds);
    if (!times.timed_workers([&] {
          if (!workers.begin(round, error)) return false;
          if (next) workers.want(round + 1);
          return true;
        }))
      return false;
    // The CPUs of this program's processes until the next round: those
    // measuring and, ahead, the next round's and the last one's, ending.
    std::vector<int> ours = round_cpus(round);
    if (workers.ahead()) {
      for (int r : {round - 1, round + 1}) {
        const std::vector<int> c = round_cpus(r);
        ours.insert(ours.end(), c.begin(), c.end());
      }
    }
    workers.also_meanwhile([&start, ours] { start.readings.mark(ours); });
    RoundWorkers w{workers[0], workers[1], workers};
    if (round == 0) {
      new_context = w.newer.context();
      old_context = w.older.context();
      // Without a fixed count the slower build sets the runs per block.
      for (SeriesWork& s : work) {
        if (plan.runs) continue;
        const std::optional<int> runs =
            calibrated_runs_per_block({&w.newer, &w.older}, s.benchmark, s.edition, plan.warmup,
                                      plan.budget_seconds, blocks, error);
        if (!runs) return false;
        s.runs_per_block = *runs;
      }
    }
    const bool measured =
        round_in_random_order(series, random, plan.stop, error, [&](std::size_t i) {
          SeriesWork& s = work[i];
          const int runs = plan.runs ? runs_in_block(*plan.runs, blocks, round) : s.runs_per_block;
          if (!times.timed_block(i, [&] {
                return plan.duet ? duet_block(plan, w, s, runs, coin(random), error)
                                 : alternated_block(plan, w, s, runs, coin(random), error);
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
  // Rounds added for the series whose interval is still wide, while the
  // session's time budget allows another.
  if (!plan.runs && plan.time_budget_seconds > 0) {
    const std::optional<int> added = add_rounds_within_budget(
        plan.time_budget_seconds, blocks, kMostRounds, times,
        [&](std::size_t i) {
          return still_wide(work[i].pairs.log_ratios,
                            wide_half_width_for(work[i].benchmark, plan.wide_half_width));
        },
        [&](int round, const std::vector<std::size_t>& series) { return run_round(round, series); });
    if (!added) return std::nullopt;
    for (std::size_t i = 0; i < work.size(); ++i) work[i].added = times.added[i];
  }
  if (!workers.finish(error)) return std::nullopt;
  progress.finish();

  end_rounds(start);
  const Context here = current_context(plan.warmup, plan.dir);
  Report older, newer;
  older.context = session_context(old_context, here, plan.warmup, state);
  newer.context = session_context(new_context, here, plan.warmup, state);
  return comparison_of(plan, blocks, std::move(older), std::move(newer), work);
}

}  // namespace zembench::report
