#pragma once
// A history of saved exports as text on standard output: the exports
// numbered with the commit and build time they name, then per series each
// step (an export against the one before) with its ratio, interval and
// verdict, a mark where the series changed, and the newest against the
// oldest; the notes say what drift between sessions can do.  And as an SVG
// trend chart: a panel per series with every build's ratio to the oldest,
// its interval as a band, and the steps called a change marked.
#include <string>

#include "report/stats/history.h"

namespace zembench::report {

std::string history_text(const History& h);
std::string history_svg(const History& h);

}  // namespace zembench::report
