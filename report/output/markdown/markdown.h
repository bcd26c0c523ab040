#pragma once
// The writers of Markdown: a report, a comparison of two builds and a
// session of several builds, each as a table with its notes.
#include <string>

#include "report/model/results.h"
#include "report/stats/builds.h"
#include "report/stats/comparison.h"

namespace zembench::report {

std::string to_markdown(const Report& report);
std::string comparison_to_markdown(const Comparison& comparison);
std::string builds_to_markdown(const BuildsComparison& c);

}  // namespace zembench::report
