#pragma once
// The zembench-report program: options, runs, tables, exports, comparison.
#include <string>
#include <vector>

namespace zembench::report {

// Runs the program with the arguments after its name; answers the exit
// status.
int report_main(const std::vector<std::string>& args);

}  // namespace zembench::report
