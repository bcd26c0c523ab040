#pragma once
// A session of several builds: as text on standard output (every line
// within 80 columns: the builds numbered with their contexts, then a table
// per build against the baseline, the order of the builds per series and
// the notes), and as JSON, CSV and Markdown; its chart is in
// report/output/comparison_svg.h.
#include <string>

#include "report/stats/builds.h"

namespace zembench::report {

inline constexpr const char* kBuildsSchema = "zembench-report-builds/1";

std::string builds_text(const BuildsComparison& c);
std::string builds_to_json(const BuildsComparison& c);
std::string builds_to_csv(const BuildsComparison& c);
std::string builds_to_markdown(const BuildsComparison& c);

}  // namespace zembench::report
