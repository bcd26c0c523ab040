#pragma once
// One session that measures several builds, this one and those named by
// '--against' given more than once, so that all of them share the
// machine's drift.  Per round a fresh worker of each build, started in a
// random order and all pinned to the same free CPU (a different one from
// round to round), each with a random environment size; for every series,
// in a random order, one block of runs in every build, the builds in a
// random order of their own.  Each build's block against the baseline's of
// the same round and series gives one ratio of the block medians.
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/against.h"
#include "report/measure/runner.h"
#include "report/stats/builds.h"

namespace zembench::report {

inline constexpr std::size_t kMostBuilds = 10;

struct BuildsPlan {
  std::vector<std::string> programs;  // this build's program first
  std::vector<std::string> labels;    // how the output names each
  std::size_t baseline = 0;           // the build the others are divided by
  std::string dir;                    // the run directory, which exists
  std::vector<Benchmark> benchmarks;
  bool edition1 = true, edition2 = true;
  std::optional<int> runs;  // measured runs per series and build, over all blocks
  int warmup = 1;           // per block
  int blocks = kDefaultBlocks;
  double threshold = kDefaultThreshold;
  // Per series and build of a pair when runs is not given; more builds
  // share twice this among them.
  double budget_seconds = 0.25;
  // The whole session's time, within which rounds are added for the series
  // in which any build's interval is wide; 0 adds none, and nor does a
  // fixed count of runs.
  double time_budget_seconds = 0;
  double wide_half_width = kWideHalfWidth;  // three times as wide for X and F
  const volatile std::sig_atomic_t* stop = nullptr;
  // Where what the workers write to their standard error is kept.
  WorkerSayings* said = nullptr;
};

// The default time budget of a session of builds: a pair's for two, and
// for more builds a share of it per build beyond the first that lets four
// builds take at most twice a pair's time.
double builds_time_budget(std::size_t builds);

// Runs the plan; on an error (a wrong result, a worker that failed, the
// stop flag) the answer is empty and error says why.
std::optional<BuildsComparison> run_builds(const BuildsPlan& plan, Progress& progress,
                                           std::string& error);

}  // namespace zembench::report
