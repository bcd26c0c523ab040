#pragma once
// What the sessions of fresh worker processes share, whether they measure
// one build (a plain session) or two (--against): the CPUs that were idle
// a moment ago, the random growth of a worker's environment, and the runs
// per block that a time budget allows.
#include <chrono>
#include <csignal>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "report/measure/machine_state.h"
#include "report/model/benchmarks.h"
#include "report/model/results.h"
#include "report/worker/process.h"

namespace zembench::report {

// The CPUs this process may use that were idle over the sample, in a
// random order; the least busy ones when fewer than needed were idle.
std::vector<int> idle_cpus_shuffled(const CpuSample& sample, std::size_t needed,
                                    std::mt19937_64& random);
std::vector<int> idle_cpus_shuffled(const std::vector<double>& busy, std::size_t needed,
                                    std::mt19937_64& random);

// Readings of /proc/stat made in each round (while its first block runs),
// from which the busy share of other work at a session's end is taken
// without a sample of its own: over the session's last rounds (kEndWindow
// at least, when the session lasted so long), the busy time of the CPUs
// its workers did not use less the report's own work, which ran on any of
// them, over the time of all CPUs.
class BusyReadings {
 public:
  // A reading now, or one read anyway a moment ago; cpus are those the
  // session's workers use until the next reading (those measuring and
  // those starting ahead).
  void mark(std::vector<int> cpus);
  void mark(std::string stat, std::vector<int> cpus);
  // Time the report spent bound to a worker's CPU (the reference loop),
  // which is none of the other CPUs' work.
  void add_bound(double seconds) { bound_s_ += seconds; }
  // Time a worker spent loading on CPUs that no worker measures on, before
  // it was moved to its own: the report's work too, not other work.
  void add_elsewhere(double seconds) { elsewhere_s_ += seconds; }
  // From now on the report's own time is spent on the workers' CPUs, none
  // of it on the others.
  void own_time_on_workers_cpus();
  // The busy share of other work from the last reading at least kEndWindow
  // ago (the first one in a shorter session) to now; empty without a
  // reading or where /proc/stat cannot tell.
  std::optional<double> share_now() const;

 private:
  struct Reading {
    std::chrono::steady_clock::time_point at;
    std::string stat;
    double own_s = 0;  // the report's own time off the workers' CPUs so far
    std::vector<int> cpus;
  };
  double own_now() const;

  std::deque<Reading> readings_;
  double bound_s_ = 0, elsewhere_s_ = 0;
  bool own_on_ours_ = false;
  double own_until_s_ = 0;  // the report's own time off them until then
};
inline constexpr std::chrono::milliseconds kEndWindow{100};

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
// the CPUs its workers were pinned to so far, and the readings from which
// its end's busy share comes.  One sample of the CPUs gives both the
// state's busy share and the choice of CPUs.
struct RoundsStart {
  MachineState state;
  std::mt19937_64 random;
  std::vector<int> cpus;
  std::vector<int> used;
  BusyReadings readings;
};
RoundsStart start_rounds(std::size_t cpus_needed);

// The machine's state at the end of a session's rounds: the load now, the
// busy share over its last rounds, and the CPUs the workers were pinned to.
void end_rounds(RoundsStart& rounds);

// A worker to start: how, and how messages name it.
struct WorkerStart {
  WorkerLaunch launch;
  std::string name;
};

// The workers of one round, by slot (a session's builds), and the order in
// which they start (all slots in a random order, or empty for slot order).
struct RoundStarts {
  std::vector<WorkerStart> workers;
  std::vector<std::size_t> order;
};

// How a session's rounds start their workers.  kInTurn: each when its
// round begins, waited for when it ends.  kOnOwnCpus: ahead, on the CPUs
// they will measure on, which takes two rounds in a row to use different
// ones.  kMoved: ahead too, where the rounds measure on the same CPUs (the
// only idle ones): the next round's workers load on the CPUs that this
// round does not measure on and are moved to their own when their round
// begins, and those ending are moved off the next round's CPUs first.
// kShared: the same where every round measures on one CPU, the only idle
// one, and the report itself keeps to it, asleep while a block runs: on
// the other CPUs, all busy, each of its steps between two blocks would
// wait for a turn; its work while a block runs is done before the block
// instead, and workers end on that CPU between blocks.  Workers that are
// not pinned start in turn, and so do all where no CPU is left besides a
// round's.
enum class Ahead { kInTurn, kOnOwnCpus, kMoved, kShared };
Ahead rounds_ahead(const std::vector<int>& cpus, std::size_t cpus_per_round,
                   std::size_t allowed_cpus);

// The workers of a session's rounds.  Ahead, a round's workers are
// launched while the round before measures, on their own CPUs (which the
// caller keeps apart from the measuring ones) or beside them (kMoved), and
// a round's workers, asked to end, are reaped while the next round measures
// elsewhere: so that neither costs the session time, that work is done in
// meanwhile(), which a session calls once a block's request is sent (just
// before it, kShared).
// Otherwise (kInTurn) a round's workers start when it begins and are
// waited for when it ends, so that nothing else of the report's runs
// beside a block.  While a round measures, this process keeps off its workers' CPUs.
// What is left when it goes, a worker prepared for a round that is not run
// or one not yet reaped, is ended and reaped with it.
class WorkerRounds {
 public:
  using Starts = std::function<RoundStarts(int round)>;
  WorkerRounds(Starts starts, Ahead ahead);
  ~WorkerRounds();
  WorkerRounds(const WorkerRounds&) = delete;
  WorkerRounds& operator=(const WorkerRounds&) = delete;

  bool ahead() const { return ahead_ != Ahead::kInTurn; }
  // Where the time workers spent loading elsewhere before a move is told
  // (kMoved, kShared), so that it is not taken for other work; with
  // kShared, the report's own time is spent on the workers' CPU too.
  void tell_loading_to(BusyReadings* readings);
  // Whether the work of meanwhile() is done before a block's request is
  // sent rather than while the block runs (kShared).
  bool before_blocks() const { return ahead_ == Ahead::kShared; }
  // How the rounds start, where it is known only after launch_early().
  void set_ahead(Ahead ahead) { ahead_ = ahead; }
  // Launches round's workers now, on the CPUs given, before the CPUs they
  // measure on are known (while those are sampled): begin(round) moves
  // them to the CPUs that its starts name then, or lets them run on any.
  bool launch_early(int round, const std::vector<int>& cpus, std::string& error);
  // The time the workers launched early have run so far, in seconds.
  double early_seconds() const;
  // Makes round's workers the current ones, their hello and context read:
  // those prepared for it, or started now.  False with error set when one
  // did not start.
  bool begin(int round, std::string& error);
  // Asks for the workers of round (the one after the current) to be
  // launched in meanwhile(), when ahead.
  void want(int round);
  // Work for the next meanwhile() of this round besides its own (reading
  // /proc/stat takes a good part of a millisecond, which no round need wait
  // for).
  void also_meanwhile(std::function<void()> work) { also_ = std::move(work); }
  // While a block runs: launches the workers wanted, does the work given,
  // and reaps those asked to end a round ago; false with error set when one
  // could not be started or did not end cleanly.  Does nothing more in the
  // same round.
  bool meanwhile(std::string& error);
  // The current round's worker of a slot.
  Worker& operator[](std::size_t slot) { return *current_[slot]; }
  // Asks the current round's workers to end: ahead, they are reaped in
  // the next round's meanwhile(); otherwise now, and false with error set
  // when one did not end cleanly.
  bool end(std::string& error);
  // Waits for every worker asked to end, and ends one prepared for a round
  // that is not run.
  bool finish(std::string& error);

 private:
  bool await_retired(std::string& error);
  // The round's starts taken and a worker made for each, not yet launched.
  void prepare(int round);
  void keep_off(const RoundStarts& starts);
  // The allowed CPUs but those the starts measure on.
  std::vector<int> all_but(const RoundStarts& starts) const;
  // Moves the current workers, greeted, from where they loaded to their
  // own CPUs.
  bool move_in(bool count_loading, std::string& error);

  Starts starts_;
  Ahead ahead_ = Ahead::kInTurn;
  BusyReadings* loading_to_ = nullptr;
  int wanted_round_ = -1, prepared_round_ = -1;
  bool early_ = false;
  std::vector<std::unique_ptr<Worker>> current_, prepared_, retired_;
  RoundStarts current_starts_, prepared_starts_;
  std::vector<int> allowed_;
  std::function<void()> also_;
};

// A block of runs of one series from worker w, with the rounds' work done
// meanwhile (rounds may be null): a failure of that work is told once the
// block's answer is in, so that the worker measuring ends between blocks;
// where it is done before the block, at once.
std::optional<std::vector<double>> block_of(Worker& w, Benchmark b, int edition, int warmup,
                                            int runs, WorkerRounds* rounds, std::string& error);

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

  // Measures series i's block by measure(), adding the time it took to the
  // series' own and counting the round for it where the block was measured.
  bool timed_block(std::size_t i, const std::function<bool()>& measure);
  // Starts or ends a round's workers by work(), adding the time it took to
  // starting_s.
  bool timed_workers(const std::function<bool()>& work);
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
