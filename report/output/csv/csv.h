#pragma once
// The writers of CSV: a report, a comparison of two builds and a session
// of several builds, each a table with a header line and a row per series.
#include <string>

#include "report/model/results.h"
#include "report/stats/builds.h"
#include "report/stats/comparison.h"

namespace zembench::report {

std::string to_csv(const Report& report);
std::string comparison_to_csv(const Comparison& comparison);
std::string builds_to_csv(const BuildsComparison& c);

// A CSV field, quoted when it holds a separator, a quote or a line end; a
// number, empty when it is not finite.
std::string csv_field(const std::string& text);
std::string csv_number(double value);

}  // namespace zembench::report
