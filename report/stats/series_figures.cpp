/*
 * Turns the summaries of a report's series into the ratio between a benchmark's two editions and
 * into short warning texts, where too few runs suppress the other checks.
 */
#include "report/stats/series_figures.h"

#include <cstdio>

namespace zembench::report {

std::optional<Ratio> edition_ratio(const Report& report, Benchmark b) {
  const Series* one = report.find(b, 1);
  const Series* two = report.find(b, 2);
  if (one == nullptr || two == nullptr) return std::nullopt;
  // The first argument is the denominator, so swapping the two would invert the ratio.
  return ratio_of_medians(one->summary, two->summary);
}

std::vector<std::string> warnings_for(const Series& s) {
  std::vector<std::string> out;
  const Summary& m = s.summary;
  if (m.runs == 0) return out;
  char text[96];
  if (m.runs < kFewestJudgedRuns) {
    std::snprintf(text, sizeof text, "only %zu %s, too few to judge", m.runs,
                  m.runs == 1 ? "run" : "runs");
    out.emplace_back(text);
    return out;
  }
  // The share must be exceeded: 1 outlier in 20 runs passes, 2 in 20 warn.
  if (static_cast<double>(m.outliers) > kOutlierShareWarning * static_cast<double>(m.runs)) {
    std::snprintf(text, sizeof text, "outliers %zu of %zu", m.outliers, m.runs);
    out.emplace_back(text);
  }
  // A zero median counts as no spread, which avoids dividing by it.
  const double spread = m.median > 0 ? kMadScale * m.mad / m.median : 0.0;
  if (spread > kNoiseWarning) {
    std::snprintf(text, sizeof text, "spread %.1f %%", 100.0 * spread);
    out.emplace_back(text);
  }
  // A series read back from a summary alone has no times to judge.
  if (m.runs > 1 && !s.times.empty() && s.times.front() > kSlowFirstRunFactor * m.median &&
      is_outlier(s.times.front(), m.median, m.mad)) {
    // Being an outlier is required too, so in a widely scattered series a high factor alone does
    // not warn.
    std::snprintf(text, sizeof text, "first run %.1fx median", s.times.front() / m.median);
    out.emplace_back(text);
  }
  return out;
}

}  // namespace zembench::report
