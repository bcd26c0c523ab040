/*
 * Runs measuring sessions in rounds of worker processes and keeps the session's own work away from
 * the figures. start_rounds picks idle CPUs in random order and takes the first load reading, and
 * rounds_ahead decides from the CPU counts how far one round may overlap the next. WorkerRounds
 * then carries workers through three stages, prepared, current and retired: begin takes a round
 * up, want names the following one, meanwhile launches it while a block is measured, end retires
 * the workers, and finish closes the session. block_of joins one request to a worker with that
 * side work. The budget functions turn seconds into runs per block and extra rounds, and
 * end_rounds records the machine's closing state.
 */
#include "report/rounds.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "report/measure/machine_state.h"
#include "report/measure/runner.h"
#include "report/output/files/export_files.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

// The upper end is included when environment_padding draws, so 0 and 4096 are both possible sizes.
constexpr std::size_t kMostPadding_bytes = 4096;

}  // namespace

std::vector<int> idle_cpus_shuffled(const CpuSample& sample, std::size_t needed,
                                    std::mt19937_64& random) {
  return idle_cpus_shuffled(cpu_busy_between(sample.before, sample.after), needed, random);
}

std::vector<int> idle_cpus_shuffled(const std::vector<double>& busy, std::size_t needed,
                                    std::mt19937_64& random) {
  // free_cpus chooses first and the shuffle follows, so chance decides the order of the chosen
  // CPUs and not which ones are chosen.
  std::vector<int> cpus = free_cpus(busy, allowed_cpus(), needed);
  std::shuffle(cpus.begin(), cpus.end(), random);
  return cpus;
}

void BusyReadings::mark(std::vector<int> cpus) { mark(read_proc_stat(), std::move(cpus)); }

// The CPUs given count as the session's own from this reading on. The time stored is that of the
// call, although the stat text may be slightly older, as it is when start_rounds passes one in.
// With readings 3, 1.5 and 0.5 windows old, the first is dropped and the second stays, since it is
// the latest one that still spans a whole window.
void BusyReadings::mark(std::string stat, std::vector<int> cpus) {
  const auto now = std::chrono::steady_clock::now();
  readings_.push_back({now, std::move(stat), own_now(), std::move(cpus)});
  // A reading is needed while it is the latest one at least the window
  // old: the older ones go.
  while (readings_.size() > 1 && readings_[1].at <= now - kEndWindow) readings_.pop_front();
}

// The share is measured from the latest reading at least a window old, or from the oldest one when
// none is that old yet. Empty when nothing was marked.
std::optional<double> BusyReadings::share_now() const {
  if (readings_.empty()) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  // Searched again here because time has passed since the last mark, so a later reading may have
  // come of age.
  std::size_t from = 0;
  while (from + 1 < readings_.size() && readings_[from + 1].at <= now - kEndWindow) ++from;
  // Workers may have changed CPUs within the span, so the CPUs of the starting reading and of
  // every later one are gathered; a CPU used twice appears twice.
  std::vector<int> ours;
  for (std::size_t i = from; i < readings_.size(); ++i)
    ours.insert(ours.end(), readings_[i].cpus.begin(), readings_[i].cpus.end());
  const double own_s = own_now() - readings_[from].own_s;
  return others_busy_between(readings_[from].stat, read_proc_stat(), ours, own_s);
}

// The process's own CPU seconds less bound_s_, plus what was reported through elsewhere_s_. After
// own_time_on_workers_cpus the first part stands still, so a difference between two readings then
// grows by elsewhere_s_ alone.
double BusyReadings::own_now() const {
  return (own_on_ours_ ? own_until_s_ : own_cpu_seconds() - bound_s_) + elsewhere_s_;
}

void BusyReadings::own_time_on_workers_cpus() {
  // A second call must not take a new value: the frozen figure would jump by the time spent since
  // the first call and appear as own time in the next share.
  if (own_on_ours_) return;
  own_until_s_ = own_cpu_seconds() - bound_s_;
  own_on_ours_ = true;
}

std::size_t environment_padding(std::mt19937_64& random) {
  return std::uniform_int_distribution<std::size_t>(0, kMostPadding_bytes)(random);
}

// A budget of 2 s over 10 blocks leaves 0.2 s a block; at 0.03 s a run that is 6.67, rounded down
// to 6 runs, within the limits. A run time of zero, too short to measure, gives the most allowed.
int runs_per_block_for(double run_s, double budget_s, int blocks, int most) {
  const double per_block = budget_s / blocks;
  const double fit = run_s > 0 ? std::floor(per_block / run_s) : most;
  // Lowered to most where most is smaller, because std::clamp needs a lower bound that does not
  // exceed the upper.
  const int fewest = std::min(kFewestRunsPerBlock, most);
  // Clamped while still a double: a tiny run time can give a quotient beyond the range of int, and
  // converting that would be undefined.
  return static_cast<int>(
      std::clamp(fit, static_cast<double>(fewest), static_cast<double>(std::max(most, 1))));
}

std::string budgeted_blocks_text(const std::vector<int>& runs_per_block, double budget_s) {
  // Each starts at the opposite limit, so that the first count replaces both. Counts 3, 5 and 4
  // give "3 to 5 runs", equal counts a single number.
  int least = kMostRunsPerBlock, most = kFewestRunsPerBlock;
  for (int runs : runs_per_block) {
    least = std::min(least, runs);
    most = std::max(most, runs);
  }
  char budget[32];
  std::snprintf(budget, sizeof budget, "%g s", budget_s);
  return (least == most ? std::to_string(least) + (least == 1 ? " run" : " runs")
                        : std::to_string(least) + " to " + std::to_string(most) + " runs") +
         " a block, sized for " + budget + " per series and build";
}

// Links go before the directories that hold them, and those before the top one, because rmdir
// removes empty directories only. Just what make recorded is removed, so this also clears up after
// a make that failed halfway; unlinking a symbolic link leaves the program itself alone.
SameLengthNames::~SameLengthNames() {
  for (const std::string& link : links_) unlink(link.c_str());
  for (const std::string& side : sides_) rmdir(side.c_str());
  if (!dir_.empty()) rmdir(dir_.c_str());
}

namespace {

// The last component of a path: "out/bench/" gives "bench". A bare "/" leaves nothing after its
// slash, and "." and ".." already exist in every directory, so these take the fallback name.
std::string base_name(const std::string& path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::size_t slash = name.rfind('/');
  name = slash == std::string::npos ? name : name.substr(slash + 1);
  return name.empty() || name == "." || name == ".." ? std::string("program") : name;
}

}  // namespace

// Gives each program a path of the same length by padding the directory above its link. For
// "bench" and "bench-new" the longer name has 9 characters, so the sides are "aaaaa" and "b", and
// "aaaaa/bench" and "b/bench-new" are both 11 characters long.
bool SameLengthNames::make(const std::vector<std::string>& programs, std::string& error) {
  if (programs.size() > 10) {
    error = "at most ten programs can be named alike";
    return false;
  }
  std::optional<std::string> dir = make_temporary_directory(error);
  if (!dir) return false;
  dir_ = *dir;
  std::vector<std::string> names;
  std::size_t longer = 0;
  for (const std::string& program : programs) {
    names.push_back(base_name(program));
    longer = std::max(longer, names.back().size());
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    // The link needs an absolute target: a relative one would be looked up from the link's own
    // directory, not from the current one.
    char resolved[PATH_MAX];
    if (realpath(programs[i].c_str(), resolved) == nullptr) {
      error = "cannot find '" + programs[i] + "': " + std::strerror(errno);
      return false;
    }
    // The added 1 keeps the longest name's directory from being empty, and a letter per program
    // keeps the directories apart even where their lengths are equal.
    const std::string side =
        dir_ + "/" + std::string(1 + longer - names[i].size(), static_cast<char>('a' + i));
    if (mkdir(side.c_str(), 0700) != 0) {
      error = "cannot make '" + side + "': " + std::strerror(errno);
      return false;
    }
    // Recorded as soon as it exists, so that a failure in the next step still leaves it to the
    // destructor.
    sides_.push_back(side);
    const std::string link = side + "/" + names[i];
    if (symlink(resolved, link.c_str()) != 0) {
      error = "cannot make '" + link + "': " + std::strerror(errno);
      return false;
    }
    links_.push_back(link);
  }
  return true;
}

// Sends one block to a worker and collects its times, doing the rounds' side work either before
// the request or while the worker measures, as before_blocks says. A null rounds means there is no
// such work.
std::optional<std::vector<double>> block_of(Worker& w, Benchmark b, int edition, int warmup,
                                            int runs, WorkerRounds* rounds, std::string& error) {
  std::string later;
  bool done = true;
  if (rounds != nullptr && rounds->before_blocks() && !rounds->meanwhile(error))
    return std::nullopt;
  if (!w.send_run(b, edition, warmup, runs, error)) return std::nullopt;
  if (rounds != nullptr && !rounds->before_blocks()) done = rounds->meanwhile(later);
  // Collected even when the side work failed, so that the request already sent is not left
  // unanswered. The worker's own error comes first; the side work's is reported only if the times
  // arrived.
  std::optional<std::vector<double>> times = w.collect(error);
  if (times && !done) {
    error = later;
    return std::nullopt;
  }
  return times;
}

// Series are grouped by benchmark in the order given, edition 1 before edition 2. With both
// editions off the list is empty.
std::vector<std::pair<Benchmark, int>> chosen_series(const std::vector<Benchmark>& benchmarks,
                                                     bool edition1, bool edition2) {
  std::vector<std::pair<Benchmark, int>> out;
  for (Benchmark b : benchmarks) {
    for (int edition : {1, 2}) {
      if ((edition == 1 && !edition1) || (edition == 2 && !edition2)) continue;
      out.emplace_back(b, edition);
    }
  }
  return out;
}

// With 20 blocks, a request for 5 runs gives 5 rounds; without a request it is all 20.
int round_count(const std::optional<int>& runs, int blocks) {
  return runs ? std::min(blocks, *runs) : blocks;
}

RoundsStart start_rounds(std::size_t cpus_needed) {
  RoundsStart start;
  CpuSample sample;
  start.state = read_machine_state(&sample);
  std::random_device seed;
  start.random.seed(seed());
  start.cpus = idle_cpus_shuffled(sample, cpus_needed, start.random);
  // The sample's second reading becomes the first mark, with no CPUs of its own since no worker
  // has run. It is moved away here, so the choice of idle CPUs has to come before.
  start.readings.mark(std::move(sample.after), {});
  return start;
}

// A load or busy share that cannot be read leaves the state's field as it was. The session counts
// as pinned if any CPU was recorded as used.
void end_rounds(RoundsStart& rounds) {
  std::sort(rounds.used.begin(), rounds.used.end());
  if (std::optional<double> load = read_load()) rounds.state.load_end = *load;
  if (std::optional<double> busy = rounds.readings.share_now()) rounds.state.busy_end = *busy;
  rounds.state.pinned = !rounds.used.empty();
  rounds.state.cpus = cpu_list_text(rounds.used);
}

// Needing 2 CPUs a round, 4 free ones let rounds alternate on separate CPUs, while 2 or 3 free
// ones mean moving workers in, provided the process is allowed a third CPU to load on. With 1
// needed, 1 free and 8 allowed, the CPU is shared. Too few free CPUs, or none needed, means one
// round after another.
Ahead rounds_ahead(const std::vector<int>& cpus, std::size_t cpus_per_round,
                   std::size_t allowed_cpus) {
  if (cpus_per_round == 0 || cpus.size() < cpus_per_round) return Ahead::kInTurn;
  if (cpus.size() >= 2 * cpus_per_round) return Ahead::kOnOwnCpus;
  if (allowed_cpus <= cpus_per_round) return Ahead::kInTurn;
  return cpus_per_round == 1 ? Ahead::kShared : Ahead::kMoved;
}

namespace {

// An empty order stands for slot order, 0, 1, 2 and so on; an order already given is kept.
void fill_order(RoundStarts& starts) {
  if (!starts.order.empty()) return;
  for (std::size_t slot = 0; slot < starts.workers.size(); ++slot) starts.order.push_back(slot);
}

bool bind_to(const std::vector<int>& cpus, pid_t pid = 0) {
  // Nothing to bind to counts as success and leaves the affinity alone, which callers rely on for
  // workers without a CPU; the system call would refuse an empty set. A pid of 0 is the calling
  // thread.
  if (cpus.empty()) return true;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  return sched_setaffinity(pid, sizeof set, &set) == 0;
}

std::vector<int> measuring_cpus(const RoundStarts& starts) {
  std::vector<int> out;
  for (const WorkerStart& w : starts.workers) {
    if (w.launch.cpu) out.push_back(*w.launch.cpu);
  }
  return out;
}

}  // namespace

// The allowed CPUs are read once, before keep_off narrows this process, because they are what
// finish and the destructor restore.
WorkerRounds::WorkerRounds(Starts starts, Ahead ahead)
    : starts_(std::move(starts)), ahead_(ahead), allowed_(allowed_cpus()) {}

WorkerRounds::~WorkerRounds() {
  // The workers end first (each waits for its own end), then this process
  // may run on all its CPUs again.
  current_.clear();
  prepared_.clear();
  retired_.clear();
  bind_to(allowed_);
}

// Empty when the measuring CPUs are all there are. keep_off then falls back to every allowed CPU,
// while bind_to takes it as no change.
std::vector<int> WorkerRounds::all_but(const RoundStarts& starts) const {
  const std::vector<int> measuring = measuring_cpus(starts);
  std::vector<int> rest;
  for (int cpu : allowed_) {
    if (std::find(measuring.begin(), measuring.end(), cpu) == measuring.end()) rest.push_back(cpu);
  }
  return rest;
}

// The pointer is kept, not owned, so the readings have to outlive its use in move_in; null stops
// the counting.
void WorkerRounds::tell_loading_to(BusyReadings* readings) {
  loading_to_ = readings;
  if (readings != nullptr && ahead_ == Ahead::kShared) readings->own_time_on_workers_cpus();
}

void WorkerRounds::keep_off(const RoundStarts& starts) {
  // Shared, on the one CPU that measures, where the report sleeps while a
  // block runs.
  const std::vector<int> measuring = measuring_cpus(starts);
  if (ahead_ == Ahead::kShared && !measuring.empty()) {
    bind_to({measuring.front()});
    return;
  }
  // Off the CPUs that measure, so that the report's own work (starting and
  // reaping workers, reading their answers) never takes one from a block;
  // where that leaves no CPU, anywhere.
  const std::vector<int> rest = all_but(starts);
  bind_to(rest.empty() ? allowed_ : rest);
}

// Puts each current worker on its measuring CPU, or on all allowed ones if it has none. Its CPU
// time is read before the move, while it still consists of loading alone. Unlike the binding in
// keep_off, a failed move is an error.
bool WorkerRounds::move_in(bool count_loading, std::string& error) {
  for (std::size_t slot = 0; slot < current_.size(); ++slot) {
    const std::optional<int> cpu = current_starts_.workers[slot].launch.cpu;
    Worker& w = *current_[slot];
    // What it took to load counts as the report's work, not as other work
    // on the CPUs it loaded on.
    if (count_loading && loading_to_ != nullptr)
      loading_to_->add_elsewhere(process_cpu_seconds(w.pid()).value_or(0));
    if (!bind_to(cpu ? std::vector<int>{*cpu} : allowed_, w.pid())) {
      error = "cannot move " + current_starts_.workers[slot].name + " to CPU " +
              (cpu ? std::to_string(*cpu) : cpu_list_text(allowed_)) + ": " +
              std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Makes worker objects without starting processes; launch_early or meanwhile launches them. Any
// workers still held for another round are dropped first.
void WorkerRounds::prepare(int round) {
  prepared_.clear();
  prepared_starts_ = starts_(round);
  fill_order(prepared_starts_);
  for (std::size_t slot = 0; slot < prepared_starts_.workers.size(); ++slot)
    prepared_.push_back(std::make_unique<Worker>());
  prepared_round_ = round;
}

// Starts a round's workers on the CPUs given before their measuring CPUs are settled; early_ makes
// begin ask for those later.
bool WorkerRounds::launch_early(int round, const std::vector<int>& cpus, std::string& error) {
  prepare(round);
  early_ = true;
  for (std::size_t slot : prepared_starts_.order) {
    const WorkerStart& w = prepared_starts_.workers[slot];
    // Changed in a copy, so that the stored start keeps what starts_ answered.
    WorkerLaunch launch = w.launch;
    launch.start_cpus = cpus;
    if (!prepared_[slot]->launch(launch, w.name, error)) return false;
  }
  return true;
}

// CPU time the early workers have used so far. One not yet launched has no pid and adds nothing,
// nor does one whose time cannot be read.
double WorkerRounds::early_seconds() const {
  double seconds = 0;
  if (!early_) return seconds;
  for (const std::unique_ptr<Worker>& w : prepared_) {
    if (w->pid() > 0) seconds += process_cpu_seconds(w->pid()).value_or(0);
  }
  return seconds;
}

bool WorkerRounds::begin(int round, std::string& error) {
  current_.clear();
  // A wish that no block took up is dropped, or the next meanwhile would launch a round already
  // past.
  wanted_round_ = -1;
  if (prepared_round_ == round) {
    prepared_round_ = -1;
    current_ = std::move(prepared_);
    prepared_.clear();
    current_starts_ = std::move(prepared_starts_);
    prepared_starts_ = {};
    // Launched early, the workers learn their CPUs now.
    const bool early = early_;
    early_ = false;
    if (early) {
      // Asked a second time for the same round, starts_ has to answer with the same workers in the
      // same slots, since just the CPUs are taken over; with fewer workers, at() throws.
      const RoundStarts now = starts_(round);
      for (std::size_t slot = 0; slot < current_starts_.workers.size(); ++slot)
        current_starts_.workers[slot].launch.cpu = now.workers.at(slot).launch.cpu;
    }
    keep_off(current_starts_);
    for (std::size_t slot : current_starts_.order) {
      if (!current_[slot]->greet(error)) return false;
    }
    // Greeted, a worker waits for its first request: moved now, it does
    // all of its measuring on its own CPU.
    // The time an early worker took to load was taken out of the sample
    // it loaded in.
    if (early) return move_in(false, error);
    // On their own CPUs the workers were launched where they measure, so the greeting is enough.
    return (ahead_ != Ahead::kMoved && ahead_ != Ahead::kShared) || move_in(true, error);
  }
  // Nothing prepared (the first round, or rounds not ahead): each worker
  // started and greeted in turn, as the round's order says.  One prepared
  // for another round is ended unused.
  prepared_.clear();
  prepared_round_ = -1;
  early_ = false;
  current_starts_ = starts_(round);
  fill_order(current_starts_);
  keep_off(current_starts_);
  for (std::size_t slot = 0; slot < current_starts_.workers.size(); ++slot)
    current_.push_back(std::make_unique<Worker>());
  for (std::size_t slot : current_starts_.order) {
    const WorkerStart& w = current_starts_.workers[slot];
    if (!current_[slot]->start(w.launch, w.name, error)) return false;
  }
  return true;
}

// Only notes the round; the launch waits for the next meanwhile. Without rounds ahead the wish is
// ignored, and begin starts the workers itself.
void WorkerRounds::want(int round) {
  if (ahead()) wanted_round_ = round;
}

// Does the extra work first, then launches the wanted round, then waits for the retired workers.
bool WorkerRounds::meanwhile(std::string& error) {
  if (also_) {
    std::function<void()> work = std::move(also_);
    // Cleared before the call, so that it runs once and work that sets a successor does not have
    // it wiped.
    also_ = nullptr;
    work();
  }
  if (wanted_round_ >= 0) {
    const int round = wanted_round_;
    // Cleared at once, so that the round's later blocks do not launch the same workers again.
    wanted_round_ = -1;
    prepare(round);
    // Where the rounds share their CPUs, the next round's workers load
    // beside them, off the CPUs measuring now.
    const std::vector<int> beside =
        ahead_ == Ahead::kMoved || ahead_ == Ahead::kShared ? all_but(current_starts_)
                                                            : std::vector<int>{};
    for (std::size_t slot : prepared_starts_.order) {
      const WorkerStart& w = prepared_starts_.workers[slot];
      WorkerLaunch launch = w.launch;
      // A worker without a CPU of its own gets no loading CPUs either.
      if (launch.cpu) launch.start_cpus = beside;
      if (!prepared_[slot]->launch(launch, w.name, error)) return false;
    }
  }
  return await_retired(error);
}

// Waits for every retired worker even after one has failed, and keeps the first failure's message.
bool WorkerRounds::await_retired(std::string& error) {
  std::vector<std::unique_ptr<Worker>> retired = std::move(retired_);
  retired_.clear();
  bool clean = true;
  for (std::unique_ptr<Worker>& w : retired) {
    std::string why;
    if (!w->await_end(why) && clean) {
      error = why;
      clean = false;
    }
  }
  return clean;
}

// Asks the current workers to quit and hands them to retired_. With rounds ahead the waiting is
// left to a later meanwhile or finish; otherwise it happens here, before another round can start.
bool WorkerRounds::end(std::string& error) {
  std::vector<std::unique_ptr<Worker>> ending = std::move(current_);
  current_.clear();
  // Where the next round measures on the same CPUs, the workers end off
  // them (a worker that has already ended cannot be moved, and need not);
  // shared, they end there between blocks.
  const std::vector<int> off =
      ahead_ == Ahead::kMoved
          ? all_but(prepared_round_ >= 0 ? prepared_starts_ : current_starts_)
          : std::vector<int>{};
  for (std::unique_ptr<Worker>& w : ending) {
    // The result is ignored, and an empty list, as in the other modes, changes nothing.
    bind_to(off, w->pid());
    if (!w->quit(error)) return false;
    retired_.push_back(std::move(w));
  }
  return ahead() || await_retired(error);
}

// The prepared round is forgotten before end is called, so that end moves workers off the current
// round's CPUs and not those of a round that will not run.
bool WorkerRounds::finish(std::string& error) {
  // A worker prepared for a round that is not run is ended unused: without
  // its input it ends as soon as it has started.
  wanted_round_ = prepared_round_ = -1;
  early_ = false;
  prepared_.clear();
  if (!current_.empty() && !end(error)) return false;
  // Needed after end as well, which does not wait when rounds run ahead. The process gets its CPUs
  // back even if a worker ended badly.
  const bool clean = await_retired(error);
  bind_to(allowed_);
  return clean;
}

// The worker's own context is the base; the date and host come from this process, the warm-up and
// machine state from the session.
Context session_context(const Context& worker, const Context& here, int warmup,
                        const MachineState& state) {
  Context c = worker;
  c.date = here.date;
  c.host = here.host;
  c.warmup = warmup;
  c.machine_state = state;
  return c;
}

// One count serves all workers, set by the slowest median: with medians of 0.02 s and 0.06 s, and
// 2 s over 10 blocks, 0.2 / 0.06 gives 3 runs, within the limits. The workers are probed one after
// another, so they do not disturb each other.
std::optional<int> calibrated_runs_per_block(const std::vector<Worker*>& workers, Benchmark b,
                                             int edition, int warmup, double budget_s, int blocks,
                                             std::string& error) {
  double slowest = 0;
  for (Worker* w : workers) {
    if (!w->send_run(b, edition, warmup, kCalibrationRuns, error)) return std::nullopt;
    std::optional<std::vector<double>> probe = w->collect(error);
    if (!probe) return std::nullopt;
    slowest = std::max(slowest, median(std::move(*probe)));
  }
  // Rounded down, so that the series stays within its budget down to one
  // run a block.
  return runs_per_block_for(slowest, budget_s, blocks);
}

// Shuffles the caller's order in place and measures each series once. The stop flag is looked at
// between blocks, so a block under way is not cut short here; when measure_block fails, error is
// left as that call set it.
bool round_in_random_order(std::vector<std::size_t>& order, std::mt19937_64& random,
                           const volatile std::sig_atomic_t* stop, std::string& error,
                           const std::function<bool(std::size_t series)>& measure_block) {
  std::shuffle(order.begin(), order.end(), random);
  for (std::size_t i : order) {
    if (stop != nullptr && *stop != 0) {
      error = "interrupted";
      return false;
    }
    if (!measure_block(i)) return false;
  }
  return true;
}

// A failed block's time is counted but its round is not, so series_s over series_rounds is the
// mean cost of a completed round.
bool RoundTimes::timed_block(std::size_t i, const std::function<bool()>& measure) {
  const auto before = std::chrono::steady_clock::now();
  const bool measured = measure();
  series_s[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  if (measured) ++series_rounds[i];
  return measured;
}

bool RoundTimes::timed_workers(const std::function<bool()>& work) {
  const auto before = std::chrono::steady_clock::now();
  const bool done = work();
  starting_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  return done;
}

// Repeats rounds for the series still too wide while the estimated next one fits the budget.
// Answers the number added, or empty when a round failed, which is different from 0 for none.
std::optional<int> add_rounds_within_budget(
    double budget_s, int first_round, int most_rounds, RoundTimes& times,
    const std::function<bool(std::size_t series)>& wide,
    const std::function<bool(int round, const std::vector<std::size_t>& series)>& run_round) {
  using Clock = std::chrono::steady_clock;
  int added = 0;
  while (times.rounds_run > 0) {
    std::vector<std::size_t> chosen;
    // An average round's start-up plus each chosen series' average: 3 s of starting over 10 rounds
    // and 5 s for one wide series over 10 make 0.3 + 0.5 = 0.8 s.
    double round_s = times.starting_s / times.rounds_run;
    for (std::size_t i = 0; i < times.series_s.size(); ++i) {
      // A series with no completed round has no average to estimate from, and would divide by
      // zero.
      if (!wide(i) || times.series_rounds[i] == 0) continue;
      chosen.push_back(i);
      round_s += times.series_s[i] / times.series_rounds[i];
    }
    const double spent = std::chrono::duration<double>(Clock::now() - times.session_start).count();
    // The session's end (the last workers' end, the statistics and the
    // output) comes out of the budget too.
    const double ending_s = 2 * std::chrono::duration<double>(kEndWindow).count();
    // most_rounds limits the round number, not the additions: starting at round 20 with a limit of
    // 25, at most 5 are added, numbered 20 to 24.
    if (chosen.empty() || spent + round_s + ending_s > budget_s ||
        first_round + added >= most_rounds)
      break;
    if (!run_round(first_round + added, chosen)) return std::nullopt;
    ++added;
    for (std::size_t i : chosen) ++times.added[i];
  }
  return added;
}

// The half-widths are fractions, shown as percentages: 0.02 prints as 2 %. Series A with 3 rounds
// added and B with 1 but still wide end the text with ": A +3, B +1; still wider: B".
std::string added_rounds_text(double half_width, double system_calls_half_width, double budget_s,
                              const std::vector<AddedRounds>& series) {
  char head[128];
  std::snprintf(head, sizeof head,
                "rounds added where an interval was wider than %g %% (%g %% for X and F), within "
                "%g s",
                100 * half_width, 100 * system_calls_half_width, budget_s);
  std::string list, wide;
  for (const AddedRounds& s : series) {
    if (s.added > 0) list += (list.empty() ? ": " : ", ") + s.name + " +" + std::to_string(s.added);
    if (s.still_wide) wide += (wide.empty() ? "" : ", ") + s.name;
  }
  // With no round added, a series still wide means that none fitted; otherwise none was needed.
  if (list.empty()) list = wide.empty() ? ": none needed" : ": none fitted";
  if (!wide.empty()) list += "; still wider: " + wide;
  return head + list;
}

}  // namespace zembench::report
