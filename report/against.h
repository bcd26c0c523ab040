#pragma once
// One session that measures two builds: this one ("new") and another
// ("old"), each in worker processes, the two builds' runs close together
// in time so that the machine's drift falls on both alike.
//
// Alternated: per round a fresh worker of each build, both pinned to the
// same free CPU (a different one from round to round), each with a random
// environment size; for every series, in a random order, a block of runs
// of one build directly followed by a block of the other, which goes first
// drawn at random.  A pair of blocks gives one ratio of the block medians.
//
// Duet: per round a fresh worker of each build, each pinned to its own
// free CPU (which build gets which drawn at random); for every series both
// run at the same time, run by run in lockstep, so that interference hits
// both; a block gives the median of its paired runs' ratios.
//
// Either way the interval is computed over the rounds, whose blocks are
// independent, never over single runs.
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "report/measure/runner.h"
#include "report/rounds.h"
#include "report/stats/comparison.h"
#include "report/worker/process.h"

namespace zembench::report {

inline constexpr int kDefaultBlocks = 40;
// The time a session may take in all when the rounds are not fixed: after
// the blocks asked for, rounds are added for the series whose interval is
// still wider than kWideHalfWidth, while another round fits.
inline constexpr double kDefaultTimeBudget = 15;
inline constexpr double kWideHalfWidth = 0.01;  // half the interval over the ratio
// X and F spend their time in system calls (a write request per byte, file
// writes), whose time moves with everything else the machine does: their
// pairs spread about twice as wide as the other kernels' here, and a 1 %
// interval for them would take the budget the others need.
inline constexpr double kSystemCallsHalfWidth = 0.03;

// The half-width beyond which a series of benchmark b gets added rounds.
double wide_half_width_for(Benchmark b, double half_width = kWideHalfWidth);
inline constexpr int kMostRounds = 10000;

struct AgainstPlan {
  std::string self_program;   // this build's program
  std::string other_program;  // the other build's
  std::string other_label;    // how messages name it; the program when empty
  std::string dir;            // the run directory, which exists
  std::string old_dir;        // the other build's, when not the same
  std::vector<Benchmark> benchmarks;
  bool edition1 = true, edition2 = true;
  std::optional<int> runs;  // measured runs per series and build, over all blocks
  int warmup = 1;           // per block
  int blocks = kDefaultBlocks;
  bool duet = false;
  double threshold = kDefaultThreshold;  // the smallest difference with a verdict, a share of 1
  // The measured time per series and build when runs is not given.
  double budget_seconds = 0.25;
  // The whole session's time, within which rounds are added for wide
  // intervals; 0 adds none, and nor does a fixed count of runs.
  double time_budget_seconds = 0;
  double wide_half_width = kWideHalfWidth;  // three times as wide for X and F
  const volatile std::sig_atomic_t* stop = nullptr;
  // Collects what the workers wrote to their standard error.
  WorkerSayings* said = nullptr;
};

// The measured runs of block `round` of `blocks` when a series and build
// get `runs` in all: split as evenly as it goes, so that the blocks add up
// to exactly `runs` and differ by at most one run.  Needs runs >= blocks.
int runs_in_block(int runs, int blocks, int round);

// The files in a directory named like the editions' test files (in any
// case, as their DOS matches names), as spelt on the disk.
std::vector<std::string> test_files_in(const std::string& dir);

// Runs the plan; on an error (a wrong result, a worker that failed, the
// stop flag) the answer is empty and error says why.  The comparison's
// contexts are the workers' own; method describes the pairing and CPUs.
std::optional<Comparison> run_against(const AgainstPlan& plan, Progress& progress,
                                      std::string& error);

}  // namespace zembench::report
