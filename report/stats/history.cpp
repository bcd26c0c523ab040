#include "report/stats/history.h"

#include <algorithm>
#include <utility>

namespace zembench::report {
namespace {

std::vector<std::pair<Benchmark, int>> keys_of(const Report& r) {
  std::vector<std::pair<Benchmark, int>> keys;
  for (const Series& s : r.series) keys.emplace_back(s.benchmark, s.edition);
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool in_blocks(const Report& r) {
  return std::all_of(r.series.begin(), r.series.end(),
                     [](const Series& s) { return !s.blocks.empty(); });
}

}  // namespace

bool changed(Verdict v) { return v == Verdict::kFaster || v == Verdict::kSlower; }

std::optional<History> make_history(std::vector<Report> reports, double threshold,
                                    std::string& error) {
  if (reports.size() < 2) {
    error = "a history needs two exports or more";
    return std::nullopt;
  }
  for (std::size_t i = 1; i < reports.size(); ++i) {
    if (in_blocks(reports[i]) != in_blocks(reports[0])) {
      error = "export " + std::to_string(i + 1) + " is " +
              (in_blocks(reports[i]) ? "measured in blocks over processes" : "measured run by run") +
              " and export 1 is not: a history compares exports of one family (schema 3 with "
              "blocks, or schemas 1 and 2)";
      return std::nullopt;
    }
    if (keys_of(reports[i]) != keys_of(reports[0])) {
      error = "export " + std::to_string(i + 1) +
              " holds other series than export 1: a history follows the same series in every "
              "export";
      return std::nullopt;
    }
  }
  History h;
  for (std::size_t i = 1; i < reports.size(); ++i) {
    h.steps.push_back(compare_saved(reports[i - 1], reports[i], threshold));
  }
  h.overall = compare_saved(reports.front(), reports.back(), threshold);
  h.reports = std::move(reports);
  return h;
}

}  // namespace zembench::report
