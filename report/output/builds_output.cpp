/*
 * Writes the result of a session with several builds as plain text, JSON, CSV or Markdown. Each
 * form reads the same BuildsComparison and changes nothing in it; the ratios, intervals and
 * verdicts are already there, and only layout and wording are decided here. Reports and labels are
 * indexed by build, while against_baseline is indexed by comparison, with build_of telling which
 * build each comparison is about. Indexes count from 0 inside and from 1 in the output. The lists
 * by series follow the baseline's report, and the other builds' figures are looked up by benchmark
 * and edition.
 */
#include "report/output/builds_output.h"

#include <cstdio>

#include "report/model/utf8.h"
#include "report/output/compare.h"
#include "report/output/exports.h"
#include "report/output/json.h"
#include "report/output/text_report.h"
#include "report/output/texts.h"

namespace zembench::report {
namespace {

// The widest a line in the list from fastest to slowest may get before it is broken.
constexpr std::size_t kLineWidth = 78;
// The width of the name column in that list and the indent of its continued lines, so that wrapped
// builds stay below the first one.
constexpr std::size_t kOrderIndent = 15;

// Builds are numbered from 1 in the order given, as the tables name them.
std::string number_of(std::size_t build) { return std::to_string(build + 1); }

// snprintf stops at 31 characters and still ends the text, so an extreme ratio cannot overrun the
// buffer.
std::string ratio3(double r) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", r);
  return text;
}

// Searches the comparisons for one build's ratio in one series. The baseline is answered first, as
// 1, being divided by itself. An answer of 0 means that no such series was found.
double ratio_of(const BuildsComparison& c, std::size_t build, Benchmark b, int edition) {
  if (build == c.baseline) return 1;
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    // Entry i is about build build_of[i], not build i: with build_of holding 1 and 2, entry 0 is
    // about build 1, which is printed as 2.
    if (c.build_of[i] != build) continue;
    for (const SeriesComparison& s : c.against_baseline[i].series) {
      if (s.benchmark == b && s.edition == edition) return s.ratio;
    }
  }
  return 0;
}

// A series counts once for each build compared, as that is the number of p-values Holm's
// correction spans: two builds with 12 series each give 24.
std::size_t series_count(const BuildsComparison& c) {
  std::size_t n = 0;
  for (const Comparison& one : c.against_baseline) n += one.series.size();
  return n;
}

// The series of the session, in the order measured.
const std::vector<Series>& session_series(const BuildsComparison& c) {
  // A series missing from the baseline's report would be missing from every list that walks this
  // one.
  return c.reports[c.baseline].series;
}

}  // namespace

// The baseline must be a valid index into reports, and labels must be as long as reports, since
// both are indexed without a check.
std::string builds_text(const BuildsComparison& c) {
  const std::string base = number_of(c.baseline);
  std::string out = "Comparison of " + std::to_string(c.reports.size()) +
                    " builds, each / build " + base + ":\n";
  for (std::size_t b = 0; b < c.reports.size(); ++b) {
    out += wrapped_field(number_of(b) + (b == c.baseline ? " (base)" : ""),
                         printable(c.labels[b]) + ": " + build_with_flags(c.reports[b].context));
  }
  // The machine lines come from the baseline's report alone; a different state in another build's
  // report would not show.
  const MachineState& state = c.reports[c.baseline].context.machine_state;
  out += wrapped_field("machine", machine_state_text(state));
  if (const std::string w = machine_warning(state); !w.empty()) out += "  " + w + "\n";
  out += wrapped_field("method", c.method);
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    const std::string b = number_of(c.build_of[i]);
    out += "\nBuild " + b + " / build " + base + ":\n";
    // With build 1 as the baseline and build 3 compared, the headings read "build 1", "build 3"
    // and "3/1 [95 % CI]": the baseline is the divisor.
    out += comparison_table(c.against_baseline[i], "build " + base, "build " + b,
                            b + "/" + base + " [95 % CI]");
  }
  out += "\nFrom fastest to slowest (build and its ratio to build " + base + "):\n";
  for (const Series& s : session_series(c)) {
    const std::vector<std::size_t> order = builds_from_fastest(c, s.benchmark, s.edition);
    // With no build to rank the series gets no line here, while the JSON and Markdown forms keep
    // it with an empty list.
    if (order.empty()) continue;
    std::string line = "  " + command_name(s.benchmark, s.edition);
    // resize pads a short name and cuts one longer than 15 characters, so the first build starts
    // in the same column on every line.
    line.resize(kOrderIndent, ' ');
    std::size_t column = line.size();
    bool first = true;
    for (std::size_t b : order) {
      const std::string item = number_of(b) + " " + ratio3(ratio_of(c, b, s.benchmark, s.edition));
      // The 2 is the separator. Items like "2 0.953" take 7 characters: seven of them end at 15 +
      // 7 * 7 + 6 * 2 = 76, and an eighth would reach 85, so it moves to a new line. The first
      // item is exempt, or one wider than the line would be preceded by an empty line.
      if (!first && column + 2 + item.size() > kLineWidth) {
        line += "\n" + std::string(kOrderIndent, ' ');
        column = kOrderIndent;
        first = true;
      }
      // The comma operator puts both steps under the condition. The count has to move with the
      // text, or later breaks come too late.
      if (!first) line += "  ", column += 2;
      line += item;
      column += item.size();
      first = false;
    }
    out += line + "\n";
  }
  const double threshold = c.threshold;
  // Only the baseline's number, the count of series and the threshold follow the data. The 0.05
  // and the names of the tests are fixed words, so a change in how verdicts are reached must be
  // carried into this text by hand.
  out += "\n" + wrapped_field(
                    "", "A ratio below 1 means the build is faster than build " + base +
                            ".  Every round of the session started a fresh process of each build "
                            "on one CPU, and each build's block of a series is paired with build " +
                            base + "'s of the same round; the ratio is the median of the pairs' "
                            "ratios, with its binomial interval; p is the sign test's.  Holm p is "
                            "p after Holm's correction over all " +
                            std::to_string(series_count(c)) +
                            " series of all builds, the one that decides.  Faster or slower needs "
                            "Holm p below 0.05 and the interval wholly beyond the " +
                            percent_text(threshold) +
                            " threshold ('--threshold'); 'within' marks a significant difference "
                            "whose interval reaches inside it.  The order from fastest is that of "
                            "the ratios; only the verdicts say which differences hold.  The "
                            "geometric mean is taken per round of blocks, its interval over the "
                            "rounds.  The intervals cover the machine's state during this "
                            "session; between sessions the ratios can move by more.");
  return out;
}

// The JSON is put together by hand. member brings the comma after a value, and its last argument,
// true, leaves it out before a closing brace; a key added at the end of an object must take that
// argument over. The context and results are not written through member and get their commas here.
std::string builds_to_json(const BuildsComparison& c) {
  std::string out = "{\n";
  out += "  " + member("schema", json::quote(kBuildsSchema)) + "\n";
  // The threshold is held as a fraction and written in percent: 0.01 becomes 1.
  out += "  \"session\": {" + member("method", json::quote(c.method)) +
         member("threshold_percent", json::number(c.threshold * 100)) +
         member("unit", json::quote("pair of blocks")) +
         member("baseline", number_of(c.baseline), true) + "},\n";
  // Builds are numbered from 1 in the order given, as in the text.
  out += "  \"builds\": [";
  for (std::size_t b = 0; b < c.reports.size(); ++b) {
    out += b == 0 ? "\n    {" : ",\n    {";
    out += member("label", json::quote(c.labels[b])) + "\n     ";
    out += "\"context\": " + context_json(c.reports[b].context, "      ") + ",\n     ";
    out += "\"results\": " + results_json(c.reports[b], "      ") + "}";
  }
  out += "\n  ],\n  \"comparisons\": [";
  // A flag rather than a test of i, because entries come from two nested loops: if the first
  // comparison had no series, testing i would put a comma before the first entry.
  bool first = true;
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    for (const SeriesComparison& s : c.against_baseline[i].series) {
      out += first ? "\n    {" : ",\n    {";
      first = false;
      out += member("build", number_of(c.build_of[i]));
      out += member("benchmark", json::quote(std::string(1, info(s.benchmark).letter)));
      out += member("edition", std::to_string(s.edition));
      out += member("baseline_median", json::number(s.old_median));
      out += member("build_median", json::number(s.new_median));
      out += "\n     ";
      out += member("baseline_estimate", json::number(s.old_estimate));
      out += member("build_estimate", json::number(s.new_estimate));
      out += member("ratio", json::number(s.ratio));
      // null marks a missing interval, so that a reader does not take unset limits for real ones.
      out += member("ci_low", s.has_interval ? json::number(s.ci_low) : "null");
      out += member("ci_high", s.has_interval ? json::number(s.ci_high) : "null");
      out += member("p_value", json::number(s.p_value));
      out += member("p_adjusted", json::number(s.p_adjusted));
      out += member("pairs", std::to_string(s.units));
      out += member("verdict", json::quote(verdict_name(s.verdict)), true) + "}";
    }
  }
  // A list without entries is closed on the line that opened it, as [].
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"order\": [";
  // The flag is used again by each list, so it must be set back before the next one starts.
  first = true;
  for (const Series& s : session_series(c)) {
    std::string builds;
    for (std::size_t b : builds_from_fastest(c, s.benchmark, s.edition))
      builds += (builds.empty() ? "" : ", ") + number_of(b);
    out += first ? "\n    {" : ",\n    {";
    first = false;
    out += member("benchmark", json::quote(std::string(1, info(s.benchmark).letter))) +
           member("edition", std::to_string(s.edition)) +
           member("fastest_first", "[" + builds + "]", true) + "}";
  }
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"geomeans\": [";
  first = true;
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    const std::optional<Geomean>& g = c.against_baseline[i].geomean;
    // A comparison without a geometric mean is left out, so entries are to be matched by their
    // build number and not by position.
    if (!g) continue;
    out += first ? "\n    {" : ",\n    {";
    first = false;
    out += member("build", number_of(c.build_of[i])) +
           member("ratio", json::number(g->ratio)) +
           member("ci_low", g->has_interval ? json::number(g->ci_low) : "null") +
           member("ci_high", g->has_interval ? json::number(g->ci_high) : "null", true) + "}";
  }
  out += first ? "]\n" : "\n  ]\n";
  return out + "}\n";
}

// Writes a row per series of each comparison. Every row must fill the header's 13 columns, so
// fields without a value stay empty instead of being dropped.
std::string builds_to_csv(const BuildsComparison& c) {
  std::string out =
      "build,label,benchmark,edition,command,baseline_median,build_median,ratio,ci_low,ci_high,"
      "p_adjusted,verdict,rank\n";
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    const std::size_t b = c.build_of[i];
    const std::string head = number_of(b) + ',' + csv_field(c.labels[b]) + ',';
    for (const SeriesComparison& s : c.against_baseline[i].series) {
      const std::vector<std::size_t> order = builds_from_fastest(c, s.benchmark, s.edition);
      // Counts the builds ahead of this one; 1 is added when it is written. With the order 2, 1, 3
      // as printed, build 1 has one build ahead of it and gets rank 2.
      std::size_t rank = 0;
      while (rank < order.size() && order[rank] != b) ++rank;
      // Without an interval, a lone comma stands for two empty fields and keeps the columns after
      // it in place.
      out += head + std::string(1, info(s.benchmark).letter) + ',' + std::to_string(s.edition) +
             ',' + csv_field(command_name(s.benchmark, s.edition)) + ',' +
             csv_number(s.old_median) + ',' + csv_number(s.new_median) + ',' +
             csv_number(s.ratio) + ',' +
             (s.has_interval ? csv_number(s.ci_low) + ',' + csv_number(s.ci_high)
                             : std::string(",")) +
             ',' + csv_number(s.p_adjusted) + ',' + csv_field(verdict_name(s.verdict)) + ',' +
             std::to_string(rank + 1) + '\n';
    }
    if (const std::optional<Geomean>& g = c.against_baseline[i].geomean) {
      // The word geomean takes the place of the benchmark letter, and edition, medians, adjusted
      // p, verdict and rank stay empty. The commas still add up to 12, as in the header.
      out += head + "geomean,,geometric mean,,," + csv_number(g->ratio) + ',' +
             (g->has_interval ? csv_number(g->ci_low) + ',' + csv_number(g->ci_high)
                              : std::string(",")) +
             ",,,\n";
    }
  }
  return out;
}

std::string builds_to_markdown(const BuildsComparison& c) {
  const std::string base = number_of(c.baseline);
  std::string out = "Comparison of " + std::to_string(c.reports.size()) + " builds, each / build " +
                    base + " (" + c.method + "):\n\n";
  for (std::size_t b = 0; b < c.reports.size(); ++b) {
    const Context& ctx = c.reports[b].context;
    out += "- " + number_of(b) + (b == c.baseline ? " (baseline)" : "") + ": `" + c.labels[b] +
           "`, " + build_text(ctx);
    // Skipped when empty, as there would be nothing between the code marks.
    if (!ctx.flags.empty()) out += ", flags `" + ctx.flags + "`";
    out += "\n";
  }
  out += "\nThe p-value is adjusted by Holm's method over all series of all builds.  Faster or "
         "slower needs it below 0.05 and the interval wholly beyond the " +
         percent_text(c.threshold) + " threshold.\n";
  out += "\n| Benchmark | Edition |";
  // The rule grows together with the heading, two columns per compared build, because a Markdown
  // table needs both to have the same number of cells: two builds give 2 + 4 + 1 = 7.
  std::string rule = "|:---|---:|";
  // The headings follow build_of and the cells follow against_baseline, so the two must agree in
  // length and order.
  for (std::size_t b : c.build_of) {
    out += " " + number_of(b) + " / " + base + " [95 % CI] | Verdict |";
    rule += "---:|:---|";
  }
  out += " Fastest first |\n" + rule + ":---|\n";
  for (const Series& s : session_series(c)) {
    out += std::string("| ") + info(s.benchmark).letter + " " + info(s.benchmark).title + " | " +
           std::to_string(s.edition) + " |";
    for (const Comparison& one : c.against_baseline) {
      const SeriesComparison* found = nullptr;
      for (const SeriesComparison& x : one.series) {
        if (x.benchmark == s.benchmark && x.edition == s.edition) found = &x;
      }
      // A build without this series still takes its two cells, or the later builds would slide
      // under the wrong headings.
      if (found == nullptr) {
        out += " | |";
        continue;
      }
      out += " " + interval_text(found->ratio, found->ci_low, found->ci_high, found->has_interval) +
             " | " + verdict_name(found->verdict) + " |";
    }
    std::string order;
    for (std::size_t b : builds_from_fastest(c, s.benchmark, s.edition))
      order += (order.empty() ? "" : ", ") + number_of(b);
    out += " " + order + " |\n";
  }
  // A geometric mean has no verdict and no order, so those cells stay blank; the last one is
  // closed in the return.
  out += "| Geometric mean | |";
  for (const Comparison& one : c.against_baseline) {
    out += one.geomean ? " " + interval_text(one.geomean->ratio, one.geomean->ci_low,
                                             one.geomean->ci_high, one.geomean->has_interval) +
                             " | |"
                       : std::string(" | |");
  }
  return out + " |\n";
}

}  // namespace zembench::report
