#pragma once
// What makes figures drift, read from Linux at the start and the end of a
// run: the load average, the CPUs online, the frequency governor and the
// turbo or boost state, the CPUs the process may run on.  The parsing is
// apart from the reading so that it can be tested on fixed texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/model/results.h"

namespace zembench::report {

// The 1-minute load average of a /proc/loadavg text.
std::optional<double> load_from(std::string_view loadavg);
// The boost state from the cpufreq "boost" file ("1" on) or, failing it,
// the intel_pstate "no_turbo" file ("0" on); empty when neither is known.
std::string boost_from(std::string_view cpufreq_boost, std::string_view no_turbo);
// "3", "0-3,8": the CPUs of a list, as Linux writes them.
std::string cpu_list_text(const std::vector<int>& cpus);
// The busy share (0 to 1) of each CPU between two /proc/stat texts; CPUs
// missing from either are absent (NaN).
std::vector<double> cpu_busy_between(std::string_view stat_before, std::string_view stat_after);

// The busy share (0 to 1) of all CPUs together between two /proc/stat
// texts, from their "cpu" lines; empty without them or without time
// between them.
std::optional<double> busy_share_between(std::string_view stat_before, std::string_view stat_after);

// The busy share (0 to 1) of all CPUs' time that other work took between
// two /proc/stat texts: the busy time of the CPUs not in `ours` (where this
// program's workers ran), less own_s seconds of this program's own work
// that ran on them, over the time of all CPUs; empty without time between
// the texts.
std::optional<double> others_busy_between(std::string_view stat_before, std::string_view stat_after,
                                          const std::vector<int>& ours, double own_s);

// Two readings of /proc/stat a sample apart.
struct CpuSample {
  std::string before, after;
};

// The busy shares of a sample, per CPU (as cpu_busy_between) and of all
// CPUs together (as busy_share_between), with own_s seconds of this
// program's own work on CPU own_cpu taken out of that CPU's busy time and
// of all CPUs', at most what that CPU showed busy (a negative own_cpu:
// none).
struct SampleShares {
  std::vector<double> per_cpu;
  std::optional<double> all;
};
SampleShares shares_less_own(const CpuSample& sample, int own_cpu, double own_s);

// The state now: load, busy share, CPUs, governor, boost; pinned and cpus
// from this process's affinity.  The busy share takes a sample of
// kBusySample_ms, in which this process sleeps; sample, when given, gets
// its two readings, from which the CPUs to measure on can be chosen.
MachineState read_machine_state(CpuSample* sample = nullptr);
std::optional<double> read_load();
// /proc/stat shows each CPU's time in units of 10 ms, counted by the
// kernel's tick, which goes whole to what ran at that moment: over 30 ms a
// CPU that another process keeps busy shows about three busy units and an
// idle one none.  A CPU busy all the time was told from an idle one in
// every sample from 15 ms on (at 10 ms some showed no busy unit); one busy
// half of the time was taken for idle in 4 samples of 100 at 30 ms (10 at
// 20 ms, none at 40 ms), one busy a quarter of it in 32 (16 at 40 ms).  A
// longer sample only makes every session wait.
inline constexpr int kBusySample_ms = 30;
std::optional<double> read_busy_share();
// The time this process has run on any CPU, in seconds.
double own_cpu_seconds();
// The time a process has run (user and system), in seconds, from the text
// of its /proc/PID/stat: "PID (NAME) STATE ..." with utime and stime the
// 14th and 15th fields, in clock ticks; the name may hold spaces and
// parentheses.  Empty when the text has no such fields.
std::optional<double> process_seconds_from(std::string_view proc_pid_stat);
// The same for a process of this program's, read now; empty when it is
// gone.
std::optional<double> process_cpu_seconds(int pid);
// The /proc/stat text now, for busy_share_between and cpu_busy_between.
std::string read_proc_stat();
// The CPUs this process may run on.
std::vector<int> allowed_cpus();

// The CPUs to measure on: of the allowed ones those that were nearly idle
// over the sampled interval, the idlest first; at least `least` of them,
// the idlest allowed ones when too few were idle.
std::vector<int> free_cpus(const std::vector<double>& busy, const std::vector<int>& allowed,
                           std::size_t least);

}  // namespace zembench::report
