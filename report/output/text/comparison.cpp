/*
 * Formats a finished Comparison as text: a table with one row per series, then notes on how to
 * read it. comparison_table draws the table alone, under headings its caller chooses, so that
 * reports of two sides and of many builds can share it. comparison_text puts the two builds before
 * it and chooses the notes by the flags of the Comparison: one_session for paired blocks or
 * separate sessions, processes_as_units for processes' medians or single runs. Ratios, intervals
 * and verdicts are taken as given.
 */
#include "report/output/text/text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "report/model/utf8.h"
#include "report/output/texts.h"

namespace zembench::report {
namespace {

// The table's columns: 2 + 11 + 2 x 10 + 22 + 7 + 2 + 14 ("faster, within")
// = 78 characters.
constexpr std::size_t kName = 11, kTime = 10, kRatio = 22, kP = 7;

// The unit is chosen for each value by itself, so old and new in one row can carry different
// units.
std::string time_text(double seconds) {
  const TimeUnit u = unit_for(seconds);
  return in_unit(seconds, u, 2) + " " + u.name;
}

// A null series is one that a side does not have; its cell shows a dash.
std::string time_text(const Series* s) { return s == nullptr ? "-" : time_text(s->summary.median); }


std::string p_text(double p) {
  // Three decimals would show a tiny p as 0.000, which reads as exactly zero. 0.0004 gives
  // "<0.001", while 0.001 itself is still printed as a number.
  if (p < 0.001) return "<0.001";
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", p);
  return text;
}

// "0.912 [0.905, 0.919]", each number with fewer decimals the larger it is
// ("0.998 [0.971, 145.8]"), so that a wide interval keeps the column's
// width; "0.912 (no interval)" without one.
std::string ratio_text(double ratio, double low, double high, bool has_interval) {
  // Chosen for ratio and bounds separately: 0.998, 14.20 and 145.8 each take five characters, so
  // three such numbers with their brackets and blanks make 20, within the column's 22.
  auto decimals = [](double x) { return std::fabs(x) >= 100 ? 1 : std::fabs(x) >= 10 ? 2 : 3; };
  char text[96];
  if (!has_interval) {
    std::snprintf(text, sizeof text, "%.*f (no interval)", decimals(ratio), ratio);
  } else {
    std::snprintf(text, sizeof text, "%.*f [%.*f, %.*f]", decimals(ratio), ratio, decimals(low),
                  low, decimals(high), high);
  }
  return text;
}

}  // namespace

// Compiler and flags are named even when empty, as "unknown compiler" and "(none)"; the other
// parts drop out with their separators. printable runs once over the joined text, and callers
// append the result as it is, so a new part must be added before that return.
std::string build_with_flags(const Context& c) {
  std::string out = c.compiler.empty() ? std::string("unknown compiler") : c.compiler;
  if (!c.build_type.empty()) out += " (" + c.build_type + ")";
  if (!c.version.empty()) out += ", version " + c.version;
  if (const std::string id = build_identity(c); !id.empty()) out += ", " + id;
  out += ", flags " + (c.flags.empty() ? std::string("(none)") : "\"" + c.flags + "\"");
  if (!c.date.empty()) out += ", " + c.date;
  return printable(out);
}

std::string comparison_table(const Comparison& c, const std::string& old_head,
                             const std::string& new_head, const std::string& ratio_head) {
  std::string out =
      "  " + padded("series", kName, Align::kLeft) + padded(old_head, kTime, Align::kRight, 1) +
      padded(new_head, kTime, Align::kRight, 1) + padded(ratio_head, kRatio, Align::kRight, 1) +
      padded("Holm p", kP, Align::kRight, 1) + "  verdict\n";
  // Builds one row. A series with an entry in c.series gets ratio, p and verdict; otherwise the
  // row falls through to the two medians and a reason in the ratio column.
  auto row = [&](Benchmark b, int edition) {
    const Series* o = c.older.find(b, edition);
    const Series* n = c.newer.find(b, edition);
    const std::string name = "  " + padded(command_name(b, edition), kName, Align::kLeft);
    for (const SeriesComparison& s : c.series) {
      if (s.benchmark != b || s.edition != edition) continue;
      // These are the estimates, not the medians of the reports, so that new divided by old agrees
      // with the ratio beside them.
      return name + padded(time_text(s.old_estimate), kTime, Align::kRight, 1) +
             padded(time_text(s.new_estimate), kTime, Align::kRight, 1) +
             padded(ratio_text(s.ratio, s.ci_low, s.ci_high, s.has_interval), kRatio, Align::kRight,
                    1) +
             padded(p_text(s.p_adjusted), kP, Align::kRight, 1) + "  " + verdict_word(s.verdict) +
             "\n";
    }
    const std::string line = name + padded(time_text(o), kTime, Align::kRight, 1) +
                             padded(time_text(n), kTime, Align::kRight, 1);
    // The order of the tests matters: with both sides present and still no entry in c.series, the
    // last reason remains.
    const char* why = o == nullptr ? "only in new" : n == nullptr ? "only in old" : "no raw times";
    return line + padded(why, kRatio, Align::kRight, 1) + "\n";
  };
  std::vector<std::pair<Benchmark, int>> seen;
  for (const Report* r : {&c.older, &c.newer}) {
    for (const Series& s : r->series) {
      const std::pair<Benchmark, int> key{s.benchmark, s.edition};
      bool known = false;
      for (const auto& k : seen) known = known || k == key;
      if (known) continue;
      seen.push_back(key);
      out += row(s.benchmark, s.edition);
    }
  }
  if (c.geomean) {
    // The label spans the name and both time columns, 11 + 2 x 10 = 31, which puts the ratio under
    // the others. The row has no p and no verdict.
    out += "  " + padded("geometric mean", kName + 2 * kTime, Align::kLeft) +
           padded(ratio_text(c.geomean->ratio, c.geomean->ci_low, c.geomean->ci_high,
                             c.geomean->has_interval),
                  kRatio, Align::kRight, 1) +
           "\n";
  }
  return out;
}

std::string comparison_text(const Comparison& c, const std::string& older_name,
                            const std::string& newer_name) {
  const Context& oc = c.older.context;
  const Context& nc = c.newer.context;
  std::string out = "Comparison, new / old:\n";
  out += wrapped_field("old", printable(older_name) + ": " + build_with_flags(oc));
  out += wrapped_field("new", printable(newer_name) + ": " + build_with_flags(nc));
  // Both sides of one session share a machine, so the newer report's state serves for both.
  if (c.one_session) {
    out += wrapped_field("machine", machine_state_text(nc.machine_state));
    if (const std::string w = machine_warning(nc.machine_state); !w.empty()) out += "  " + w + "\n";
  }
  if (!c.method.empty()) out += wrapped_field("method", c.method);
  // An unknown processor on either side gives no warning, as nothing can be said to differ.
  if (!oc.cpu.empty() && !nc.cpu.empty() && oc.cpu != nc.cpu) {
    out += wrapped_field("warning", "the two reports come from different processors (" +
                                        printable(oc.cpu) + ", " + printable(nc.cpu) + ")");
  }
  out += "\n" + comparison_table(c, "old", "new", "new/old [95 % CI]");
  // Starting values that any series replaces. Without series fewest stays above units, so the note
  // takes the single count, "0 pairs", and not a range.
  std::size_t units = 0, fewest = SIZE_MAX;
  for (const SeriesComparison& s : c.series) {
    units = std::max(units, s.units);
    fewest = std::min(fewest, s.units);
  }
  out += "\n";
  std::string note = "A ratio below 1 means the new build is faster.  ";
  if (c.one_session) {
    // Rounds added where an interval was wide give series different counts.
    const std::string count = fewest < units ? std::to_string(fewest) + " to " + std::to_string(units)
                                             : std::to_string(units);
    note += "The ratio is the median of the ratios of " + count +
            (units == 1 ? " pair" : " pairs") +
            " of blocks per series, with its binomial interval; p is the sign test's.";
  } else {
    note += std::string("The ratio is the Hodges-Lehmann estimate over ") +
            (c.processes_as_units ? "the processes' medians (one per block of runs)" : "the runs") +
            ", with its rank interval; p is the Mann-Whitney U test's.";
  }
  bool too_few = false;
  // One series without an interval is enough to add the explanation.
  for (const SeriesComparison& s : c.series) too_few = too_few || !s.has_interval;
  if (too_few) {
    note += c.one_session
                ? "  No interval: fewer than 6 pairs of blocks cannot give a 95 % interval; "
                  "give '--blocks' and '--runs' of 6 or more."
                : "  No interval: too few runs for a 95 % interval; 4 on each side are "
                  "enough.";
  }
  if (c.on_reference_scale) {
    note +=
        "  Each process's median is divided by the time of a fixed reference loop run just "
        "after its block on the same CPU, which puts the two sessions on one scale of the "
        "machine's speed.";
  }
  // For processes as units the note spells out the allowance. A reference_shift of 1.02 adds "plus
  // the 2 %" and "slower", one of 0.97 "3 %" and "faster"; exactly 1 says that the loop ran alike.
  if (c.processes_as_units) {
    note +=
        "  The interval covers how the processes of each session spread, not what else "
        "changed between the sessions: a verdict needs it wholly beyond " +
        percent_text(c.allowance) + " (" + percent_text(kSessionAllowance) +
        ", the most that one build moved between two sessions on the test machine, " +
        (c.reference_shift == 1
             ? std::string("the reference loop having run alike")
             : "plus the " + percent_text(std::fabs(c.reference_shift - 1)) +
                   " by which the reference loop ran " +
                   (c.reference_shift > 1 ? "slower" : "faster") + " in the new session") +
        "); " + busy_bounds_text(c) +
        ", and a smaller difference it shows is \"drift?\".  '--against' measures both "
        "builds in one session and tells smaller differences apart.";
  } else if (!c.one_session) {
    note +=
        "  Drift of the machine between the two sessions is not in the interval: "
        "'--against' measures both builds in one session and avoids it.";
  }
  out += wrapped_field("", note);
  // What each figure of the table is, and the rules that decide.
  std::string rules = "Holm p is p after Holm's correction over the " +
                      std::to_string(c.series.size()) +
                      " series, the one that decides.  Old and new are the two sides' medians "
                      "(of all runs, or of the processes' medians where a process is the unit), "
                      "moved apart alike to the ratio, so that new / old is the ratio.  Faster or slower needs Holm p below 0.05 and the interval wholly "
                      "beyond the " +
                      percent_text(c.threshold) +
                      " threshold ('--threshold'); 'within' marks a significant difference "
                      "whose interval reaches inside it.";
  // Both conditions are needed: a geometric mean may exist without having been taken by rounds,
  // and then this sentence would be untrue.
  if (c.geomean && c.geomean_by_rounds) {
    rules += "  The geometric mean is taken per round of blocks, its interval over the rounds.";
  }
  if (c.one_session) {
    rules += "  The interval covers the machine's state during this session; between sessions "
             "the ratio can move by more.";
  }
  out += "\n" + wrapped_field("", rules);
  return out;
}

}  // namespace zembench::report
