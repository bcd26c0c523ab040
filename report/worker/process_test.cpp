/*
 * Checks the two parts of process.h that need no running worker: how raw standard error text
 * becomes labelled messages, and how a program name is resolved. PATH is handed in as a string, so
 * the environment's own does not matter, but /bin/sh must exist.
 */
#include "report/worker/process.h"

#include <gtest/gtest.h>

namespace zembench::report {
namespace {

TEST(WorkerProcess, SayingsAreLabelledIndentedPrintableAndKeptOnce) {
  WorkerSayings said;
  said.add("the other build 'x'", "", 0);
  EXPECT_TRUE(said.messages().empty());
  // Added twice with the same label and text, this gives one message; its last line end adds no
  // empty line.
  said.add("the other build 'x'", "one\ntwo \033[2J\n", 0);
  said.add("the other build 'x'", "one\ntwo \033[2J\n", 0);
  said.add("this build's worker", "flood", 1234);
  ASSERT_EQ(said.messages().size(), 2u);
  EXPECT_EQ(said.messages()[0], "the other build 'x' said:\n  one\n  two \\x1B[2J");
  EXPECT_EQ(said.messages()[1],
            "this build's worker said:\n  flood\n  (and 1234 bytes more, not kept)");
}

TEST(WorkerProcess, ABuildGivenByNameIsLookedUpOnPath) {
  std::string error;
  // The slash makes it a path, returned as given.
  EXPECT_EQ(program_on_path("./zembench-report", "/bin", error), "./zembench-report");
  EXPECT_EQ(program_on_path("sh", "/nonexistent:/bin", error), "/bin/sh");
  // An entry that names no directory, or a directory of that name, is
  // passed over.
  EXPECT_FALSE(program_on_path("bin", "/", error));
  EXPECT_FALSE(program_on_path("no-such-program-here", "/nonexistent:/bin", error));
  EXPECT_NE(error.find("cannot find 'no-such-program-here' in the directories of PATH "
                       "(/nonexistent:/bin)"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace zembench::report
