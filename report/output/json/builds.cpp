/*
 * Builds the JSON export of a session of several builds by appending to one string, from top to
 * bottom. It writes the session's settings, then each build's context and results, then the
 * comparisons with the baseline, the order of the builds per series and the geometric means.
 * Arrays that may be empty or skip entries share one flag, reset before each array, which decides
 * both the separators and the closing bracket.
 */
#include "report/output/json/json.h"

#include "report/output/json/value.h"
#include "report/output/texts.h"

namespace zembench::report {

// Entries are matched by position: labels needs an element for each report, and build_of one for
// each element of against_baseline. The threshold is held as a fraction and written in percent, so
// 0.05 becomes 5.
std::string builds_to_json(const BuildsComparison& c) {
  std::string out = "{\n";
  out += "  " + member("schema", json::quote(kBuildsSchema)) + "\n";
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
  // The flag spans both loops because the array is flat: an index would start again at 0 with each
  // build and lose the comma between one build's last series and the next one's first.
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
      // Without an interval the bounds are written as null, so the keys stay present and the
      // stored numbers are not mistaken for bounds.
      out += member("ci_low", s.has_interval ? json::number(s.ci_low) : "null");
      out += member("ci_high", s.has_interval ? json::number(s.ci_high) : "null");
      out += member("p_value", json::number(s.p_value));
      out += member("p_adjusted", json::number(s.p_adjusted));
      out += member("pairs", std::to_string(s.units));
      out += member("verdict", json::quote(verdict_name(s.verdict)), true) + "}";
    }
  }
  // If nothing was written the bracket closes on the same line, giving [] instead of a bracket on
  // a line of its own.
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"order\": [";
  first = true;
  for (const Series& s : session_series(c)) {
    // An empty string means no build has been added yet, so the separator goes only between
    // numbers.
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
    // A build without a geometric mean gets no entry, so the array can be shorter than the list of
    // comparisons; the build number, not the position, tells whose entry it is.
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
}  // namespace zembench::report
