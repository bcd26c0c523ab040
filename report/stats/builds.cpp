/*
 * Compares each build with the baseline, then judges the series of all these comparisons together.
 * The comparisons and build_of grow in step, and the ordering and the list of slower series rely
 * on that to turn a comparison's position back into a build's index.
 */
#include "report/stats/builds.h"

#include <algorithm>

namespace zembench::report {

BuildsComparison compare_builds(std::vector<std::string> labels, std::vector<Report> reports,
                                std::size_t baseline,
                                const std::vector<std::vector<PairedBlocks>>& pairs,
                                std::string method, double threshold) {
  BuildsComparison c;
  c.labels = std::move(labels);
  c.reports = std::move(reports);
  c.baseline = baseline;
  c.method = std::move(method);
  c.threshold = threshold;
  std::vector<Comparison*> all;
  for (std::size_t b = 0; b < c.reports.size() && b < pairs.size(); ++b) {
    if (b == baseline) continue;
    c.against_baseline.push_back(
        compare_pairs(c.reports[baseline], c.reports[b], pairs[b], c.method, threshold));
    c.build_of.push_back(b);
  }
  // Pointers are taken once the vector is full, since push_back may move its elements. The
  // verdicts compare_pairs reached for one build alone are replaced here: with four comparisons of
  // two series, a smallest p of 2 / 256 is multiplied by 8, to 0.0625.
  for (Comparison& one : c.against_baseline) all.push_back(&one);
  decide_all(all);
  return c;
}

std::vector<std::size_t> builds_from_fastest(const BuildsComparison& c, Benchmark benchmark,
                                             int edition) {
  std::vector<std::pair<double, std::size_t>> ratios{{1.0, c.baseline}};
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    const SeriesComparison* found = nullptr;
    for (const SeriesComparison& s : c.against_baseline[i].series) {
      if (s.benchmark == benchmark && s.edition == edition) found = &s;
    }
    if (found == nullptr) return {};
    ratios.emplace_back(found->ratio, c.build_of[i]);
  }
  // Stable, so a build whose ratio is exactly 1 stays behind the baseline, which went in first.
  std::stable_sort(ratios.begin(), ratios.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> out;
  for (const auto& r : ratios) out.push_back(r.second);
  return out;
}

std::vector<std::pair<std::size_t, const SeriesComparison*>> slower_beyond(
    const BuildsComparison& c, double share) {
  std::vector<std::pair<std::size_t, const SeriesComparison*>> out;
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    // These pointers reach into c, which must outlive the result.
    for (const SeriesComparison* s : slower_beyond(c.against_baseline[i], share)) {
      out.emplace_back(c.build_of[i], s);
    }
  }
  return out;
}

}  // namespace zembench::report
