/*
 * Writes a report, a comparison of two builds and one of several builds as CSV. Each writer starts
 * with a fixed header and adds a line per series, in which a value that is missing leaves an empty
 * field, so that the columns stay aligned. Numbers go through csv_number, and free text such as
 * commands, labels and verdicts through csv_field.
 */
#include "report/output/csv/csv.h"

#include <cmath>

#include "report/output/json/value.h"
#include "report/output/texts.h"
#include "report/stats/series_figures.h"

namespace zembench::report {

// NaN and infinity become an empty field.
std::string csv_number(double v) { return std::isfinite(v) ? json::number(v) : std::string(); }

// Quotes only a text that holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b becomes "a""b".
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string to_csv(const Report& report) {
  std::string out = "command,kernel,edition,runs,mean,stddev,median,min,max,q1,q3,mad,outliers\n";
  for (const Series& s : report.series) {
    const Summary& m = s.summary;
    // The kernel column holds the benchmark's letter.
    out += csv_field(command_name(s.benchmark, s.edition)) + ',' + info(s.benchmark).letter + ',' +
           std::to_string(s.edition) + ',' + std::to_string(m.runs) + ',' + csv_number(m.mean) +
           ',' + csv_number(m.stddev) + ',' + csv_number(m.median) + ',' + csv_number(m.min) + ',' +
           csv_number(m.max) + ',' + csv_number(m.q1) + ',' + csv_number(m.q3) + ',' +
           csv_number(m.mad) + ',' + std::to_string(m.outliers) + '\n';
  }
  return out;
}

std::string comparison_to_csv(const Comparison& c) {
  std::string out =
      "benchmark,edition,command,old_median,new_median,ratio,ci_low,ci_high,p_value,verdict,"
      "old_runs,new_runs\n";
  for (const SeriesComparison& s : c.series) {
    const Series* o = c.older.find(s.benchmark, s.edition);
    const Series* n = c.newer.find(s.benchmark, s.edition);
    // The p-value here is the raw one; builds_to_csv writes the adjusted one.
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
    out +=
        "geomean,,geometric mean,,," + csv_number(g.ratio) + ',' +
        (g.has_interval ? csv_number(g.ci_low) + ',' + csv_number(g.ci_high) : std::string(",")) +
        ",,,,\n";
  }
  return out;
}

std::string builds_to_csv(const BuildsComparison& c) {
  std::string out =
      "build,label,benchmark,edition,command,baseline_median,build_median,ratio,ci_low,ci_high,"
      "p_adjusted,verdict,rank\n";
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    // build_of runs parallel to against_baseline: entry i names the build compared there, and that
    // number also indexes labels.
    const std::size_t b = c.build_of[i];
    const std::string head = number_of(b) + ',' + csv_field(c.labels[b]) + ',';
    for (const SeriesComparison& s : c.against_baseline[i].series) {
      // Ranks are worked out per series, so a build can be first in one and last in another. With
      // the order 2, 0, 1, build 0 is found at position 1 and gets rank 2.
      const std::vector<std::size_t> order = builds_from_fastest(c, s.benchmark, s.edition);
      std::size_t rank = 0;
      while (rank < order.size() && order[rank] != b) ++rank;
      out += head + std::string(1, info(s.benchmark).letter) + ',' + std::to_string(s.edition) +
             ',' + csv_field(command_name(s.benchmark, s.edition)) + ',' +
             csv_number(s.old_median) + ',' + csv_number(s.new_median) + ',' +
             csv_number(s.ratio) + ',' +
             (s.has_interval ? csv_number(s.ci_low) + ',' + csv_number(s.ci_high)
                             : std::string(",")) +
             ',' + csv_number(s.p_adjusted) + ',' + csv_field(verdict_name(s.verdict)) + ',' +
             std::to_string(rank + 1) + '\n';
    }
    // Tests whether the optional holds a value. The row belongs to one build, so it repeats head,
    // and its last three fields, adjusted p-value, verdict and rank, stay empty.
    if (const std::optional<Geomean>& g = c.against_baseline[i].geomean) {
      out += head + "geomean,,geometric mean,,," + csv_number(g->ratio) + ',' +
             (g->has_interval ? csv_number(g->ci_low) + ',' + csv_number(g->ci_high)
                              : std::string(",")) +
             ",,,\n";
    }
  }
  return out;
}
}  // namespace zembench::report
