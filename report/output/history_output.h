#pragma once
// A history of saved exports as text on standard output: the exports
// numbered with the commit and build time they name, then per series each
// step (an export against the one before) with its ratio, interval and
// verdict, a mark where the series changed, and the newest against the
// oldest; the notes say what drift between sessions can do.
#include <string>
#include <vector>

#include "report/stats/history.h"

namespace zembench::report {

std::string history_text(const History& h, const std::vector<std::string>& names);

}  // namespace zembench::report
