#pragma once
// A report: where and how it was measured, and one series of run times per
// benchmark and edition.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "report/model/benchmarks.h"
#include "report/model/summary.h"

namespace zembench::report {

// The schema of the JSON exports.  Version 2 added the machine state to the
// context and the export of a comparison, version 3 the blocks of a series
// (which runs came from which worker process); exports of versions 1 and 2
// are still read.
inline constexpr const char* kJsonSchema = "zembench-report/3";
inline constexpr const char* kJsonSchemaSecond = "zembench-report/2";
inline constexpr const char* kJsonSchemaFirst = "zembench-report/1";

// The most runs a series may have, measured or read from an export.
inline constexpr std::size_t kMostRuns = 1'000'000;
// The range of a run time in seconds that an export may hold: a run of
// these benchmarks takes microseconds to milliseconds; a picosecond is
// below any clock's resolution and a day is no run at all.
inline constexpr double kShortestTime_s = 1e-12;
inline constexpr double kLongestTime_s = 86400;

// What makes figures drift, as Linux shows it; empty or NaN where it does
// not.
struct MachineState {
  double load_start = std::numeric_limits<double>::quiet_NaN();  // 1-minute load average
  double load_end = std::numeric_limits<double>::quiet_NaN();
  // The share of all CPUs' time that was busy over a short sample (0 to 1),
  // which unlike the load average does not lag behind the machine.
  double busy_start = std::numeric_limits<double>::quiet_NaN();
  double busy_end = std::numeric_limits<double>::quiet_NaN();
  int cpus_online = 0;
  std::string governor;  // the CPU frequency governor, e.g. "performance"
  std::string boost;     // turbo or boost state: "on", "off" or empty
  bool pinned = false;   // each measuring process was bound to one CPU
  std::string cpus;      // the CPUs measured on, e.g. "3" or "3,7"
};

struct Context {
  std::string version;
  std::string machine;   // processor architecture, e.g. x86_64
  std::string cpu;       // model name from the processor information
  std::string compiler;  // identification and version
  std::string flags;     // compiler flags as built
  std::string build_type;
  std::string commit;    // the sources' commit, "+dirty" when modified, "unknown"
  std::string built;     // when the program was built, ISO 8601 in UTC
  std::string date;      // ISO 8601 local time with its offset
  std::string host;      // may be empty
  std::string measured;  // one sentence on what the times are
  int warmup = 0;
  MachineState machine_state;
};

// The runs of a series that one worker process made, one after the other.
// A process is one draw of the memory layout, and its runs share that luck:
// the process, not the run, is the unit of a session's spread.
struct Block {
  std::size_t process = 0;  // the session's process, counted from 1
  std::size_t runs = 0;     // the next this many of the series' times
  double median = 0;        // seconds
  // The reference workload's time just after the block, on the same CPU
  // (seconds); NaN where it was not timed.
  double reference = std::numeric_limits<double>::quiet_NaN();
};

struct Series {
  Benchmark benchmark{};
  int edition = 1;
  std::vector<double> times;  // seconds, in the order measured
  Summary summary{};          // over the runs
  // In the order of the times, which they divide among them; empty when
  // every run came from one process (exports of versions 1 and 2, and
  // '--interleave').
  std::vector<Block> blocks;
};

struct Report {
  Context context;
  std::vector<Series> series;

  const Series* find(Benchmark b, int edition) const;
};

// The benchmarks of a report in the order first run.
std::vector<Benchmark> benchmarks_of(const Report& report);

// Times as text: the unit chosen for a value (ns, µs, ms or s so that it
// is at least 1), and a value written in a given unit.
struct TimeUnit {
  const char* name;
  double seconds;
};
TimeUnit unit_for(double seconds);
std::string in_unit(double seconds, TimeUnit unit, int decimals = 3);

// Above this 1-minute load per online CPU the machine counts as busy,
// where the busy share is not known (exports that do not hold it).
inline constexpr double kBusyLoadPerCpu = 0.5;
// Above this share of all CPUs busy with other work the machine counts as
// busy.
inline constexpr double kBusyShareWarning = 0.25;

// The one warning line about the machine, or empty: a busy share above
// kBusyShareWarning at the start or the end (or, where it is not known, a
// load above kBusyLoadPerCpu per CPU), or a frequency that can change.
std::string machine_warning(const MachineState& state);

}  // namespace zembench::report
