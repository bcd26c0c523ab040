#pragma once
// Two reports side by side: for every series in both, the two medians and
// the ratio of the medians, newer / older, with its uncertainty.
#include <string>

#include "report/results.h"

namespace zembench::report {

struct ComparedSeries {
  Benchmark benchmark{};
  int edition = 1;
  const Series* old_series = nullptr;  // nullptr: only in the newer report
  const Series* new_series = nullptr;  // nullptr: only in the older report
  std::optional<Ratio> ratio;          // new / old, when both have it
};

std::vector<ComparedSeries> compare_reports(const Report& older, const Report& newer);
std::string comparison_text(const Report& older, const std::string& older_name,
                            const Report& newer, const std::string& newer_name);

}  // namespace zembench::report
