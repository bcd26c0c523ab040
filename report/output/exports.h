#pragma once
// The report as JSON (with the raw times, readable by the scripts written
// for the common command-line benchmark tools), as CSV and as a Markdown
// table; and the JSON read back for a comparison.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/model/results.h"

namespace zembench::report {

std::string to_json(const Report& report);
std::string to_csv(const Report& report);
std::string to_markdown(const Report& report);

// Pieces of the exports, shared with the exports of a comparison.  The JSON
// context object and results array start at their opening bracket; indent
// is the indentation of the line they start on.
std::string context_json(const Context& context, const std::string& indent);
std::string results_json(const Report& report, const std::string& indent);
// One member of a JSON object, followed by ", " unless it is the last.
std::string member(const char* name, const std::string& json_value, bool last = false);
// A CSV field, quoted when it holds a separator, a quote or a line end; a
// number, empty when it is not finite.
std::string csv_field(const std::string& text);
std::string csv_number(double value);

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
