/*
 * Turns a report, a comparison of two builds and a session of several builds into Markdown text.
 * Each writer appends notes, a header, an alignment rule and then the rows to one string. Where
 * times are shown, a single unit is chosen before the header is written, so that the cells of a
 * column can be compared by eye. The header, the rule and the rows must keep the same number of
 * cells, so a column added to one has to be added to the others.
 */
#include "report/output/markdown/markdown.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "report/output/text/text.h"
#include "report/output/texts.h"
#include "report/stats/series_figures.h"

namespace zembench::report {
namespace {

// The unit of a Markdown table: the one that suits its shortest median.
TimeUnit table_unit(const Report& report) {
  // Starting from infinity lets an empty report be noticed, which then gets the unit for 1e-6 s. A
  // NaN median is passed over, because std::min keeps its first argument when the comparison is
  // false.
  double shortest = std::numeric_limits<double>::infinity();
  for (const Series& s : report.series) shortest = std::min(shortest, s.summary.median);
  return unit_for(std::isfinite(shortest) ? shortest : 1e-6);
}

std::string p_text(double p) {
  // A p-value that is missing or not finite shows as a dash. A small one is given as a bound,
  // since 0.0004 would vanish in three decimals.
  if (!std::isfinite(p)) return "-";
  if (p < 0.001) return "< 0.001";
  return fixed_text(p, 3);
}

// The unit of a table: the one that suits the shortest median in it.
TimeUnit comparison_unit(const Comparison& c) {
  // Both sides' estimates count, so the faster build may set the unit. Keeping shortest first in
  // the list means that a NaN estimate does not replace it.
  double shortest = std::numeric_limits<double>::infinity();
  for (const SeriesComparison& s : c.series)
    shortest = std::min({shortest, s.old_estimate, s.new_estimate});
  return unit_for(std::isfinite(shortest) && shortest > 0 ? shortest : 1e-6);
}

}  // namespace

std::string to_markdown(const Report& report) {
  const TimeUnit u = table_unit(report);
  const std::string unit = std::string(" [") + u.name + "]";
  std::string out = "| Benchmark | Edition | Median" + unit + " | Mean" + unit + " | Std. dev." +
                    unit + " | Min" + unit + " | Max" + unit + " | Runs | Edition 2 / 1 |\n";
  out += "|:---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (Benchmark b : benchmarks_of(report)) {
    // Both editions are looked up below and dereferenced without a check once r holds a value, so
    // this relies on edition_ratio answering one only when the report has both.
    const std::optional<Ratio> r = edition_ratio(report, b);
    for (int edition : {1, 2}) {
      const Series* s = report.find(b, edition);
      // An edition that was not measured gets no row.
      if (s == nullptr) continue;
      // A series with blocks is summed up over its processes. The runs cell below therefore counts
      // the times themselves and takes m.runs only for a series without blocks.
      const Summary m = s->blocks.empty() ? s->summary : process_summary(*s);
      std::string relative;
      // Three decimals, as on standard output, so that the uncertainty of
      // a steady ratio does not round to nothing.
      const std::optional<PairedRatio> paired =
          r ? paired_ratio(*report.find(b, 1), *report.find(b, 2)) : std::nullopt;
      // Edition 1 is the base of the ratio and reads exactly 1.000. Edition 2 shows the paired
      // ratio if there is one and otherwise the plain ratio with its uncertainty. Without a ratio
      // the cell stays empty.
      if (r && edition == 1) {
        relative = "1.000";
      } else if (paired) {
        relative = paired_ratio_text(*paired);
      } else if (r) {
        // A unit with no name and a scale of 1 prints the bare ratio.
        relative = in_unit(r->value, {"", 1}, 3) + " ± " + in_unit(r->uncertainty, {"", 1}, 3);
      }
      out += std::string("| ") + info(b).letter + " " + info(b).title + " | " +
             std::to_string(edition) + " | " + in_unit(m.median, u) + " | " + in_unit(m.mean, u) +
             " | " + in_unit(m.stddev, u) + " | " + in_unit(m.min, u) + " | " + in_unit(m.max, u) +
             " | " + std::to_string(s->blocks.empty() ? m.runs : s->times.size()) + " | " +
             relative + " |\n";
    }
  }
  return out;
}

std::string comparison_to_markdown(const Comparison& c) {
  std::string out = "Comparison, new / old";
  if (!c.method.empty()) out += " (" + c.method + ")";
  out += ":\n\n";
  // The pairs hold pointers, so neither side's report is copied for the loop.
  for (const auto& [name, side] : {std::pair{"old", &c.older}, std::pair{"new", &c.newer}}) {
    const Context& ctx = side->context;
    out += std::string("- ") + name + ": " + build_text(ctx);
    if (!ctx.flags.empty()) out += ", flags `" + ctx.flags + "`";
    out += "; " + machine_state_text(ctx.machine_state) + "\n";
  }
  // Sides measured in one session share the machine's drift, so the warning is left out for them.
  if (!c.one_session) {
    out +=
        "\nThe two sides were measured in different sessions: drift of the machine between them is "
        "not in the intervals; --against measures both in one session.\n";
  }
  if (c.processes_as_units) {
    out += "\nA verdict needs the interval wholly beyond an allowance of " +
           percent_text(c.allowance) + " for that drift (" + percent_text(kSessionAllowance) +
           " and the reference loop's shift between the sessions); " + busy_bounds_text(c) +
           ".\n";
  }
  // The 0.05 is part of the text while the threshold comes from the comparison, so a change to the
  // limit for p-values has to be made here too.
  out += "\nOld and new are the two sides' medians of all runs, moved apart alike to the ratio, "
         "so that new / old is the ratio.  The p-value is adjusted by Holm's method over the "
         "series.  Faster or slower needs it below 0.05 and the interval wholly beyond the " +
         percent_text(c.threshold) + " threshold.\n";
  const TimeUnit u = comparison_unit(c);
  const std::string unit = std::string(" [") + u.name + "]";
  out += "\n| Benchmark | Edition | Old" + unit + " | New" + unit +
         " | New / old [95 % CI] | Holm p-value | Verdict |\n";
  out += "|:---|---:|---:|---:|---:|---:|:---|\n";
  for (const SeriesComparison& s : c.series) {
    out += std::string("| ") + info(s.benchmark).letter + " " + info(s.benchmark).title + " | " +
           std::to_string(s.edition) + " | " + in_unit(s.old_estimate, u) + " | " +
           in_unit(s.new_estimate, u) + " | " +
           interval_text(s.ratio, s.ci_low, s.ci_high, s.has_interval) + " | " +
           p_text(s.p_adjusted) +
           " | " + verdict_name(s.verdict) + " |\n";
  }
  // The mean has no edition, times, p-value or verdict. Those cells stay blank but are still
  // written, which keeps the row at seven cells.
  if (c.geomean) {
    out += "| Geometric mean | | | | " +
           interval_text(c.geomean->ratio, c.geomean->ci_low, c.geomean->ci_high,
                         c.geomean->has_interval) +
           " | | |\n";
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
    if (!ctx.flags.empty()) out += ", flags `" + ctx.flags + "`";
    out += "\n";
  }
  out += "\nThe p-value is adjusted by Holm's method over all series of all builds.  Faster or "
         "slower needs it below 0.05 and the interval wholly beyond the " +
         percent_text(c.threshold) + " threshold.\n";
  // Each compared build adds two columns, so the header and the rule grow in the same loop. Two
  // builds against a baseline give 2 + 2 x 2 + 1 = 7 columns.
  out += "\n| Benchmark | Edition |";
  std::string rule = "|:---|---:|";
  for (std::size_t b : c.build_of) {
    out += " " + number_of(b) + " / " + base + " [95 % CI] | Verdict |";
    rule += "---:|:---|";
  }
  out += " Fastest first |\n" + rule + ":---|\n";
  for (const Series& s : session_series(c)) {
    out += std::string("| ") + info(s.benchmark).letter + " " + info(s.benchmark).title + " | " +
           std::to_string(s.edition) + " |";
    // The cells follow against_baseline while the header followed build_of, so the two must list
    // the builds in the same order.
    for (const Comparison& one : c.against_baseline) {
      const SeriesComparison* found = nullptr;
      for (const SeriesComparison& x : one.series) {
        if (x.benchmark == s.benchmark && x.edition == s.edition) found = &x;
      }
      // A build without this series still fills its two cells, or the later columns would shift to
      // the left.
      if (found == nullptr) {
        out += " | |";
        continue;
      }
      out += " " + interval_text(found->ratio, found->ci_low, found->ci_high, found->has_interval) +
             " | " + verdict_name(found->verdict) + " |";
    }
    // The builds are joined with commas, the fastest first, as in "2, 1, 3".
    std::string order;
    for (std::size_t b : builds_from_fastest(c, s.benchmark, s.edition))
      order += (order.empty() ? "" : ", ") + number_of(b);
    out += " " + order + " |\n";
  }
  // The edition cell is blank here, as are each build's verdict and the last cell, which the
  // return closes.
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
