/*
 * Writes a comparison of two builds as JSON, CSV and Markdown. Each writer walks c.series in its
 * order and appends to one string, then adds the geometric mean if there is one. Whether an
 * interval is written hangs on has_interval, not on the values of ci_low and ci_high. The JSON
 * carries medians, estimates and both p-values; the CSV has the medians and the raw p-value, while
 * Markdown shows the estimates and the adjusted p-value.
 */
#include "report/output/comparison_exports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "report/output/exports.h"
#include "report/output/json.h"
#include "report/output/texts.h"

namespace zembench::report {
namespace {

// A p-value that is not finite becomes a dash. 0.0004 becomes "< 0.001" rather than a rounded
// zero, while 0.001 itself is still written as a number.
std::string p_text(double p) {
  if (!std::isfinite(p)) return "-";
  if (p < 0.001) return "< 0.001";
  return fixed_text(p, 3);
}

// The unit of a table: the one that suits the shortest median in it.
TimeUnit comparison_unit(const Comparison& c) {
  // Infinity stands for "no estimate yet": with no series it stays, and the unit is then chosen
  // for 1e-6, as it is for a shortest estimate of zero or below.
  double shortest = std::numeric_limits<double>::infinity();
  for (const SeriesComparison& s : c.series)
    shortest = std::min({shortest, s.old_estimate, s.new_estimate});
  return unit_for(std::isfinite(shortest) && shortest > 0 ? shortest : 1e-6);
}

}  // namespace

// The text is put together by hand, so the commas matter: the last member of an object passes true
// to member() so that no separator follows it.
std::string comparison_to_json(const Comparison& c) {
  std::string out = "{\n";
  out += "  " + member("schema", json::quote(kJsonSchema)) + "\n";
  // one_session is tested before processes_as_units when the unit is named, so a comparison with
  // both set is one of pairs of blocks. The drift allowance is null unless processes are the
  // units. The threshold is a fraction inside and a percentage here: 0.02 is written as 2.
  out += "  \"comparison\": {" + member("method", json::quote(c.method)) +
         member("one_session", c.one_session ? "true" : "false") +
         member("threshold_percent", json::number(c.threshold * 100)) +
         member("geomean_by_rounds", c.geomean_by_rounds ? "true" : "false") +
         member("unit", json::quote(c.one_session          ? "pair of blocks"
                                    : c.processes_as_units ? "process"
                                                           : "run")) +
         member("reference_scale", c.on_reference_scale ? "true" : "false") +
         member("drift_allowance",
                c.processes_as_units ? json::number(c.allowance) : std::string("null"), true) +
         "},\n";
  // Pointers to the two sides, so that the loop copies neither build's results.
  for (const auto& [name, side] : {std::pair{"old", &c.older}, std::pair{"new", &c.newer}}) {
    out += std::string("  \"") + name + "\": {\n";
    out += "    \"context\": " + context_json(side->context, "    ") + ",\n";
    out += "    \"results\": " + results_json(*side, "    ") + "\n  },\n";
  }
  out += "  \"comparisons\": [";
  for (std::size_t i = 0; i < c.series.size(); ++i) {
    const SeriesComparison& s = c.series[i];
    // The comma goes before each object but the first, so none is left after the last.
    out += i == 0 ? "\n    {" : ",\n    {";
    out += member("benchmark", json::quote(std::string(1, info(s.benchmark).letter)));
    out += member("edition", std::to_string(s.edition));
    out += member("old_median", json::number(s.old_median));
    out += member("new_median", json::number(s.new_median));
    out += "\n     ";
    out += member("old_estimate", json::number(s.old_estimate));
    out += member("new_estimate", json::number(s.new_estimate));
    out += member("ratio", json::number(s.ratio));
    out += member("ci_low", s.has_interval ? json::number(s.ci_low) : "null");
    out += member("ci_high", s.has_interval ? json::number(s.ci_high) : "null");
    out += member("p_value", json::number(s.p_value));
    out += member("p_adjusted", json::number(s.p_adjusted));
    out += member("verdict", json::quote(verdict_name(s.verdict)), true) + "}";
  }
  // An empty list closes on its own line as "[]"; otherwise the bracket goes below the last
  // object.
  out += c.series.empty() ? "],\n" : "\n  ],\n";
  out += "  \"geomean\": ";
  if (c.geomean) {
    out += "{" + member("ratio", json::number(c.geomean->ratio)) +
           member("ci_low", c.geomean->has_interval ? json::number(c.geomean->ci_low) : "null") +
           member("ci_high", c.geomean->has_interval ? json::number(c.geomean->ci_high) : "null",
                  true) +
           "}\n";
  } else {
    out += "null\n";
  }
  return out + "}\n";
}

// The header names twelve columns, and each row must fill or leave empty the same twelve.
std::string comparison_to_csv(const Comparison& c) {
  std::string out =
      "benchmark,edition,command,old_median,new_median,ratio,ci_low,ci_high,p_value,verdict,"
      "old_runs,new_runs\n";
  for (const SeriesComparison& s : c.series) {
    // Run counts come from the builds' own series; a side in which find() has no such series
    // leaves its field empty.
    const Series* o = c.older.find(s.benchmark, s.edition);
    const Series* n = c.newer.find(s.benchmark, s.edition);
    // Without an interval a single comma stands for two empty fields, so the p-value stays in its
    // column.
    out +=
        std::string(1, info(s.benchmark).letter) + ',' + std::to_string(s.edition) + ',' +
        csv_field(command_name(s.benchmark, s.edition)) + ',' + csv_number(s.old_median) + ',' +
        csv_number(s.new_median) + ',' + csv_number(s.ratio) + ',' +
        (s.has_interval ? csv_number(s.ci_low) + ',' + csv_number(s.ci_high) : std::string(",")) +
        ',' + csv_number(s.p_value) + ',' + csv_field(verdict_name(s.verdict)) + ',' +
        (o != nullptr ? std::to_string(o->summary.runs) : "") + ',' +
        (n != nullptr ? std::to_string(n->summary.runs) : "") + '\n';
  }
  // The geometric mean over all series: a row of its own, named so.
  if (c.geomean) {
    const Geomean& g = *c.geomean;
    // The commas place the ratio in the sixth column and leave edition, medians, p-value, verdict
    // and run counts empty: four commas after the interval make columns nine to twelve.
    out +=
        "geomean,,geometric mean,,," + csv_number(g.ratio) + ',' +
        (g.has_interval ? csv_number(g.ci_low) + ',' + csv_number(g.ci_high) : std::string(",")) +
        ",,,,\n";
  }
  return out;
}

std::string comparison_to_markdown(const Comparison& c) {
  std::string out = "Comparison, new / old";
  if (!c.method.empty()) out += " (" + c.method + ")";
  out += ":\n\n";
  for (const auto& [name, side] : {std::pair{"old", &c.older}, std::pair{"new", &c.newer}}) {
    const Context& ctx = side->context;
    out += std::string("- ") + name + ": " + build_text(ctx);
    if (!ctx.flags.empty()) out += ", flags `" + ctx.flags + "`";
    out += "; " + machine_state_text(ctx.machine_state) + "\n";
  }
  if (!c.one_session) {
    out +=
        "\nThe two sides were measured in different sessions: drift of the machine between them is "
        "not in the intervals; --against measures both in one session.\n";
  }
  out += "\nOld and new are the two sides' medians of all runs, moved apart alike to the ratio, "
         "so that new / old is the ratio.  The p-value is adjusted by Holm's method over the "
         "series.  Faster or slower needs it below 0.05 and the interval wholly beyond the " +
         percent_text(c.threshold) + " threshold.\n";
  // One unit for the whole table, so that the rows can be compared by eye and the heads can name
  // it.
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
  if (c.geomean) {
    // Seven cells like the other rows, the edition, times, p-value and verdict left blank.
    out += "| Geometric mean | | | | " +
           interval_text(c.geomean->ratio, c.geomean->ci_low, c.geomean->ci_high,
                         c.geomean->has_interval) +
           " | | |\n";
  }
  return out;
}

}  // namespace zembench::report
