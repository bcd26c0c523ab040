#pragma once
// A plain session: this build's series measured in blocks spread over
// fresh worker processes of this same program, as '--against' measures two
// builds.  Per round a fresh worker, pinned to a free CPU (another one from
// round to round) and given a random environment size, so that each round
// is a new draw of the memory layout; in it, for every kernel in a random
// order, a block of each edition, the two directly after each other in a
// random order.  A series' figures are then over its processes, and the
// edition ratio of a kernel over its pairs of blocks, which met the same
// process and the same moment.
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/measure/machine_state.h"
#include "report/measure/runner.h"
#include "report/model/results.h"

namespace zembench::report {

// Processes per plain session unless '--blocks' says otherwise.
inline constexpr int kDefaultPlainBlocks = 40;

struct PlainPlan {
  std::string program;  // this program's own file
  std::string dir;      // the run directory, which exists
  std::vector<Benchmark> benchmarks;
  bool edition1 = true, edition2 = true;
  // Measured runs per series over all its blocks, shared out as evenly as
  // they go; fewer runs than blocks make as many blocks as runs.
  std::optional<int> runs;
  int warmup = 1;  // per block
  int blocks = kDefaultPlainBlocks;
  // Without runs: the measured time per series, and the most runs it gets.
  double budget_seconds = 0.45;
  int most_runs = 1800;
  const volatile std::sig_atomic_t* stop = nullptr;
  // Called once the session has sampled the CPUs (which chooses the ones
  // to measure on), with the machine's state, before any run: the header
  // is written then.  False ends the session before it measures.
  std::function<bool(const MachineState&)> sampled;
};

// Runs the plan.  The series hold their times and blocks and are
// summarised; state gets the machine's state at the start, the CPUs
// measured on and the busy share of other work over the last rounds.  The
// first worker loads while the CPUs are sampled, on the CPU this process
// runs on, and its time is taken out of the sample's busy shares.  On an error (a wrong
// result, a worker that failed, the stop flag) the answer is empty and
// error says why.
std::optional<std::vector<Series>> run_plain_session(const PlainPlan& plan, Progress& progress,
                                                     MachineState& state, std::string& error);

}  // namespace zembench::report
