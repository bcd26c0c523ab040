/*
 * Turns the arguments after the program name into an action, a text and an exit status, and prints
 * nothing itself. A lone help or version option succeeds; whatever matches no earlier return ends
 * as a usage error.
 */
#include "shell/program_arguments.h"

namespace zembench {

namespace {

std::string usage_line(const ProgramTexts& texts) {
  return "Usage: " + std::string(texts.name) + " [-h | --help | -V | --version]\n";
}

bool asks_for_help(std::string_view argument) { return argument == "--help" || argument == "-h"; }
bool asks_for_version(std::string_view argument) {
  return argument == "--version" || argument == "-V";
}

}  // namespace

ArgumentDecision decide_arguments(std::span<const std::string_view> arguments,
                                  const ProgramTexts& texts) {
  if (arguments.empty()) return {ProgramAction::kRun, {}, 0};
  if (arguments.size() == 1 && asks_for_help(arguments[0])) {
    std::string text = usage_line(texts);
    text += "\n";
    text += texts.summary;
    text += "\n\n";
    // No newline is added after the details, so they must end with their own.
    text += texts.details;
    return {ProgramAction::kHelp, std::move(text), 0};
  }
  if (arguments.size() == 1 && asks_for_version(arguments[0])) {
    std::string text = std::string(texts.name) + " " + std::string(texts.version) +
                       " (built with " + std::string(texts.build) + ")\n";
    return {ProgramAction::kVersion, std::move(text), 0};
  }
  std::string text = std::string(texts.name) + ": ";
  // Blames the second argument only when the first is a valid option: "x --help" names 'x', "-h
  // -V" names '-V'. The size test also guards the else branch's arguments[1].
  if (arguments.size() == 1 || (!asks_for_help(arguments[0]) && !asks_for_version(arguments[0]))) {
    text += "unknown argument '" + std::string(arguments[0]) + "'\n";
  } else {
    text += "unexpected argument '" + std::string(arguments[1]) + "'\n";
  }
  text += usage_line(texts);
  text += "Try '" + std::string(texts.name) + " --help' for more information.\n";
  return {ProgramAction::kUsageError, std::move(text), kUsageErrorStatus};
}

}  // namespace zembench
