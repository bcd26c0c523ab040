#pragma once
// Where and how the report was built and run: the compiler and its flags
// as the build passed them in, the processor, the host, the date.
#include <string>
#include <string_view>

#include "report/results.h"

namespace zembench::report {

// What is measured, for the header and the JSON context.
extern const char* const kMeasuredText;

// The first "model name" of a /proc/cpuinfo text, or empty.
std::string cpu_model_from(std::string_view cpuinfo);

// The context of a run made now on this machine.
Context current_context(int warmup);

}  // namespace zembench::report
