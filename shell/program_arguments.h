#pragma once
// The command line of the two programs: none to run, -h/--help or
// -V/--version to print a text and stop, anything else is a usage error.
#include <span>
#include <string>
#include <string_view>

namespace zembench {

enum class ProgramAction { kRun, kHelp, kVersion, kUsageError };

struct ArgumentDecision {
  ProgramAction action = ProgramAction::kRun;
  std::string message;  // the text for stdout (help, version) or stderr (usage error)
  int exit_status = 0;  // for every action but kRun
};

struct ProgramTexts {
  std::string_view name;     // "zembench1"
  std::string_view summary;  // one line saying what the program is
  std::string_view details;  // the rest of the help text
  std::string_view version;  // "1.0.0"
  std::string_view build;    // the compiler that built it
};

// Usage errors exit with this status, as command-line tools do.
inline constexpr int kUsageErrorStatus = 2;

// The arguments after the program name.
ArgumentDecision decide_arguments(std::span<const std::string_view> arguments,
                                  const ProgramTexts& texts);

}  // namespace zembench
