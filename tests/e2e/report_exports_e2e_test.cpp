// zembench-report's exports when the program is stopped while it writes
// them, and under a file-size limit: nothing temporary stays beside the
// targets, the previous files stay as they were, and standard error says
// which exports were not written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kRunTimeout = 120s;

class ReportExportsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = program_from_environment("ZEMBENCH_REPORT");
    if (program_.empty()) GTEST_SKIP() << "ZEMBENCH_REPORT is not set";
  }
  // A script run by sh in the scratch directory, "$0" the program.
  RunResult shell(const std::string& script) {
    RunOptions options;
    options.argv = {"sh", "-c", script, program_};
    options.cwd = scratch_.path();
    options.env["TMPDIR"] = scratch_.path().string();
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  // The names in the scratch directory other than the expected ones.
  std::vector<std::string> others(const std::vector<std::string>& expected) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(scratch_.path())) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
    }
    return out;
  }

  std::string program_;
  TempDir scratch_;
};

struct StopCase {
  const char* signal;
  const char* status;   // as the script prints it
  const char* message;  // in standard error; empty for none
};

// The JSON export goes to a FIFO that nobody reads, so the report waits
// there after its table, and the signal comes while the CSV export, which
// follows, is still to be written.  (SIGINT is not among them: a
// background job of sh starts with it ignored, and it stays so.)
TEST_F(ReportExportsE2e, ASignalWhileTheExportsAreWrittenLeavesNoTemporaryFile) {
  const StopCase cases[] = {
      {"TERM", "143",
       "interrupted by signal 15 (Terminated); not written: 'f', 'o.csv'; what was "
       "there is left as it was"},
      {"HUP", "129", "interrupted by signal 1 (Hangup); not written: 'f', 'o.csv'"},
      {"KILL", "137", ""},
  };
  for (const StopCase& c : cases) {
    fs::remove(scratch_.path() / "f");
    std::ofstream(scratch_.path() / "o.csv") << "old\n";
    RunResult r = shell(std::string("mkfifo f\n"
                                    "\"$0\" --kernels I --edition 1 -r 2 --export-json f "
                                    "--export-csv o.csv > out 2> err & pid=$!\n"
                                    "while ! grep -q runs out; do sleep 0.05; done\n"
                                    "sleep 0.3; kill -") +
                        c.signal + " $pid; wait $pid; echo $?; cat err >&2\n");
    ASSERT_TRUE(r.exited) << c.signal;
    EXPECT_EQ(r.out, std::string(c.status) + "\n") << c.signal << "\n" << r.err;
    if (*c.message != '\0') {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.signal << "\n" << r.err;
    } else {
      EXPECT_EQ(r.err.find("zembench-report"), std::string::npos) << c.signal << "\n" << r.err;
    }
    EXPECT_EQ(file_text(scratch_.path() / "o.csv"), "old\n") << c.signal;
    for (const std::string& name : others({"f", "o.csv", "out", "err"}))
      ADD_FAILURE() << c.signal << ": left " << name;
  }
}

// Under a file-size limit an export that does not fit is refused with the
// limit named, and the run directory's test file with it; nothing stays.
// SIGXFSZ is ignored, as the report's users see it: a failed write.
TEST_F(ReportExportsE2e, AFileSizeLimitIsAFailedWriteThatNamesTheLimit) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"--kernels I --edition 1 -r 2 --export-json o.json",
       "cannot write 'o.json': File too large: the file-size limit (ulimit -f) was reached; what "
       "was there is left as it was"},
      {"--kernels F --edition 1 -r 2",
       "is full: the test file 'TEST.$$$' could not be written (File too large: the file-size "
       "limit (ulimit -f) was reached)"},
      {"--kernels F --edition 2 -r 2 --dir .", "could not be written (File too large"},
  };
  for (const Case& c : cases) {
    // sh counts the limit in blocks of 512 or 1024 bytes; two are less
    // than either export or test file.
    RunResult r = shell(std::string("trap '' XFSZ; ulimit -f 2; \"$0\" ") + c.arguments +
                        " > /dev/null; echo $?");
    ASSERT_TRUE(r.exited) << c.arguments;
    EXPECT_EQ(r.out, "1\n") << c.arguments << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
    for (const std::string& name : others({})) ADD_FAILURE() << c.arguments << ": left " << name;
  }
}

// Each refusal names the path and the cause.  "$T" is the folder of the
// fixed exports.
TEST_F(ReportExportsE2e, MessagesNameThePathAndTheCause) {
  struct Case {
    const char* script;
    const char* status;
    const char* message;  // in standard error; empty for none
  };
  const Case cases[] = {
      {"\"$0\" --dir /proc --kernels F --edition 1 -r 2", "1",
       "the run directory '/proc' cannot be written: No such file or directory; it is the kernel's "
       "view of its processes (a proc file system), not a directory of files"},
      // The limit is set in a shell of its own, whose redirections would
      // need descriptors above it; what the test runner left open is closed.
      {"sh -c 'exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n 4; exec \"$0\" --kernels I "
       "--edition 1 -r 2' \"$0\"",
       "1",
       // Whichever descriptor runs out first (a plain run starts worker
       // processes), the message gives the cause and the limit.
       "Too many open files (this process may have 4 open at once, as ulimit -n sets)"},
      {"TMPDIR=/nonexistent \"$0\" --kernels I --edition 1 -r 2", "1",
       "cannot make a temporary directory in '/nonexistent' (the directory TMPDIR names): No such "
       "file or directory"},
      {"printf '\\357\\273\\277' > bom.json; cat \"$T/gcc.json\" >> bom.json\n"
       "\"$0\" --compare bom.json \"$T/clang.json\"",
       "0", ""},
      {"sed '0,/\"times\": \\[[^,]*/s//\"times\": [0x1p-10/' \"$T/gcc.json\" > hex.json\n"
       "\"$0\" --compare hex.json \"$T/clang.json\"",
       "1",
       "'hex.json' is not a zembench-report JSON export: result 1: '0x1p-10' is not a number "
       "as JSON writes it"},
  };
  const std::string testdata = program_from_environment("ZEMBENCH_SOURCE_DIR") + "/report/testdata";
  for (const Case& c : cases) {
    // Under the sanitizers the descriptor limit starves their run-time,
    // which then reports false type errors (it cannot read the memory map).
    if (ZEMBENCH_E2E_SANITIZED && std::string(c.script).find("ulimit -n") != std::string::npos)
      continue;
    RunResult r = shell("T=" + shell_quote(testdata) + "\n" + c.script + " > out; echo $?");
    ASSERT_TRUE(r.exited) << c.script;
    EXPECT_EQ(r.out, std::string(c.status) + "\n") << c.script << "\n" << r.err;
    if (*c.message != '\0') {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
    } else {
      EXPECT_EQ(r.err, "") << c.script;
      EXPECT_NE(file_text(scratch_.path() / "out").find("Comparison"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zembench::e2e
