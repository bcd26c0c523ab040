#pragma once
// The writers of SVG charts.  Of a report, a bar chart of the medians:
// one panel per benchmark with its own time axis, the two editions side by
// side, a whisker from the first to the third quartile of each series.  Of
// two builds, a forest plot of the ratios with their intervals and each
// series' runs of both builds side by side; of several builds, a line per
// build in each series' row with its ratio against the baseline and its
// interval.  Of a history, a trend chart: a panel per series with every
// build's ratio to the oldest, its interval as a band, and the steps
// called a change marked.
#include <string>

#include "report/model/results.h"
#include "report/stats/builds.h"
#include "report/stats/comparison.h"
#include "report/stats/history.h"

namespace zembench::report {

std::string to_svg(const Report& report);
std::string comparison_to_svg(const Comparison& comparison);
std::string builds_to_svg(const BuildsComparison& comparison);
std::string history_svg(const History& h);

}  // namespace zembench::report
