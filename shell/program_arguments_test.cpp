/*
 * Runs decide_arguments over a table of command lines and compares action, exit status and message
 * with the expected ones. Whole strings are compared, so a change to the usage wording or its
 * newlines must be repeated in the table.
 */
#include "shell/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembench {
namespace {

// The details carry a final newline because the help text adds none after them, while the summary
// has none because two are added.
constexpr ProgramTexts kTexts = {"zembench9", "A summary.", "Details.\n", "1.2.3", "cc 1"};

struct ArgumentCase {
  std::vector<std::string_view> arguments;
  ProgramAction action;
  int status;
  std::string message;
};

// Case matters, so "-v" is unknown although "-V" is valid, and an empty argument still counts as
// one, giving an error rather than a run. Two valid options together are refused as well.
const ArgumentCase kCases[] = {
    {{}, ProgramAction::kRun, 0, ""},
    {{"--help"},
     ProgramAction::kHelp,
     0,
     "Usage: zembench9 [-h | --help | -V | --version]\n\nA summary.\n\nDetails.\n"},
    {{"--version"}, ProgramAction::kVersion, 0, "zembench9 1.2.3 (built with cc 1)\n"},
    {{"-h"},
     ProgramAction::kHelp,
     0,
     "Usage: zembench9 [-h | --help | -V | --version]\n\nA summary.\n\nDetails.\n"},
    {{"-V"}, ProgramAction::kVersion, 0, "zembench9 1.2.3 (built with cc 1)\n"},
    {{"-v"},
     ProgramAction::kUsageError,
     2,
     "zembench9: unknown argument '-v'\nUsage: zembench9 [-h | --help | -V | --version]\n"
     "Try 'zembench9 --help' for more information.\n"},
    {{"-h", "-V"},
     ProgramAction::kUsageError,
     2,
     "zembench9: unexpected argument '-V'\nUsage: zembench9 [-h | --help | -V | --version]\n"
     "Try 'zembench9 --help' for more information.\n"},
    {{""},
     ProgramAction::kUsageError,
     2,
     "zembench9: unknown argument ''\nUsage: zembench9 [-h | --help | -V | --version]\n"
     "Try 'zembench9 --help' for more information.\n"},
    {{"--help", "x"},
     ProgramAction::kUsageError,
     2,
     "zembench9: unexpected argument 'x'\nUsage: zembench9 [-h | --help | -V | --version]\n"
     "Try 'zembench9 --help' for more information.\n"},
    {{"--version", "--help"},
     ProgramAction::kUsageError,
     2,
     "zembench9: unexpected argument '--help'\nUsage: zembench9 [-h | --help | -V | --version]\n"
     "Try 'zembench9 --help' for more information.\n"},
    {{"x", "--help"},
     ProgramAction::kUsageError,
     2,
     "zembench9: unknown argument 'x'\nUsage: zembench9 [-h | --help | -V | --version]\n"
     "Try 'zembench9 --help' for more information.\n"},
};

TEST(DecideArguments, EachCommandLine) {
  for (const ArgumentCase& c : kCases) {
    const ArgumentDecision d = decide_arguments(c.arguments, kTexts);
    std::string shown;
    // The brackets make an empty argument visible in a failure message: it shows as [], while an
    // empty command line shows nothing.
    for (std::string_view a : c.arguments) shown += "[" + std::string(a) + "]";
    EXPECT_EQ(d.action, c.action) << shown;
    EXPECT_EQ(d.exit_status, c.status) << shown;
    EXPECT_EQ(d.message, c.message) << shown;
  }
}

}  // namespace
}  // namespace zembench
