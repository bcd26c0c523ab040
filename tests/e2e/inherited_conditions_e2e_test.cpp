// The three programs started as a parent can leave them: signals ignored
// or blocked (a CI runner, a daemon, a supervisor), a file-size limit
// (ulimit -f).  A small starter sets them and execs the program.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

namespace fs = std::filesystem;

// A bash script in the directory; it ends with a line "status N".
RunResult run_script(const std::string& script, const fs::path& cwd,
                     std::chrono::milliseconds timeout) {
  RunOptions options;
  options.argv = {"bash", "-c", script};
  options.cwd = cwd;
  options.timeout = timeout;
  return run_program(options);
}

class InheritedConditionsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    program_[0] = program_from_environment("ZEMBENCH1");
    program_[1] = program_from_environment("ZEMBENCH2");
    report_ = program_from_environment("ZEMBENCH_REPORT");
    start_with_ = program_from_environment("ZEMBENCH_START_WITH");
    ASSERT_FALSE(program_[0].empty() || program_[1].empty()) << "the programs are not known";
    ASSERT_FALSE(start_with_.empty()) << "the starter is not known";
  }
  const std::string& program(int edition) const { return program_[edition - 1]; }

  // The words of the starter's command line in front of a program.
  std::string started(const std::vector<std::string>& settings, const std::string& program) const {
    std::string words = shell_quote(start_with_);
    for (const std::string& s : settings) words += " " + shell_quote(s);
    return words + " -- " + shell_quote(program);
  }

  std::string program_[2];
  std::string report_;
  std::string start_with_;
};

// The signals a parent can leave ignored or blocked, and what a signal sent
// to the waiting program then does.  SIGHUP, SIGINT and SIGQUIT that arrive
// ignored stay so (nohup, background jobs): a later SIGTERM ends the
// program.
struct SignalCase {
  const char* what;
  std::vector<std::string> settings;
  std::vector<std::string> sent;  // in this order
  int status;                     // as the shell reports it
};

const SignalCase kSignalCases[] = {
    {"nothing inherited, SIGTERM", {}, {"TERM"}, 128 + SIGTERM},
    {"SIGTERM ignored", {"ignore=TERM"}, {"TERM"}, 128 + SIGTERM},
    {"SIGTERM blocked", {"block=TERM"}, {"TERM"}, 128 + SIGTERM},
    {"SIGINT blocked", {"block=INT"}, {"INT"}, 128 + SIGINT},
    {"every ending signal blocked, SIGHUP",
     {"block=HUP", "block=INT", "block=QUIT", "block=TERM"},
     {"HUP"},
     128 + SIGHUP},
    {"SIGCHLD and SIGPIPE ignored", {"ignore=CHLD", "ignore=PIPE"}, {"TERM"}, 128 + SIGTERM},
    {"SIGHUP ignored, as by nohup", {"ignore=HUP"}, {"HUP", "TERM"}, 128 + SIGTERM},
    {"SIGINT ignored, as for a background job", {"ignore=INT"}, {"INT", "TERM"}, 128 + SIGTERM},
};

// Each program waits at its menu with its input open (edition 2 keeps its
// output to a file buffered meanwhile); the signals are sent once it reads
// the pipe.  Closing the input afterwards would end a program
// that took no signal with status 0.
TEST_F(InheritedConditionsE2e, InheritedDispositionsAndMasksDoNotDecideTheEnd) {
  for (const SignalCase& c : kSignalCases) {
    for (int edition : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "edition " << edition << ", " << c.what);
      TempDir dir;
      std::string kills;
      for (const std::string& s : c.sent) kills += "kill -" + s + " $pid; ";
      // Job control puts the program in a process group of its own, so
      // that the shell does not start it with SIGINT and SIGQUIT ignored.
      const std::string script = "set -m; mkfifo in; " + started(c.settings, program(edition)) +
                                 " < in > out 2> err & pid=$!; exec 3> in; "
                                 "until grep -q pipe_read /proc/$pid/wchan; do sleep 0.05; done; " +
                                 kills + "exec 3>&-; wait $pid; echo \"status $?\"";
      const RunResult r = run_script(script, dir.path(), 60s);
      ASSERT_TRUE(r.exited) << r.err;
      EXPECT_EQ(r.out, "status " + std::to_string(c.status) + "\n") << r.err;
      EXPECT_EQ(file_text(dir.path() / "err"), "");
    }
  }
}

// A limit on the size of files makes a write fail as on a full disk:
// edition 1 ends with its run-time error 61 (the partly written test file
// stays, as on a full disk), edition 2 tells of the full disk on standard
// error and deletes its file.  Neither is ended by SIGXFSZ.
TEST_F(InheritedConditionsE2e, AFileSizeLimitIsAFullDisk) {
  struct Case {
    int edition;
    int status;
    const char* out;   // a text on standard output
    const char* err;   // a text on standard error
    const char* left;  // the file left behind, or empty
  };
  const Case cases[] = {
      {1, 61, "Error 61", "", "TEST.$$$"},
      {2, 0, "Start\r\nFinish\r\n", "the disk is full", ""},
  };
  constexpr int kLimit_bytes = 5120;  // ulimit -f 10
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edition " << c.edition);
    TempDir dir;
    RunOptions options;
    options.argv = {start_with_, "fsize=" + std::to_string(kLimit_bytes), "--", program(c.edition)};
    options.input = "f\na\n";
    options.cwd = dir.path();
    const RunResult r = run_program(options);
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      names.push_back(e.path().filename().string());
    }
    if (std::string(c.left).empty()) {
      EXPECT_TRUE(names.empty()) << names.front();
    } else {
      ASSERT_EQ(names, std::vector<std::string>{c.left});
      EXPECT_EQ(fs::file_size(dir.path() / c.left), static_cast<std::uintmax_t>(kLimit_bytes));
    }
  }
}

// The report started with SIGCHLD ignored still waits for its workers, and
// one started with the stop signals blocked still stops on SIGTERM,
// removing its temporary directory.
TEST_F(InheritedConditionsE2e, TheReportComparesAndStopsWhateverItInherits) {
  if (report_.empty()) GTEST_SKIP() << "ZEMBENCH_REPORT is not set";
  {
    SCOPED_TRACE("SIGCHLD ignored");
    TempDir tmp;
    RunOptions options;
    options.argv = {start_with_, "ignore=CHLD", "--",     report_,     "--against",
                    report_,     "--kernels",   "I",      "--edition", "1",
                    "--blocks",  "1",           "--runs", "2"};
    options.env["TMPDIR"] = tmp.path().string();
    options.timeout = 120s;
    const RunResult r = run_program(options);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("I edition 1"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(tmp.path()));
  }
  for (const char* blocked : {"block=TERM", "ignore=TERM"}) {
    SCOPED_TRACE(blocked);
    TempDir tmp, cwd;
    // More runs than could end before the signal; it is sent once the
    // temporary directory is there.
    const std::string script = "set -m; TMPDIR=" + shell_quote(tmp.path().string()) + " " +
                               started({"block=INT", blocked}, report_) +
                               " --kernels X --edition 2 --runs 100000 > /dev/null 2> err & "
                               "pid=$!; until [ -n \"$(ls -A " +
                               shell_quote(tmp.path().string()) +
                               ")\" ]; do sleep 0.05; done; kill -TERM $pid; wait $pid; "
                               "echo \"status $?\"";
    const RunResult r = run_script(script, cwd.path(), 120s);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.out, "status " + std::to_string(128 + SIGTERM) + "\n")
        << file_text(cwd.path() / "err");
    EXPECT_TRUE(fs::is_empty(tmp.path()));
  }
}

}  // namespace
}  // namespace zembench::e2e
