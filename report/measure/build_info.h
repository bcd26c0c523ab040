#pragma once
// Where and how the report was built and run: the compiler and its flags
// as the build passed them in, the processor, the host, the date.
#include <optional>
#include <string>
#include <string_view>

#include "report/model/results.h"

namespace zembench::report {

// What is measured, for the header and the JSON context: the test files
// go into the directory given, or into a fresh temporary one.
std::string measured_text(const std::optional<std::string>& dir);

// The first "model name" of a /proc/cpuinfo text, or empty.
std::string cpu_model_from(std::string_view cpuinfo);

// The context of a run made now on this machine.
Context current_context(int warmup, const std::optional<std::string>& dir);

}  // namespace zembench::report
