#include "shell/program_arguments.h"

namespace zembench {

namespace {

std::string usage_line(const ProgramTexts& texts) {
  return "Usage: " + std::string(texts.name) + " [--help | --version]\n";
}

}  // namespace

ArgumentDecision decide_arguments(std::span<const std::string_view> arguments,
                                  const ProgramTexts& texts) {
  if (arguments.empty()) return {ProgramAction::kRun, {}, 0};
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::string text = usage_line(texts);
    text += "\n";
    text += texts.summary;
    text += "\n\n";
    text += texts.details;
    return {ProgramAction::kHelp, std::move(text), 0};
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::string text = std::string(texts.name) + " " + std::string(texts.version) + " (built with " +
                       std::string(texts.build) + ")\n";
    return {ProgramAction::kVersion, std::move(text), 0};
  }
  std::string text = std::string(texts.name) + ": ";
  if (arguments.size() == 1 || (arguments[0] != "--help" && arguments[0] != "--version")) {
    text += "unknown argument '" + std::string(arguments[0]) + "'\n";
  } else {
    text += "unexpected argument '" + std::string(arguments[1]) + "'\n";
  }
  text += usage_line(texts);
  return {ProgramAction::kUsageError, std::move(text), kUsageErrorStatus};
}

}  // namespace zembench
