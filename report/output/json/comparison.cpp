/*
 * Builds the JSON export of a comparison between two reports. The method and its settings come
 * first, then both reports with their context and results, then one entry per compared series and
 * the overall geometric mean. Keys are kept when a value does not apply and hold null instead, so
 * a reader finds the same layout for each way of comparing.
 */
#include "report/output/json/json.h"

#include <cmath>

#include "report/output/json/value.h"
#include "report/output/texts.h"

namespace zembench::report {
namespace {

// Between two saved sessions compared by their processes: the reference's
// shift, each session's busy share, the factor their difference gave and
// the bounds a verdict's interval had to lie beyond; null elsewhere.
std::string saved_bounds_json(const Comparison& c) {
  // JSON has no notation for NaN or infinity, so a value that is not finite becomes null, as does
  // each of these values when processes are not the units.
  auto known = [&](double value) {
    return c.processes_as_units && std::isfinite(value) ? json::number(value) : std::string("null");
  };
  // This is a fragment from the middle of an object: its last member is not flagged as the final
  // one, so the caller must append another member after it.
  return member("reference_shift", known(c.reference_shift)) +
         member("busy_share_old", known(c.busy_old)) + member("busy_share_new", known(c.busy_new)) +
         member("busy_factor", known(c.busy_factor)) +
         member("faster_below", known(faster_bound(c))) +
         member("slower_above", known(slower_bound(c)));
}

}  // namespace

std::string comparison_to_json(const Comparison& c) {
  std::string out = "{\n";
  out += "  " + member("schema", json::quote(kJsonSchema)) + "\n";
  // The unit is chosen in order: one_session wins over processes_as_units, and "run" remains when
  // neither holds. With both set, the unit reads "pair of blocks" while the bounds and the drift
  // allowance are still written as numbers, since those look at processes_as_units alone.
  out += "  \"comparison\": {" + member("method", json::quote(c.method)) +
         member("one_session", c.one_session ? "true" : "false") +
         member("threshold_percent", json::number(c.threshold * 100)) +
         member("geomean_by_rounds", c.geomean_by_rounds ? "true" : "false") +
         saved_bounds_json(c) +
         member("unit", json::quote(c.one_session          ? "pair of blocks"
                                    : c.processes_as_units ? "process"
                                                           : "run")) +
         member("reference_scale", c.on_reference_scale ? "true" : "false") +
         member("drift_allowance",
                c.processes_as_units ? json::number(c.allowance) : std::string("null"), true) +
         "},\n";
  // The pairs hold pointers, so neither report is copied; they point into c, which outlives the
  // loop. The older report is written first, and both objects end in a comma because the
  // comparisons follow.
  for (const auto& [name, side] : {std::pair{"old", &c.older}, std::pair{"new", &c.newer}}) {
    out += std::string("  \"") + name + "\": {\n";
    out += "    \"context\": " + context_json(side->context, "    ") + ",\n";
    out += "    \"results\": " + results_json(*side, "    ") + "\n  },\n";
  }
  out += "  \"comparisons\": [";
  for (std::size_t i = 0; i < c.series.size(); ++i) {
    const SeriesComparison& s = c.series[i];
    // Each series gets an entry, so its index is enough to tell the first one, which takes no
    // comma before it.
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
  out += c.series.empty() ? "],\n" : "\n  ],\n";
  out += "  \"geomean\": ";
  // Unlike the entries of an array, this member is written even without a geometric mean, as null.
  // A mean that has no interval keeps its ratio and gets null for both bounds.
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
}  // namespace zembench::report
