#pragma once
// What the sessions of fresh worker processes share, whether they measure
// one build (a plain session) or two (--against): the CPUs that were idle
// a moment ago, the random growth of a worker's environment, and the runs
// per block that a time budget allows.
#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "report/model/benchmarks.h"
#include "report/model/results.h"
#include "report/worker/process.h"

namespace zembench::report {

// The CPUs this process may use that were idle over a short sample, in a
// random order; fewer than needed when too few were idle.  busy_share, when
// given, gets the share of all CPUs' time that was busy over the sample
// (NaN where /proc/stat cannot tell).
std::vector<int> idle_cpus_shuffled(std::size_t needed, std::mt19937_64& random,
                                    double* busy_share = nullptr);

// The bytes by which a worker's environment grows, drawn at random: they
// move its stack, so that no one layout holds for all of a session.
std::size_t environment_padding(std::mt19937_64& random);

inline constexpr int kMostRunsPerBlock = 1000;
inline constexpr int kFewestRunsPerBlock = 1;

// The runs per block that fit budget_s over blocks blocks for runs of about
// run_s each, rounded down so that a series stays within its budget, from
// kFewestRunsPerBlock to most.
int runs_per_block_for(double run_s, double budget_s, int blocks, int most = kMostRunsPerBlock);

// The method line's words for blocks sized from a budget: "12 runs a block"
// or "3 to 815 runs a block", "sized for 0.25 s per series and build".
std::string budgeted_blocks_text(const std::vector<int>& runs_per_block, double budget_s);

// The series a session measures, benchmark by benchmark, each edition
// chosen.
std::vector<std::pair<Benchmark, int>> chosen_series(const std::vector<Benchmark>& benchmarks,
                                                     bool edition1, bool edition2);

// The rounds of a session: a fixed count of runs is split over the blocks
// exactly, and a block needs a run, so fewer runs than blocks make as many
// blocks as runs.
int round_count(const std::optional<int>& runs, int blocks);

// What a session of rounds starts from: the machine's state, its random
// source, the CPUs that were idle (`needed` of them at the most per round),
// and the CPUs its workers were pinned to so far.
struct RoundsStart {
  MachineState state;
  std::mt19937_64 random;
  std::vector<int> cpus;
  std::vector<int> used;
};
RoundsStart start_rounds(std::size_t cpus_needed);

// The machine's state at the end of a session's rounds: the load and the
// busy share now, and the CPUs the workers were pinned to.
void end_rounds(RoundsStart& rounds);

// A worker's context as a session's report holds it: the date and host of
// the session (here), its warm-up, and the machine's state over it.
Context session_context(const Context& worker, const Context& here, int warmup,
                        const MachineState& state);

// The runs per block that fit a series' share of the budget in the slowest
// of the workers, judged from the median of a few runs of each after the
// warm-up (one slow run decides nothing); empty with error set when a
// worker failed.
std::optional<int> calibrated_runs_per_block(const std::vector<Worker*>& workers, Benchmark b,
                                             int edition, int warmup, double budget_s, int blocks,
                                             std::string& error);

// One round's blocks: every series once, in an order drawn afresh; the
// stop flag ends the round before a block, with error "interrupted".
// measure_block measures the series of that index and says whether it did.
bool round_in_random_order(std::vector<std::size_t>& order, std::mt19937_64& random,
                           const volatile std::sig_atomic_t* stop, std::string& error,
                           const std::function<bool(std::size_t series)>& measure_block);

// What a session's rounds took so far: the rounds run, the time spent
// starting and ending their workers, and per series the blocks measured
// and the time they took.  Rounds added within a time budget are judged
// from it.
struct RoundTimes {
  std::chrono::steady_clock::time_point session_start = std::chrono::steady_clock::now();
  int rounds_run = 0;
  double starting_s = 0;
  std::vector<double> series_s;  // per series, over all its blocks
  std::vector<int> series_rounds;  // per series, the rounds that measured it
  std::vector<int> added;          // per series, the rounds added for it
};

// Adds rounds for the series that wide() calls still wide, while the
// session's time budget allows another: a round is judged to take the
// workers' start and end as so far, and each wide series' blocks as long as
// they took on average.  first_round numbers the first added round, and
// run_round measures a round of the series given, updating times.  The
// rounds added, or empty when a round failed.
std::optional<int> add_rounds_within_budget(
    double budget_s, int first_round, int most_rounds, RoundTimes& times,
    const std::function<bool(std::size_t series)>& wide,
    const std::function<bool(int round, const std::vector<std::size_t>& series)>& run_round);

// A series for the method line's words on added rounds.
struct AddedRounds {
  std::string name;        // "T edition 1"
  int added = 0;           // the rounds added for it
  bool still_wide = false;  // its interval still wider than the target
};

// The method line's words on the rounds added where an interval was wide:
// "rounds added where an interval was wider than 1 % (3 % for X and F),
// within 15 s: T edition 1 +31", or that none were needed or none fitted.
std::string added_rounds_text(double half_width, double system_calls_half_width, double budget_s,
                              const std::vector<AddedRounds>& series);

// The programs of a session started by paths of the same length, in a
// private temporary directory: the kernel puts the path a program is
// started by at the top of its stack, and a longer path alone was seen to
// put one build into a slow layout more often than the other (T edition 1:
// 62 against 34 slow blocks of 160).  Each path ends in the program's own
// name, so that what a program says names itself; a shorter name's
// directory is longer by the difference.  Removed again at the end.
class SameLengthNames {
 public:
  SameLengthNames() = default;
  SameLengthNames(const SameLengthNames&) = delete;
  SameLengthNames& operator=(const SameLengthNames&) = delete;
  ~SameLengthNames();

  // At most ten programs, so that each directory has a letter of its own.
  bool make(const std::vector<std::string>& programs, std::string& error);
  const std::string& at(std::size_t i) const { return links_[i]; }

 private:
  std::string dir_;
  std::vector<std::string> sides_, links_;
};

}  // namespace zembench::report
