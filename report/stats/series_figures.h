#pragma once
// Figures of a report's series that take statistics: the ratio of the two
// editions and the warnings that make a series doubtful.
#include <optional>
#include <string>
#include <vector>

#include "report/model/results.h"
#include "report/stats/stats.h"

namespace zembench::report {

// The ratio edition 2 / edition 1 of a benchmark, when both were run.
std::optional<Ratio> edition_ratio(const Report& report, Benchmark b);
// Warnings that make a series' figures doubtful, each a few words so that
// a series' warnings fit one line: outliers by the median absolute
// deviation rule, a noisy machine, a slow first run.
inline constexpr double kOutlierShareWarning = 0.05;  // more outliers than this share
inline constexpr double kNoiseWarning = 0.05;         // robust spread / median above this
inline constexpr double kSlowFirstRunFactor = 1.5;    // first run this much above the median
inline constexpr std::size_t kFewestJudgedRuns = 5;   // fewer runs: no robust judgement
std::vector<std::string> warnings_for(const Series& s);

}  // namespace zembench::report
