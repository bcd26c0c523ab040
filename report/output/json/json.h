#pragma once
// The writers of JSON: a report (with the raw times, readable by the
// scripts written for the common command-line benchmark tools), a
// comparison of two builds (both sides' contexts and results, then one
// object per compared series and the geometric mean), and a session of
// several builds.  The exports are read back by
// report/output/reader/export_reader.h.
#include <string>

#include "report/model/results.h"
#include "report/stats/builds.h"
#include "report/stats/comparison.h"

namespace zembench::report {

std::string to_json(const Report& report);
std::string comparison_to_json(const Comparison& comparison);

inline constexpr const char* kBuildsSchema = "zembench-report-builds/1";
std::string builds_to_json(const BuildsComparison& c);

// Pieces of the report's JSON, shared with the JSON of a comparison.  The JSON
// context object and results array start at their opening bracket; indent
// is the indentation of the line they start on.
std::string context_json(const Context& context, const std::string& indent);
std::string results_json(const Report& report, const std::string& indent);
// One member of a JSON object, followed by ", " unless it is the last.
std::string member(const char* name, const std::string& json_value, bool last = false);

}  // namespace zembench::report
