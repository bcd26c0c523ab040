// Both programs under bad conditions: started with a standard descriptor
// closed or failing, signalled in the middle of the file benchmark, and
// meeting another program's changes to the directory between the test
// file's close and its delete.  The moments inside the file benchmark are
// made exact with a preloaded hook that stops the program there.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

namespace fs = std::filesystem;

class ConditionsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    program_[0] = program_from_environment("ZEMBENCH1");
    program_[1] = program_from_environment("ZEMBENCH2");
    hook_ = program_from_environment("ZEMBENCH_STOP_HOOK");
    ASSERT_FALSE(program_[0].empty() || program_[1].empty()) << "the programs are not known";
  }
  const std::string& program(int edition) const { return program_[edition - 1]; }
  // The hook is preloaded, which only the dynamic loader does.
  bool hook_preloadable() const {
    return started_by_dynamic_loader(program_[0]) && started_by_dynamic_loader(program_[1]);
  }

  std::string program_[2];
  std::string hook_;
};

// ---------------------------------------------------------------------------
// Start conditions

struct StartCondition {
  const char* what;
  const char* redirect;  // shell redirections for the program
  const char* input;
  int status;       // the exit status the shell reports
  const char* err;  // standard error, after the program's name
  const char* out;  // a text that standard output holds, if any
};

const StartCondition kStartConditions[] = {
    {"standard input closed", "<&-", "", 0, "", "Kennbuchstaben des Benchmarks eingeben:"},
    {"standard output closed", ">&-", "i\na\n", 1, ": standard output: Bad file descriptor\n", ""},
    {"standard error closed", "2>&-", "i\na\n", 0, "", "Finish"},
    {"standard output full", ">/dev/full", "i\na\n", 1,
     ": standard output: No space left on device\n", ""},
    {"the reader of standard output exits", "| head -c 1 >/dev/null", "", 128 + SIGPIPE, "", ""},
};

TEST_F(ConditionsE2e, StartConditionsGiveAStatusAndAMessageOfTheirOwn) {
  for (const StartCondition& c : kStartConditions) {
    for (int edition : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "edition " << edition << ", " << c.what);
      TempDir dir;
      RunOptions options;
      // The reader that exits reads a program fed with letters for ever.
      const bool endless = std::string(c.redirect).rfind("|", 0) == 0;
      const std::string feed = endless ? "yes i | " : "";
      options.argv = {"bash", "-c",
                      "set -o pipefail; " + feed + "\"$0\" " + c.redirect + "; echo \"status $?\"",
                      program(edition)};
      options.input = c.input;
      options.cwd = dir.path();
      options.timeout = 60s;
      const RunResult r = run_program(options);
      ASSERT_TRUE(r.exited) << r.err;
      const std::string name = edition == 1 ? "zembench1" : "zembench2";
      EXPECT_EQ(r.err, std::string(c.err).empty() ? "" : name + c.err);
      EXPECT_NE(r.out.find("status " + std::to_string(c.status) + "\n"), std::string::npos)
          << r.out;
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
      EXPECT_TRUE(fs::is_empty(dir.path())) << "no file is left behind";
    }
  }
}

// Each finished screen line goes once into edition 1's transcript: an entry
// longer than the prompt row, erased back across the row's end and typed
// again, gives its two rows once, as they stand at the Enter.
TEST_F(ConditionsE2e, AnEntryErasedAcrossItsRowGivesEachRowOnce) {
  TempDir dir;
  RunOptions options;
  options.argv = {program(1)};
  options.input = std::string(45, 'q') + std::string(10, '\x08') + "abcdefghij\na\n";
  options.cwd = dir.path();
  const RunResult r = run_program(options);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0);
  const std::string entry =
      "Kennbuchstaben des Benchmarks eingeben: " + std::string(35, 'q') + "abcde\nfghij\n";
  EXPECT_EQ(occurrences(r.out, entry), 1u) << r.out;
  EXPECT_EQ(occurrences(r.out, "eingeben: q"), 1u) << r.out;
}

// An ending signal in the middle of a benchmark: the transcript holds the
// lines finished before it, each once, and not the unfinished one nor the
// prompt row again.  The retrace wait makes the text benchmark last long
// enough to be interrupted.
TEST_F(ConditionsE2e, AnEndingSignalMidKernelLeavesEachFinishedLineOnce) {
  TempDir dir;
  RunOptions options;
  options.argv = {"bash", "-c",
                  "set -m; (echo x; exec sleep 600) | CGASNOW=y \"$0\" > out & pid=$!; "
                  "until [ \"$(grep -c qwertyuiop out)\" -ge 3 ]; do sleep 0.05; done; "
                  "kill -TERM %1; wait $pid; echo \"status $?\"",
                  program(1)};
  options.cwd = dir.path();
  const RunResult r = run_program(options);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.out, "status " + std::to_string(128 + SIGTERM) + "\n") << r.err;
  const std::string out = file_text(dir.path() / "out");
  EXPECT_EQ(occurrences(out, "eingeben:"), 1u) << out;
  // The numbered lines so far, 1 to n, each once, and nothing after them.
  std::vector<std::string> lines;
  for (std::size_t at = out.find("start\n"); at != std::string::npos && at < out.size();) {
    const std::size_t end = out.find('\n', at);
    if (end == std::string::npos) break;
    lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 4u) << out;
  EXPECT_EQ(lines[0], "start");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], "1234567890qwertyuiop " + std::to_string(i) + " ") << out;
  }
  EXPECT_EQ(out.back(), '\n');
}

// Through a pipe the bytes 08h, 0Dh, 0Ah, 1Bh and 7Fh keep their meaning;
// the glyphs code page 437 shows on those positions, written in UTF-8, are
// no keys at all.
TEST_F(ConditionsE2e, GlyphsOnControlPositionsInAPipeAreNoKeys) {
  struct Case {
    const char* what;
    const char* input;
    bool runs_x;  // the text benchmark starts
  };
  const Case cases[] = {
      {"the inverse bullet is no Backspace", "xi\u25D8\na\n", false},
      {"the byte 08h is Backspace", "xi\x08\na\n", true},
      {"the note is no Enter", "x\u266A\u25D9a\n", false},
      {"the left arrow is no Esc", "i\u2190x\na\n", false},
      {"the byte 1Bh is Esc", "i\x1bx\na\n", true},
      {"the house is no Backspace", "xi\u2302\na\n", false},
      {"the byte 7Fh is Backspace", "xi\x7f\na\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions options;
    options.argv = {program(1)};
    options.input = c.input;
    options.cwd = dir.path();
    const RunResult r = run_program(options);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out.find("1234567890qwertyuiop 1000") != std::string::npos, c.runs_x) << r.out;
  }
}

// ---------------------------------------------------------------------------
// A program stopped by the hook at a point of the file benchmark

// The dynamic loader splits LD_PRELOAD at spaces and colons: a hook whose
// path holds one (a checkout in "My Projects") is preloaded through a link
// in dir instead.
std::string preloadable(const std::string& hook, const fs::path& dir) {
  if (hook.find_first_of(" :\t") == std::string::npos) return hook;
  const fs::path link = dir / "stop_hook.so";
  std::error_code ignored;
  fs::remove(link, ignored);
  fs::create_symlink(hook, link, ignored);
  return link.string();
}

class StoppedProgram {
 public:
  StoppedProgram(const std::string& program, const std::string& hook_path, const fs::path& cwd,
                 const std::string& file, const std::string& at, const std::string& input)
      : out_(cwd.parent_path() / (cwd.filename().string() + ".out")),
        err_(cwd.parent_path() / (cwd.filename().string() + ".err")) {
    const std::string hook = preloadable(hook_path, cwd.parent_path());
    int in[2];
    if (::pipe(in) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::close(in[0]);
      ::close(in[1]);
      const int o = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::setenv("LD_PRELOAD", hook.c_str(), 1);
      ::setenv("ZEMBENCH_STOP_FILE", file.c_str(), 1);
      ::setenv("ZEMBENCH_STOP_AT", at.c_str(), 1);
      // The hook is loaded before a sanitized build's run-time.
      ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    [[maybe_unused]] const ssize_t n = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
  }
  ~StoppedProgram() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove(out_, ec);
    fs::remove(err_, ec);
  }
  StoppedProgram(const StoppedProgram&) = delete;
  StoppedProgram& operator=(const StoppedProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Waits until the hook has stopped the program.
  bool wait_stopped() { return wait_for(WUNTRACED) && WIFSTOPPED(status_); }
  // Waits until the program has ended.
  bool wait_ended() {
    if (!wait_for(0)) return false;
    reaped_ = true;
    return true;
  }
  int status() const { return status_; }
  std::string out() const { return file_text(out_); }
  std::string err() const { return file_text(err_); }

 private:
  bool wait_for(int options) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t got = ::waitpid(pid_, &status_, options | WNOHANG);
      if (got == pid_) return true;
      if (got < 0) return false;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  fs::path out_, err_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Another program's file, put in the place of the name by a rename, so that
// it is a file of its own and not the old one rewritten.
void replace_with_strangers(const fs::path& file) {
  const fs::path made = file.parent_path() / "made-by-another-program";
  std::ofstream(made) << "other";
  fs::rename(made, file);
}

struct EndingSignal {
  const char* name;
  int number;
};
const EndingSignal kEndingSignals[] = {
    {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};

struct Edition {
  int number;
  const char* file;     // the test file as created
  const char* variant;  // another program's name in another case
};
const Edition kEditions[] = {{1, "TEST.$$$", "test.$$$"}, {2, "Test", "TEST"}};

// An ending signal while the test file is open (just created) or written
// (just closed) removes it before the program ends by that signal; a file
// that another program put in its place meanwhile stays.
TEST_F(ConditionsE2e, AnEndingSignalDuringTheFileBenchmarkRemovesOnlyTheOwnTestFile) {
  if (hook_.empty()) GTEST_SKIP() << "the stop hook is not built";
  if (!hook_preloadable()) GTEST_SKIP() << "static programs do not load the stop hook";
  for (const Edition& edition : kEditions) {
    for (const EndingSignal& signal : kEndingSignals) {
      for (const char* at : {"create", "close"}) {
        for (bool stranger : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "edition " << edition.number << ", " << signal.name << " after the " << at
                       << (stranger ? ", file replaced" : ""));
          TempDir scratch;
          const fs::path dir = scratch.path() / "run";
          fs::create_directory(dir);
          StoppedProgram run(program(edition.number), hook_, dir, edition.file, at, "f\na\n");
          ASSERT_TRUE(run.wait_stopped()) << run.out() << run.err();
          ASSERT_TRUE(fs::exists(dir / edition.file));
          if (stranger) replace_with_strangers(dir / edition.file);
          ASSERT_EQ(::kill(run.pid(), signal.number), 0);
          ASSERT_EQ(::kill(run.pid(), SIGCONT), 0);
          ASSERT_TRUE(run.wait_ended());
          EXPECT_TRUE(WIFSIGNALED(run.status()) && WTERMSIG(run.status()) == signal.number)
              << run.status() << "\n"
              << run.out() << run.err();
          if (stranger) {
            EXPECT_EQ(names_in(dir), std::set<std::string>{edition.file});
            EXPECT_EQ(file_text(dir / edition.file), "other");
          } else {
            EXPECT_TRUE(fs::is_empty(dir)) << "the test file is left behind";
          }
        }
      }
    }
  }
}

// Between the test file's close and its delete another program puts a file
// of the same name in another case beside it, or replaces it.  The delete
// removes the program's own file only; a replaced file stays, and the
// delete fails: edition 1 with its run-time error for a file not found
// (53), edition 2 with a notice.
TEST_F(ConditionsE2e, BetweenCloseAndDeleteAnotherProgramsFileIsNeverRemoved) {
  if (hook_.empty()) GTEST_SKIP() << "the stop hook is not built";
  if (!hook_preloadable()) GTEST_SKIP() << "static programs do not load the stop hook";
  const std::regex error53(R"(Error 53 +at pgm-ctr: *[0-9]+)");
  for (const Edition& edition : kEditions) {
    for (bool replace : {false, true}) {
      SCOPED_TRACE(testing::Message() << "edition " << edition.number
                                      << (replace ? ", file replaced" : ", case variant"));
      TempDir scratch;
      const fs::path dir = scratch.path() / "run";
      fs::create_directory(dir);
      StoppedProgram run(program(edition.number), hook_, dir, edition.file, "close", "f\na\n");
      ASSERT_TRUE(run.wait_stopped()) << run.out() << run.err();
      const std::string strangers = replace ? edition.file : edition.variant;
      if (replace) {
        replace_with_strangers(dir / edition.file);
      } else {
        std::ofstream(dir / edition.variant) << "other";
      }
      ASSERT_EQ(::kill(run.pid(), SIGCONT), 0);
      ASSERT_TRUE(run.wait_ended());
      EXPECT_EQ(names_in(dir), std::set<std::string>{strangers});
      EXPECT_EQ(file_text(dir / strangers), "other");
      ASSERT_TRUE(WIFEXITED(run.status())) << run.status();
      if (edition.number == 1 && replace) {
        EXPECT_EQ(WEXITSTATUS(run.status()), 53);
        EXPECT_TRUE(std::regex_search(run.out(), error53)) << run.out();
      } else if (edition.number == 1) {
        EXPECT_EQ(WEXITSTATUS(run.status()), 0);
        EXPECT_NE(run.out().find("Finish"), std::string::npos) << run.out();
      } else {
        EXPECT_EQ(WEXITSTATUS(run.status()), 0);
        EXPECT_NE(run.out().find("Start\r\nFinish\r\n"), std::string::npos) << run.out();
        EXPECT_EQ(run.err().find("replaced") != std::string::npos, replace) << run.err();
      }
    }
  }
}

// ---------------------------------------------------------------------------
// What edition 2 says about the name and the directory

TEST_F(ConditionsE2e, EditionTwosNoticeNamesWhatIsThere) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* said;
    bool leftover_hint;
  };
  const Case cases[] = {
      {"a directory", [](const fs::path& d) { fs::create_directory(d / "TEST"); },
       "a directory named TEST is already here", false},
      {"a symbolic link", [](const fs::path& d) { fs::create_symlink("nowhere", d / "test"); },
       "a symbolic link named test is already here", false},
      {"a file", [](const fs::path& d) { std::ofstream(d / "tEsT") << "x"; },
       "a file named tEsT is already here", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.path());
    RunOptions options;
    options.argv = {program(2)};
    options.input = "f\na\n";
    options.cwd = dir.path();
    const RunResult r = run_program(options);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err.rfind("zembench2: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("interrupted run") != std::string::npos, c.leftover_hint) << r.err;
  }
}

TEST_F(ConditionsE2e, ACurrentDirectoryThatNoLongerExistsIsSaidSo) {
  for (int edition : {1, 2}) {
    SCOPED_TRACE(edition);
    TempDir scratch;
    const fs::path gone = scratch.path() / "gone";
    fs::create_directory(gone);
    RunOptions options;
    options.argv = {"sh", "-c", "cd \"$1\" && rmdir \"$1\" && exec \"$0\"", program(edition),
                    gone.string()};
    options.input = "f\na\n";
    const RunResult r = run_program(options);
    ASSERT_TRUE(r.exited) << r.err;
    if (edition == 1) {
      // Path not found.
      EXPECT_EQ(r.exit_status, 76);
      EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(Error 76 +at pgm-ctr)"))) << r.out;
    } else {
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_NE(r.err.find("the current directory no longer exists"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace zembench::e2e
