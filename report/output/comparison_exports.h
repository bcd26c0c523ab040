#pragma once
// The comparison of two builds as JSON (both sides' contexts and results,
// then one object per compared series and the geometric mean), and as CSV
// and Markdown tables; its chart is in report/output/comparison_svg.h.
#include <string>

#include "report/stats/comparison.h"

namespace zembench::report {

std::string comparison_to_json(const Comparison& comparison);
std::string comparison_to_csv(const Comparison& comparison);
std::string comparison_to_markdown(const Comparison& comparison);

}  // namespace zembench::report
