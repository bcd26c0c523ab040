#pragma once
// The report as JSON (with the raw times, readable by the scripts written
// for the common command-line benchmark tools), as CSV and as a Markdown
// table; and the JSON read back for a comparison.
#include <optional>
#include <string>
#include <string_view>

#include "report/results.h"

namespace zembench::report {

std::string to_json(const Report& report);
std::string to_csv(const Report& report);
std::string to_markdown(const Report& report);

// Reads an exported report.  A result with raw times is summarised from
// them; one without takes its mean, deviation, median, minimum and maximum
// (and its median absolute deviation, if given) as written.
std::optional<Report> report_from_json(std::string_view text, std::string& error);

}  // namespace zembench::report
