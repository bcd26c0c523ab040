#include "report/plain_session.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <numeric>
#include <random>

#include "report/measure/machine_state.h"
#include "report/measure/runner.h"
#include "report/reference_work.h"
#include "report/rounds.h"
#include "report/stats/blocks.h"
#include "report/stats/stats.h"
#include "report/worker/process.h"

namespace zembench::report {
namespace {

struct SeriesWork {
  Series series;
  int runs_per_block = 0;  // from the budget; 0 while unknown
  double run_s = 0;        // how long one run takes, from the first block
  std::vector<std::size_t> block_runs, processes;
  std::vector<double> references;
};

// The runs of block round (from 0) of blocks when runs are shared out: the
// first ones get one more while the rest lasts.
int shared_runs(int runs, int blocks, int round) {
  return runs / blocks + (round < runs % blocks ? 1 : 0);
}

std::optional<std::vector<double>> block(Worker& w, const Series& s, int warmup, int runs,
                                         std::string& error, WorkerRounds* rounds = nullptr) {
  return block_of(w, s.benchmark, s.edition, warmup, runs, rounds, error);
}

}  // namespace

std::optional<std::vector<Series>> run_plain_session(const PlainPlan& plan, Progress& progress,
                                                     MachineState& state, std::string& error) {
  // The series of one kernel stay next to each other, so that its two
  // editions' blocks can be run back to back.
  std::vector<std::vector<SeriesWork>> kernels;
  for (Benchmark b : plan.benchmarks) {
    std::vector<SeriesWork> editions;
    for (int edition : {1, 2}) {
      if ((edition == 1 && !plan.edition1) || (edition == 2 && !plan.edition2)) continue;
      SeriesWork s;
      s.series.benchmark = b;
      s.series.edition = edition;
      editions.push_back(std::move(s));
    }
    kernels.push_back(std::move(editions));
  }
  const int blocks = plan.runs ? std::min(plan.blocks, *plan.runs) : plan.blocks;

  std::random_device seed;
  std::mt19937_64 random(seed());
  std::vector<int> cpus;  // known once the CPUs are sampled
  BusyReadings readings;
  std::vector<int> used;
  std::size_t series_count = 0;
  for (const auto& k : kernels) series_count += k.size();
  const std::size_t total = series_count * static_cast<std::size_t>(blocks);
  std::size_t done = 0;
  std::vector<std::size_t> order(kernels.size());
  std::iota(order.begin(), order.end(), 0);
  std::bernoulli_distribution coin(0.5);
  auto stopped = [&] {
    if (plan.stop == nullptr || *plan.stop == 0) return false;
    error = "interrupted";
    return true;
  };
  auto cpu_of = [&](int round) -> std::optional<int> {
    if (cpus.empty()) return std::nullopt;
    return cpus[static_cast<std::size_t>(round) % cpus.size()];
  };
  // A round's worker is started while the round before measures, on the
  // CPU it will measure on where two CPUs in a row differ, and otherwise
  // beside it, moved there when its round begins.
  WorkerRounds workers(
      [&](int round) {
        WorkerStart w;
        w.launch.program = plan.program;
        w.launch.dir = plan.dir;
        w.launch.stop = plan.stop;
        w.launch.environment_padding = environment_padding(random);
        w.launch.cpu = cpu_of(round);
        w.name = "worker process " + std::to_string(round + 1);
        return RoundStarts{{std::move(w)}, {}};
      },
      Ahead::kInTurn);
  // The first worker loads while the CPUs are sampled, on the CPU this
  // process sleeps on meanwhile; what it ran there is no other work.
  const int here = sched_getcpu();
  if (!workers.launch_early(0, here >= 0 ? std::vector<int>{here} : std::vector<int>{}, error))
    return std::nullopt;
  CpuSample sample;
  state = read_machine_state(&sample);
  const SampleShares shares = shares_less_own(sample, here, workers.early_seconds());
  if (shares.all) state.busy_start = *shares.all;
  cpus = idle_cpus_shuffled(shares.per_cpu, 1, random);
  readings.mark(std::move(sample.after), {});
  workers.set_ahead(rounds_ahead(cpus, 1, allowed_cpus().size()));
  workers.tell_loading_to(&readings);
  if (plan.sampled && !plan.sampled(state)) return std::nullopt;
  for (int round = 0; round < blocks; ++round) {
    if (stopped()) return std::nullopt;
    const std::optional<int> cpu = cpu_of(round);
    if (cpu && std::find(used.begin(), used.end(), *cpu) == used.end()) used.push_back(*cpu);
    if (!workers.begin(round, error)) return std::nullopt;
    const bool next = round + 1 < blocks;
    if (next) workers.want(round + 1);
    // The CPUs of this program's processes until the next round: the one
    // measuring and, ahead, the next worker's and the last one's, ending.
    std::vector<int> ours;
    for (int r : {round - 1, round, round + 1}) {
      const std::optional<int> c = cpu_of(r < 0 ? 0 : r);
      if (c && (r == round || workers.ahead())) ours.push_back(*c);
    }
    workers.also_meanwhile([&readings, ours] { readings.mark(ours); });
    Worker& w = workers[0];
    // Without a fixed count, each series gets the runs per block that fit
    // its share of the budget, judged from the median of a few runs after
    // the warm-up in the first process (one slow run decides nothing).
    if (round == 0 && !plan.runs) {
      const int most = std::max(1, plan.most_runs / blocks);
      for (auto& k : kernels) {
        for (SeriesWork& s : k) {
          std::optional<std::vector<double>> probe =
              block(w, s.series, plan.warmup, kCalibrationRuns, error);
          if (!probe) return std::nullopt;
          const double run_s = median(std::move(*probe));
          s.runs_per_block = runs_per_block_for(run_s, plan.budget_seconds, blocks, most);
          s.run_s = run_s;
        }
      }
    }
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) {
      std::vector<SeriesWork>& k = kernels[i];
      if (k.size() == 2 && coin(random)) std::swap(k[0], k[1]);
      for (SeriesWork& s : k) {
        if (stopped()) return std::nullopt;
        const int runs = plan.runs ? shared_runs(*plan.runs, blocks, round) : s.runs_per_block;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point sent = Clock::now();
        std::optional<std::vector<double>> times =
            block(w, s.series, plan.warmup, runs, error, &workers);
        if (!times) return std::nullopt;
        if (s.run_s == 0) s.run_s = median(*times);
        // The reference right after the block, on the CPU it kept busy.
        const Clock::time_point bound = Clock::now();
        const std::optional<double> reference =
            time_reference(cpu, s.run_s, std::chrono::duration<double>(bound - sent).count());
        readings.add_bound(std::chrono::duration<double>(Clock::now() - bound).count());
        s.references.push_back(reference.value_or(std::numeric_limits<double>::quiet_NaN()));
        s.series.times.insert(s.series.times.end(), times->begin(), times->end());
        s.block_runs.push_back(times->size());
        s.processes.push_back(static_cast<std::size_t>(round) + 1);
        progress.update(s.series.benchmark, s.series.edition, ++done, total);
      }
    }
    if (!workers.end(error)) return std::nullopt;
  }
  if (!workers.finish(error)) return std::nullopt;
  if (std::optional<double> busy = readings.share_now()) state.busy_end = *busy;
  progress.finish();

  std::sort(used.begin(), used.end());
  state.pinned = !used.empty();
  state.cpus = cpu_list_text(used);
  std::vector<Series> out;
  for (auto& k : kernels) {
    std::sort(k.begin(), k.end(), [](const SeriesWork& a, const SeriesWork& b) {
      return a.series.edition < b.series.edition;
    });
    for (SeriesWork& s : k) {
      s.series.summary = summarize(s.series.times);
      s.series.blocks = blocks_of(s.series.times, s.block_runs, s.processes);
      for (std::size_t i = 0; i < s.references.size(); ++i)
        s.series.blocks[i].reference = s.references[i];
      out.push_back(std::move(s.series));
    }
  }
  return out;
}

}  // namespace zembench::report
