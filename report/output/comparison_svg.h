#pragma once
// The charts of comparisons as SVG: of two builds, a forest plot of the
// ratios with their intervals and each series' runs of both builds side by
// side; of several builds, a line per build in each series' row with its
// ratio against the baseline and its interval.
#include <string>

#include "report/stats/builds.h"
#include "report/stats/comparison.h"

namespace zembench::report {

std::string comparison_to_svg(const Comparison& comparison);
std::string builds_to_svg(const BuildsComparison& comparison);

}  // namespace zembench::report
