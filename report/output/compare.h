#pragma once
// A comparison of two builds on standard output: both builds' contexts,
// how the runs were paired, then for every series the two medians, the
// ratio new / old with its 95 % interval, the p-value and the verdict, and
// the geometric mean over all series.  Every line fits 80 columns.
#include <string>

#include "report/stats/comparison.h"

namespace zembench::report {

// The table of a comparison: a header line with the columns named as
// given, a row per series and the geometric mean.
std::string comparison_table(const Comparison& c, const std::string& old_head,
                             const std::string& new_head, const std::string& ratio_head);
// A build as the headers name it: compiler, build type, version, commit,
// flags and date.
std::string build_with_flags(const Context& c);

std::string comparison_text(const Comparison& c, const std::string& older_name,
                            const std::string& newer_name);

}  // namespace zembench::report
