/*
 * Turns the kernel's running counters into shares by subtracting one /proc/stat text from a later
 * one. cpu_ticks and total_ticks parse a text into pairs of busy and all ticks, the share
 * functions divide the differences, and free_cpus ranks CPUs by the result. Readers such as
 * read_busy_share and read_machine_state take one text, sleep, then take the next, so they block
 * their caller. Text that cannot be read arrives as an empty string, which the parsers answer with
 * an empty optional, string or vector. Nothing is kept between calls.
 */
#include "report/measure/machine_state.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace zembench::report {
namespace {

// A CPU busier than this share over the sample counts as taken.
constexpr double kIdleShare = 0.2;

std::string file_text(const char* path) {
  std::ifstream in(path);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Kernel files end their values with a newline, so callers compare this word and not the raw text.
// The answer is a copy and outlives the text it came from.
std::string first_word(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t\n");
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_first_of(" \t\n", begin);
  return std::string(
      text.substr(begin, end == std::string_view::npos ? text.size() - begin : end - begin));
}

}  // namespace

std::optional<double> load_from(std::string_view loadavg) {
  const std::string word = first_word(loadavg);
  if (word.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  // The whole word must be a number: "busy" stops at its first character and "1.5x" at the x.
  // Written as !(v >= 0), the test also refuses NaN, which v < 0 would let through.
  if (end == word.c_str() || *end != '\0' || !(v >= 0)) return std::nullopt;
  return v;
}

std::string boost_from(std::string_view cpufreq_boost, std::string_view no_turbo) {
  const std::string boost = first_word(cpufreq_boost);
  if (boost == "1") return "on";
  if (boost == "0") return "off";
  // The second file has the opposite sense, 0 meaning on, and is consulted only when the first
  // gave neither 0 nor 1.
  const std::string turbo_off = first_word(no_turbo);
  if (turbo_off == "0") return "on";
  if (turbo_off == "1") return "off";
  return {};
}

std::string cpu_list_text(const std::vector<int>& cpus) {
  std::string out;
  // Each pass takes one run of consecutive numbers, i to j, and goes on after it. The list must be
  // ascending for runs to be found.
  for (std::size_t i = 0; i < cpus.size();) {
    std::size_t j = i;
    while (j + 1 < cpus.size() && cpus[j + 1] == cpus[j] + 1) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(cpus[i]);
    // Two neighbours are written with a comma and only three or more with a dash: 4, 5, 9, 11, 12,
    // 13 gives "4,5,9,11-13".
    if (j > i) out += (j == i + 1 ? "," : "-") + std::to_string(cpus[j]);
    i = j + 1;
  }
  return out;
}

namespace {

// The ticks of a CPU line of /proc/stat after its name, "user nice system
// idle iowait irq softirq steal ...", summed into busy and all: idle and
// iowait are the idle time.  Answers how many fields it read.
int sum_ticks(std::istream& fields, double& busy, double& all) {
  int k = 0;
  for (double v = 0; fields >> v; ++k) {
    all += v;
    if (k != 3 && k != 4) busy += v;
  }
  return k;
}

// Per CPU of a /proc/stat text ("cpuN ..." lines), its busy ticks and all
// its ticks; NaN for CPUs it does not show.
std::vector<std::pair<double, double>> cpu_ticks(std::string_view text) {
  std::vector<std::pair<double, double>> out;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    // The digit after "cpu" keeps out the line of totals, which has a space there.
    if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
    std::istringstream fields(line.substr(3));
    std::size_t cpu = 0;
    fields >> cpu;
    double busy = 0, all = 0;
    sum_ticks(fields, busy, all);
    // Bounds the resize below, so that an odd number in the text cannot ask for a huge vector.
    if (cpu > 4096) continue;
    // Numbers skipped in the text, such as CPUs offline, stay NaN, so the index is always the
    // CPU's number.
    if (out.size() <= cpu) out.resize(cpu + 1, {NAN, NAN});
    out[cpu] = {busy, all};
  }
  return out;
}

// The kernel's clock ticks per second, in which /proc counts CPU time.
double ticks_per_second() {
  const long hz = sysconf(_SC_CLK_TCK);
  return static_cast<double>(hz > 0 ? hz : 100);
}

// Seconds of this program's own work in clock ticks.
double own_ticks_of(double own_s) { return std::max(own_s, 0.0) * ticks_per_second(); }

}  // namespace

std::vector<double> cpu_busy_between(std::string_view stat_before, std::string_view stat_after) {
  const auto before = cpu_ticks(stat_before), after = cpu_ticks(stat_after);
  std::vector<double> busy(std::min(before.size(), after.size()), NAN);
  for (std::size_t i = 0; i < busy.size(); ++i) {
    // With busy 10 of 60 ticks before and 60 of 160 after, the share is 50 / 100 = 0.5. NaN on
    // either side makes this difference NaN, which fails both tests below and leaves the CPU
    // unknown.
    const double all = after[i].second - before[i].second;
    if (all > 0)
      busy[i] = (after[i].first - before[i].first) / all;
    else if (all == 0)
      busy[i] = 0;
  }
  return busy;
}

std::optional<double> others_busy_between(std::string_view stat_before, std::string_view stat_after,
                                          const std::vector<int>& ours, double own_s) {
  // The workers' CPUs count with their time, as idle: they were idle
  // enough to be chosen, and what ran there was mostly this program.
  const auto before = cpu_ticks(stat_before), after = cpu_ticks(stat_after);
  double busy = 0, all = 0;
  for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
    const double b = after[i].first - before[i].first, a = after[i].second - before[i].second;
    // A CPU missing from one text, or whose counters went backwards, is left out of both sums.
    if (!std::isfinite(b) || !std::isfinite(a) || a < 0 || b < 0) continue;
    all += a;
    if (std::find(ours.begin(), ours.end(), static_cast<int>(i)) == ours.end()) busy += b;
  }
  if (!(all > 0)) return std::nullopt;
  // With 400 ticks in all, 70 of them busy outside ours and 30 our own, the share is 40 / 400 =
  // 0.1. Own work can exceed the busy ticks counted here, hence the clamp at 0.
  return std::clamp((busy - own_ticks_of(own_s)) / all, 0.0, 1.0);
}

namespace {

// The busy ticks and all ticks of all CPUs together (the "cpu ..." line).
std::optional<std::pair<double, double>> total_ticks(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu ", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    double busy = 0, all = 0;
    // The idle time is the fourth field; with fewer, everything would look busy.
    if (sum_ticks(fields, busy, all) < 4) return std::nullopt;
    return std::pair{busy, all};
  }
  return std::nullopt;
}

std::optional<double> busy_share_less(std::string_view stat_before, std::string_view stat_after,
                                      double own_ticks) {
  const auto before = total_ticks(stat_before), after = total_ticks(stat_after);
  if (!before || !after) return std::nullopt;
  const double all = after->second - before->second;
  const double busy = after->first - before->first;
  // Guards the division and refuses counters that ran backwards.
  if (!(all > 0) || busy < 0) return std::nullopt;
  return std::clamp((busy - own_ticks) / all, 0.0, 1.0);
}

}  // namespace

std::optional<double> busy_share_between(std::string_view stat_before, std::string_view stat_after) {
  return busy_share_less(stat_before, stat_after, 0);
}

SampleShares shares_less_own(const CpuSample& sample, int own_cpu, double own_s) {
  // No more comes out than that CPU showed busy: the ticks fall where they
  // fall, and the rest of the own work went unseen.
  SampleShares out;
  out.per_cpu = cpu_busy_between(sample.before, sample.after);
  // Stays 0 when own_cpu is negative, not shown or was not busy, and then nothing is taken from
  // the total either.
  double taken = 0;
  const auto before = cpu_ticks(sample.before), after = cpu_ticks(sample.after);
  const std::size_t cpu = static_cast<std::size_t>(own_cpu);
  if (own_cpu >= 0 && cpu < out.per_cpu.size() && cpu < before.size() && cpu < after.size()) {
    const double busy = after[cpu].first - before[cpu].first;
    const double all = after[cpu].second - before[cpu].second;
    if (all > 0 && busy > 0) {
      // If the CPU showed 3 busy ticks of 4 and own_s is worth 9, only 3 are taken: its share
      // becomes 0, and a total of 7 busy in 12 becomes 4 / 12.
      taken = std::min(own_ticks_of(own_s), busy);
      out.per_cpu[cpu] = std::clamp((busy - taken) / all, 0.0, 1.0);
    }
  }
  out.all = busy_share_less(sample.before, sample.after, taken);
  return out;
}

std::string read_proc_stat() { return file_text("/proc/stat"); }

std::optional<double> read_busy_share() {
  const std::string before = read_proc_stat();
  std::this_thread::sleep_for(std::chrono::milliseconds(kBusySample_ms));
  return busy_share_between(before, read_proc_stat());
}

std::optional<double> read_load() { return load_from(file_text("/proc/loadavg")); }

std::vector<int> allowed_cpus() {
  std::vector<int> out;
  cpu_set_t set;
  CPU_ZERO(&set);
  // A failed call gives an empty list, which read_machine_state reports as not pinned.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) out.push_back(cpu);
  }
  return out;
}

double own_cpu_seconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::optional<double> process_seconds_from(std::string_view proc_pid_stat) {
  // The last parenthesis is sought because the name may hold some itself, as in "17 (a) b (c d)
  // R".
  const std::size_t name_end = proc_pid_stat.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::istringstream fields{std::string(proc_pid_stat.substr(name_end + 1))};
  // After the name: the state (field 3), then fields 4 to 13, utime, stime.
  std::string field;
  // Skips eleven fields, 3 to 13, read as strings since the state is a letter.
  for (int k = 3; k < 14; ++k) {
    if (!(fields >> field)) return std::nullopt;
  }
  double utime = 0, stime = 0;
  if (!(fields >> utime >> stime) || utime < 0 || stime < 0) return std::nullopt;
  return (utime + stime) / ticks_per_second();
}

std::optional<double> process_cpu_seconds(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  // For a process that is gone the text is empty, has no parenthesis and so gives no value.
  return process_seconds_from(file_text(path.c_str()));
}

MachineState read_machine_state(CpuSample* sample) {
  MachineState m;
  // A reading that fails leaves the field at its default in MachineState, here and for busy_start.
  if (std::optional<double> load = read_load()) m.load_start = *load;
  CpuSample taken;
  taken.before = read_proc_stat();
  std::this_thread::sleep_for(std::chrono::milliseconds(kBusySample_ms));
  taken.after = read_proc_stat();
  if (std::optional<double> busy = busy_share_between(taken.before, taken.after))
    m.busy_start = *busy;
  // Comes after the share is computed, because the move gives the two texts away.
  if (sample != nullptr) *sample = std::move(taken);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  m.cpus_online = online > 0 ? static_cast<int>(online) : 0;
  m.governor = first_word(file_text("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor"));
  m.boost = boost_from(file_text("/sys/devices/system/cpu/cpufreq/boost"),
                       file_text("/sys/devices/system/cpu/intel_pstate/no_turbo"));
  const std::vector<int> cpus = allowed_cpus();
  m.pinned = cpus.size() == 1;
  m.cpus = cpu_list_text(cpus);
  return m;
}

std::vector<int> free_cpus(const std::vector<double>& busy, const std::vector<int>& allowed,
                           std::size_t least) {
  std::vector<std::pair<double, int>> ranked;
  for (int cpu : allowed) {
    // A CPU without a finite share counts as fully busy, so it is chosen last. This also keeps NaN
    // out of the sort, whose comparison would not be a valid order with it.
    const double b = cpu >= 0 && static_cast<std::size_t>(cpu) < busy.size() &&
                             std::isfinite(busy[static_cast<std::size_t>(cpu)])
                         ? busy[static_cast<std::size_t>(cpu)]
                         : 1.0;
    ranked.emplace_back(b, cpu);
  }
  // Stable, so equally busy CPUs keep their order in allowed.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> out;
  for (const auto& [b, cpu] : ranked) {
    // With shares 0.5, 0 and 1 and least 2, CPU 1 passes as idle and CPU 0 fills the count. When
    // allowed holds fewer than least, all of it is returned.
    if (b < kIdleShare || out.size() < least) out.push_back(cpu);
  }
  return out;
}

}  // namespace zembench::report
