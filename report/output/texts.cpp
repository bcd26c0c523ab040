/*
 * Turns figures, machine states, builds and verdicts into the short phrases that tables and notes
 * use. The functions build on each other: ratios and bounds go through fixed_text, a build's text
 * takes in its identity, and a verdict's short form falls back on its full name. Empty build
 * fields are left out together with their separators. Nothing here keeps state, so the calls need
 * no order.
 */
#include "report/output/texts.h"

#include <cmath>
#include <cstdio>

namespace zembench::report {

std::string fixed_text(double value, int decimals) { return in_unit(value, {"", 1}, decimals); }

// Without an interval low and high are not read, so a caller may pass anything for them.
std::string interval_text(double ratio, double low, double high, bool has_interval) {
  if (!has_interval) return fixed_text(ratio, 3) + " (no interval)";
  return fixed_text(ratio, 3) + " [" + fixed_text(low, 3) + ", " + fixed_text(high, 3) + "]";
}

std::string machine_state_text(const MachineState& m) {
  std::string out;
  // The separator goes in only when a part is already there, so any of the parts below can be
  // absent.
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  // A plain run's header is written before its end load is known.
  if (std::isfinite(m.load_start) && !std::isfinite(m.load_end)) {
    add("load " + fixed_text(m.load_start, 2) + " at the start");
  } else if (std::isfinite(m.load_start) || std::isfinite(m.load_end)) {
    add("load " + fixed_text(m.load_start, 2) + " to " + fixed_text(m.load_end, 2));
  }
  if (std::isfinite(m.busy_start) && !std::isfinite(m.busy_end)) {
    // The busy figures are shares of 1, so 0.25 is written as 25 %.
    add("CPUs " + fixed_text(m.busy_start * 100, 0) + " % busy at the start");
  } else if (std::isfinite(m.busy_start) || std::isfinite(m.busy_end)) {
    add("CPUs " + fixed_text(m.busy_start * 100, 0) + " % to " + fixed_text(m.busy_end * 100, 0) +
        " % busy");
  }
  if (m.cpus_online > 0) add(std::to_string(m.cpus_online) + " CPUs online");
  if (!m.governor.empty()) add("governor " + m.governor);
  if (!m.boost.empty()) add("boost " + m.boost);
  // Pinned means each measuring process was bound to one CPU; a list of
  // several is the CPUs of all rounds, one process on each at a time.
  const bool several = m.cpus.find_first_of(",-") != std::string::npos;
  // Added in every case, so the text is never empty. A comma or a dash marks a list: "3" gives
  // "pinned to CPU 3", while "0-3,8" gets the words in brackets too.
  add(!m.pinned ? std::string("not pinned")
                : "pinned to CPU " + m.cpus + (several ? " (each process to one of them)" : ""));
  return out;
}

std::string build_identity(const Context& c) {
  std::string out;
  if (!c.commit.empty()) out = "commit " + c.commit;
  // One operand must be a std::string, as two bare literals cannot be joined with +.
  if (!c.built.empty()) out += (out.empty() ? "" : ", ") + std::string("built ") + c.built;
  return out;
}

std::string build_text(const Context& c) {
  std::string out = c.compiler.empty() ? std::string("unknown compiler") : c.compiler;
  if (!c.build_type.empty()) out += " (" + c.build_type + ")";
  if (!c.version.empty()) out += ", version " + c.version;
  if (const std::string id = build_identity(c); !id.empty()) out += ", " + id;
  if (!c.date.empty()) out += ", " + c.date;
  return out;
}

std::string percent_text(double share) {
  char text[32];
  // Three significant digits, not three decimals: 0.12345 becomes "12.3 %".
  std::snprintf(text, sizeof text, "%.3g %%", share * 100);
  return text;
}

std::string busy_bounds_text(const Comparison& c) {
  // One unknown share is enough to end here, since the difference needs both.
  if (!std::isfinite(c.busy_old) || !std::isfinite(c.busy_new)) {
    return "an export does not hold how busy the machine was, so that a difference of machine "
           "states is not in it";
  }
  const std::string states = percent_text(c.busy_old) + " of the CPUs busy with other work in "
                             "the old session and " + percent_text(c.busy_new) + " in the new";
  // A factor of exactly 1 leaves the bounds in place, so the two shares are all there is to say.
  if (c.busy_factor == 1) return states;
  return "with " + states + ", the bounds move out by a factor of " + fixed_text(c.busy_factor, 3) +
         " (1 + " + fixed_text(kBusyAllowance, 1) +
         " times the difference), so that a verdict needs the interval below " +
         fixed_text(faster_bound(c), 3) + " or above " + fixed_text(slower_bound(c), 3);
}

const char* verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFaster: return "faster";
    case Verdict::kSlower: return "slower";
    case Verdict::kFasterWithin: return "faster, within threshold";
    case Verdict::kSlowerWithin: return "slower, within threshold";
    case Verdict::kDrift: return "drift?";
    // Without a default case a compiler can warn of an enumerator missing here.
    case Verdict::kNoDifference: break;
  }
  return "no difference";
}

const char* verdict_word(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFasterWithin: return "faster, within";
    case Verdict::kSlowerWithin: return "slower, within";
    // Delegating keeps the other verdicts worded the same in both functions.
    default: return verdict_name(verdict);
  }
}

// Builds are numbered from 1 in the order given, as the tables name them.
std::string number_of(std::size_t build) { return std::to_string(build + 1); }

// The series of the session, in the order measured.
const std::vector<Series>& session_series(const BuildsComparison& c) {
  // The baseline's report stands for the session, so baseline must be a valid index into reports.
  return c.reports[c.baseline].series;
}

// The pointer leads into c.series and holds only while c lives and that vector is unchanged.
const SeriesComparison* find_series(const Comparison& c, Benchmark b, int edition) {
  for (const SeriesComparison& s : c.series) {
    if (s.benchmark == b && s.edition == edition) return &s;
  }
  return nullptr;
}

}  // namespace zembench::report
