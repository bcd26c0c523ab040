#pragma once
// A bar chart of the medians: one panel per benchmark with its own time
// axis, the two editions side by side, a whisker from the first to the
// third quartile of each series.
#include <string>

#include "report/results.h"

namespace zembench::report {

std::string to_svg(const Report& report);

// Text for XML character data and attribute values.
std::string xml_escaped(const std::string& text);

}  // namespace zembench::report
