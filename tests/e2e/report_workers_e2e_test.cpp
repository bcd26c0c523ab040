// zembench-report --against with the other build behind what users put
// around it: wrapper scripts that leave children behind, do not exec the
// build or start a child that leaves the process group; relays that
// change its answers; programs that are no worker, say a lot on standard
// error or are missing their interpreter; a build given by name.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kRunTimeout = 180s;
// A comparison of one series of a few runs ends within seconds; a report
// that waited for the silence limit (120 s) on a leftover child would not.
constexpr auto kShortRunTimeout = 90s;

class ReportWorkersE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = program_from_environment("ZEMBENCH_REPORT");
    if (program_.empty()) GTEST_SKIP() << "ZEMBENCH_REPORT is not set";
  }
  // A shell script in the scratch directory; BUILD in its text stands for
  // this build's program.
  fs::path script(const std::string& name, const std::string& body) {
    const fs::path path = scratch_.path() / name;
    std::string text = body;
    for (std::size_t at; (at = text.find("BUILD")) != std::string::npos;)
      text.replace(at, 5, shell_quote(program_));
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  RunResult run(std::vector<std::string> argv, std::chrono::milliseconds timeout = kRunTimeout,
                std::map<std::string, std::optional<std::string>> env = {}) {
    RunOptions options;
    options.argv = std::move(argv);
    options.cwd = scratch_.path();
    options.env = std::move(env);
    options.env["TMPDIR"] = scratch_.path().string();
    options.timeout = timeout;
    RunResult r = run_program(options);
    EXPECT_FALSE(r.timed_out) << options.argv.back();
    return r;
  }
  RunResult against(const std::string& other, std::vector<std::string> extra = {},
                    std::chrono::milliseconds timeout = kRunTimeout,
                    std::map<std::string, std::optional<std::string>> env = {}) {
    std::vector<std::string> argv{program_, "--against", other, "--kernels", "I", "--edition",
                                  "1",      "--blocks",  "2",   "-r",        "6"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run(std::move(argv), timeout, std::move(env));
  }
  // The pids a script wrote to the file "kids", one a line.
  std::vector<int> kids() {
    std::vector<int> out;
    std::ifstream in(scratch_.path() / "kids");
    for (int pid; in >> pid;) out.push_back(pid);
    return out;
  }
  void expect_no_temporary_left() {
    for (const auto& entry : fs::directory_iterator(scratch_.path())) {
      EXPECT_EQ(entry.path().filename().string().rfind("zembench-report.", 0), std::string::npos)
          << entry.path();
    }
  }

  std::string program_;
  TempDir scratch_;
};

bool process_runs(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0) return line.find_first_of("RSDT", 6) != std::string::npos;
  }
  return false;
}

struct Wrapper {
  const char* what;
  const char* body;  // the script that stands for the other build
};

// Whatever the wrapper leaves behind is ended with the worker, and the
// report does not wait for the end of its output, which a leftover child
// holds open.
TEST_F(ReportWorkersE2e, WrappersAroundTheOtherBuildLeaveNothingBehind) {
  const Wrapper cases[] = {
      {"exec with a background child",
       "#!/bin/sh\nsleep 1000 &\necho $! >> kids\nexec BUILD \"$@\"\n"},
      {"no exec", "#!/bin/sh\nBUILD \"$@\"\n"},
      {"a child that leaves the group",
       "#!/bin/sh\nsetsid sleep 1000 &\necho $! >> kids\nexec BUILD \"$@\"\n"},
      {"no exec and a child that leaves the group",
       "#!/bin/sh\nsetsid sleep 1000 &\necho $! >> kids\nBUILD \"$@\"\n"},
  };
  for (const Wrapper& c : cases) {
    fs::remove(scratch_.path() / "kids");
    const fs::path wrapper = script("wrapper", c.body);
    RunResult r = against(wrapper.string(), {}, kShortRunTimeout);
    ASSERT_TRUE(r.exited) << c.what;
    EXPECT_EQ(r.exit_status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  I edition 1 +[0-9.]+ (ns|µs|ms)")))
        << c.what << "\n"
        << r.out;
    for (int pid : kids()) EXPECT_FALSE(process_runs(pid)) << c.what << ": " << pid << " runs";
    expect_no_temporary_left();
  }
}

// A report killed outright cannot end its workers; a worker behind a
// wrapper that does not exec it stops as well, through the shell's end.
TEST_F(ReportWorkersE2e, AWorkerBehindAWrapperStopsWithAKilledReport) {
  const fs::path wrapper = script("wrapper", "#!/bin/sh\nBUILD \"$@\" &\necho $! >> kids\nwait\n");
  RunResult r =
      run({"sh", "-c",
           "\"$0\" --against \"$1\" --kernels X --edition 2 --runs 100000 --blocks 1 "
           ">/dev/null 2>&1 & pid=$!\n"
           "while [ ! -s kids ]; do sleep 0.05; done\n"
           "sleep 0.5; kill -9 $pid; worker=$(cat kids)\n"
           "for i in $(seq 600); do\n"
           "  grep -q '^State:[[:space:]]*[RSD]' /proc/$worker/status 2>/dev/null || break\n"
           "  sleep 0.05\n"
           "done\n"
           "if grep -q '^State:[[:space:]]*[RSD]' /proc/$worker/status 2>/dev/null; then\n"
           "  kill -9 $worker; echo running; else echo stopped; fi\n",
           program_, wrapper.string()});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.out, "stopped\n") << r.err;
}

struct Relay {
  const char* what;
  const char* body;
  int status;
  const char* message;  // in standard error; empty for none
  // Runs long enough that a relay's own delay is small beside ten times
  // their time, where the case needs it.
  bool long_runs = false;
};

// What stands between the report and the other build: answers and
// context rewritten, keep-alive lines, standard error.
TEST_F(ReportWorkersE2e, RelaysOfTheOtherBuildAreCheckedAndLabelled) {
  const std::string hello =
      "#!/bin/sh\necho 'zembench-report-worker 2'; echo 'context {\"compiler\": \"fake\"}'\n";
  const std::string answer_all =
      "while read cmd k e w n; do [ \"$cmd\" = run ] || exit 0; printf 'times %s %s' $k $e\n"
      "  i=0; while [ $i -lt $n ]; do printf ' %s' \"$T\"; i=$((i+1)); done; echo; done\n";
  const std::string one_day = hello + "T=86400\n" + answer_all;
  // A relay reads the build's lines one by one (sh reads a pipe byte by
  // byte, so nothing waits in a buffer) and changes some of them.
  auto relay = [](const std::string& change) {
    return "#!/bin/sh\nBUILD \"$@\" | while IFS= read -r line; do\n  case $line in " + change +
           "\n  esac\n  printf '%s\\n' \"$line\"\ndone\n";
  };
  const std::string tenfold = relay(
      "times*) line=$(printf '%s\\n' \"$line\" | awk '{ for (i = 4; i <= NF; i++) $i = $i * 10; "
      "print }');;");
  const std::string hex = hello + "T=0x1p-10\n" + answer_all;
  const std::string keep_alive = relay("times*) printf 'alive\\nalive\\n';;");
  const std::string leaves_test_file = relay("times*) : > \"$3/TEST.\\$\\$\\$\";;");
  const std::string says = "#!/bin/sh\necho 'a word from the other build' >&2\nexec BUILD \"$@\"\n";
  const std::string floods = "#!/bin/sh\nhead -c 50000000 /dev/zero | tr '\\0' x >&2\nexit 3\n";
  const std::string long_compiler = relay(
      "context*) line=$(printf '%s\\n' \"$line\" | awk 'BEGIN { c = \"c\"; while (length(c) < "
      "900000) c = c c; c = substr(c, 1, 900000) } { sub(/\"compiler\": \"[^\"]*\"/, "
      "\"\\\"compiler\\\": \\\"\" c "
      "\"\\\"\"); print }');;");
  const Relay cases[] = {
      {"a day for every run", one_day.c_str(), 1,
       "times add up to 259200 s, but the whole block took"},
      {"every time ten times too long", tenfold.c_str(), 1,
       "s as this report timed it: they cannot be true", true},
      {"a time in hexadecimal", hex.c_str(), 1,
       "'0x1p-10' is not a time in seconds from 1e-12 to 86400 written as a JSON number"},
      {"keep-alive lines", keep_alive.c_str(), 0, ""},
      {"a test file left after the block", leaves_test_file.c_str(), 1,
       "the other build '%' left the file 'TEST.$$$' in the run directory '"},
      {"a word on standard error", says.c_str(), 0,
       "the other build '%' said:\n  a word from the other build\n"},
      {"a flood on standard error", floods.c_str(), 1, "bytes more, not kept)"},
      {"a compiler name of 900000 characters", long_compiler.c_str(), 0, ""},
  };
  for (const Relay& c : cases) {
    const fs::path relay = script("relay", c.body);
    RunResult r = against(relay.string(),
                          c.long_runs ? std::vector<std::string>{"--kernels", "X", "--edition", "2"}
                                      : std::vector<std::string>{});
    ASSERT_TRUE(r.exited) << c.what;
    EXPECT_EQ(r.exit_status, c.status) << c.what << "\n" << r.err;
    std::string message = c.message;
    if (const std::size_t at = message.find('%'); at != std::string::npos)
      message.replace(at, 1, relay.string());
    if (message.empty()) {
      EXPECT_EQ(r.err, "") << c.what;
    } else {
      EXPECT_NE(r.err.find(message), std::string::npos) << c.what << "\n" << r.err;
    }
    // A flood is kept to its first few KiB.
    EXPECT_LT(r.err.size(), 16384u) << c.what;
    EXPECT_EQ(r.out.find("geometric mean") != std::string::npos, c.status == 0) << c.what << "\n"
                                                                                << r.out;
    // No line of the header is longer than a cut field wrapped.
    std::istringstream lines(r.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
      EXPECT_LT(line.size(), 400u) << c.what;
    EXPECT_LT(count, 80) << c.what << "\n" << r.out;
    if (std::string(c.what).find("compiler") != std::string::npos) {
      EXPECT_NE(r.out.find("ccc…"), std::string::npos) << r.out;
    }
    expect_no_temporary_left();
  }
}

// A worker of a later round that does not start, and one that ends badly
// while the next round's starts, are named with their cause, and nothing
// is left running: whether the rounds' workers start ahead on a free CPU
// or in turn, the message is the same.
TEST_F(ReportWorkersE2e, ALaterRoundsWorkerThatFailsIsNamedAndNothingIsLeft) {
  struct Case {
    const char* what;
    const char* body;
    const char* message;
    std::size_t fewest_starts;  // of the wrapper
  };
  const Case cases[] = {
      {"the second round's worker does not start",
       "#!/bin/sh\necho $$ >> kids\nn=$(wc -l < kids)\n[ \"$n\" -ge 2 ] && exit 3\n"
       "exec BUILD \"$@\"\n",
       "' did not answer as a zembench-report worker (protocol 2): it ended with status 3", 2},
      {"every worker ends badly", "#!/bin/sh\necho $$ >> kids\nBUILD \"$@\"\nexit 4\n",
       "' did not end cleanly: it ended with status 4", 1},
  };
  for (const Case& c : cases) {
    fs::remove(scratch_.path() / "kids");
    const fs::path wrapper = script("wrapper", c.body);
    RunResult r = against(wrapper.string(), {"--blocks", "3"}, kShortRunTimeout);
    ASSERT_TRUE(r.exited) << c.what;
    EXPECT_EQ(r.exit_status, 1) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("the other build '" + wrapper.string() + c.message), std::string::npos)
        << c.what << "\n"
        << r.err;
    EXPECT_EQ(r.out.find("geometric mean"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_GE(kids().size(), c.fewest_starts) << c.what;
    for (int pid : kids()) EXPECT_FALSE(process_runs(pid)) << c.what << ": " << pid << " runs";
    expect_no_temporary_left();
  }
}

// The program of a build is named as it is: by its own name in its own
// words, by its path in the report's.
TEST_F(ReportWorkersE2e, WhatCannotStartIsNamedWithItsCause) {
  const fs::path no_interpreter = script("script", "#!/nonexistent/interpreter\n");
  const fs::path bin = scratch_.path() / "bin";
  fs::create_directory(bin);
  struct Case {
    std::string other;
    std::map<std::string, std::optional<std::string>> env;
    std::vector<std::string> in_err, not_in_err;
  };
  const Case cases[] = {
      {"/bin/cat",
       {},
       {"the other build '/bin/cat' did not answer as a zembench-report worker",
        "the other build '/bin/cat' said:\n  ", "/cat: unrecognized option '--worker=2'"},
       {"zembench-report: unrecognized option", "Try 'zembench-report --help'"}},
      {no_interpreter.string(),
       {},
       {"cannot start it: its interpreter '/nonexistent/interpreter' is missing"},
       {}},
      {"no-such-build",
       {{"PATH", bin.string() + ":/usr/bin:/bin"}},
       {"cannot find 'no-such-build' in the directories of PATH (" + bin.string()},
       {}},
      {program_,
       {{"TMPDIR", "/nonexistent/tmp"}},
       {"cannot make a temporary directory in '/nonexistent/tmp' (the directory TMPDIR names): "
        "No such file or directory"},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{program_, "--against", c.other,    "--kernels", "I",
                                  "-r",     "2",         "--blocks", "1"};
    RunOptions options;
    options.argv = argv;
    options.cwd = scratch_.path();
    options.env = c.env;
    if (!options.env.count("TMPDIR")) options.env["TMPDIR"] = scratch_.path().string();
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    ASSERT_TRUE(r.exited) << c.other;
    EXPECT_EQ(r.exit_status, 1) << c.other;
    for (const std::string& m : c.in_err) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
    for (const std::string& m : c.not_in_err) EXPECT_EQ(r.err.find(m), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.other;
  }
}

// A build given by a name without a slash is looked up on PATH, as a
// shell does.
TEST_F(ReportWorkersE2e, ABuildGivenByNameIsFoundOnPath) {
  const fs::path bin = scratch_.path() / "bin";
  fs::create_directory(bin);
  fs::create_symlink(program_, bin / "zb-other");
  RunResult r = against("zb-other", {"--blocks", "1"}, kRunTimeout,
                        {{"PATH", "/nonexistent:" + bin.string() + ":/usr/bin:/bin"}});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find((bin / "zb-other").string()), std::string::npos) << r.out;
}

// A worker busy with a long request says it is alive between its runs,
// in version 2 of the protocol; asked for version 1 it speaks that one,
// without such lines.
TEST_F(ReportWorkersE2e, AWorkerSaysItIsAliveDuringALongBlock) {
  const std::string runs = ZEMBENCH_E2E_SANITIZED ? "300" : "1500";
  for (const int version : {2, 1}) {
    RunOptions options;
    options.argv = {program_, "--worker=" + std::to_string(version), "--dir",
                    scratch_.path().string()};
    // Some seconds of runs, more than the keep-alive interval of 2 s (the
    // sanitizers make each run about five times slower).
    options.input =
        "run X 2 " + std::string(ZEMBENCH_E2E_SANITIZED ? "40 " : "200 ") + runs + "\nquit\n";
    options.timeout = kRunTimeout;
    RunResult w = run_program(options);
    ASSERT_TRUE(w.exited);
    EXPECT_EQ(w.exit_status, 0) << w.err;
    const std::string hello = "zembench-report-worker " + std::to_string(version) + "\n";
    EXPECT_EQ(w.out.rfind(hello, 0), 0u) << w.out.substr(0, 200);
    EXPECT_EQ(w.out.find("\nalive\n") != std::string::npos, version == 2)
        << w.out.substr(w.out.size() > 300 ? w.out.size() - 300 : 0);
    // The last line holds all the times (counted, not matched: a pattern
    // of so many repeats overflows the stack of the regular expressions).
    const std::size_t last = w.out.rfind("\ntimes X 2 ");
    ASSERT_NE(last, std::string::npos) << w.out.substr(0, 300);
    std::istringstream times(w.out.substr(last + 11));
    int count = 0;
    for (double t = 0; times >> t; ++count) EXPECT_GT(t, 0);
    EXPECT_EQ(count, std::stoi(runs));
  }
}

}  // namespace
}  // namespace zembench::e2e
