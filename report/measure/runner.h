#pragma once
// The order of the runs: warm-up runs, then the measured ones, per
// benchmark; each edition's series one after the other or alternating.
// Without a fixed count, each series gets as many runs as fit in a time
// budget, judged from the median of its first few runs (the last warm-up
// runs, and measured ones where there are fewer warm-ups), so that one
// slow run, such as a cold first one, does not decide the count.
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/measure/sessions.h"
#include "report/model/results.h"

namespace zembench::report {

struct RunPlan {
  std::vector<Benchmark> benchmarks;
  std::optional<int> runs;  // fixed count per series
  int warmup = 1;
  bool interleave = false;
  double budget_seconds = 0.3;
  int min_runs = 5;
  int max_runs = 1000;
  // Set (by a signal handler) to stop before the next run.
  const volatile std::sig_atomic_t* stop = nullptr;
};

// The runs whose median sets the count of a series without a fixed count.
inline constexpr int kCalibrationRuns = 5;

// The run count for a series whose runs take about this long.
int runs_for_budget(const RunPlan& plan, double seconds_per_run);

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void update(Benchmark b, int edition, std::size_t done, std::size_t total) = 0;
  virtual void finish() = 0;
};

class NoProgress final : public Progress {
 public:
  void update(Benchmark, int, std::size_t, std::size_t) override {}
  void finish() override {}
};

// Runs the plan on the sessions (one per edition, in the order given).
// The first run with a wrong result stops everything: the answer is then
// empty and error names the run and its problems.  So does the stop flag,
// with error "interrupted".
std::optional<std::vector<Series>> run_plan(const RunPlan& plan,
                                            const std::vector<Session*>& sessions,
                                            Progress& progress, std::string& error);

}  // namespace zembench::report
