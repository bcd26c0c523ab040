#pragma once
// A comparison of two builds on standard output: both builds' contexts,
// how the runs were paired, then for every series the two medians, the
// ratio new / old with its 95 % interval, the p-value and the verdict, and
// the geometric mean over all series.  Every line fits 80 columns.
#include <string>

#include "report/stats/comparison.h"

namespace zembench::report {

std::string comparison_text(const Comparison& c, const std::string& older_name,
                            const std::string& newer_name);

}  // namespace zembench::report
