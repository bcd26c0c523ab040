#pragma once
// The JSON exports read back: a report for a comparison, and the saved
// exports of a history.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/model/results.h"

namespace zembench::report {

// Reads an exported report.  A result with raw times is summarised from
// them; one without takes its mean, deviation, median, minimum and maximum
// (and its median absolute deviation, if given) as written.
std::optional<Report> report_from_json(std::string_view text, std::string& error);

// A saved export as a history reads it: one report, or every build of the
// export of a session of several builds (schema zembench-report-builds/1),
// in the order the session numbered them, with their labels.
struct SavedExport {
  std::vector<Report> reports;
  std::vector<std::string> labels;  // empty for a single report
};
std::optional<SavedExport> saved_export_from_json(std::string_view text, std::string& error);

}  // namespace zembench::report
