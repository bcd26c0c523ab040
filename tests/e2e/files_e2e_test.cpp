// The file benchmark of both programs against the real file system: each
// run in a fresh working directory, the menu choices on a pipe.  Full and
// read-only disks are made in a private mount namespace (a tiny tmpfs, a
// read-only bind mount), which needs no privileges where user namespaces
// are available.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  std::string out, err;
  int status = -1;  // exit status, or -1 when the program did not exit normally
};

// Runs argv in cwd with stdin bytes, collecting both outputs (the shared
// runner of the end-to-end tests); a program that is not done after the
// timeout is killed and fails the test.
RunResult run(const std::vector<std::string>& argv, const fs::path& cwd, const std::string& input,
              std::chrono::seconds timeout = std::chrono::seconds(60)) {
  zembench::e2e::RunOptions options;
  options.argv = argv;
  options.cwd = cwd;
  options.input = input;
  options.timeout = timeout;
  const zembench::e2e::RunResult r = zembench::e2e::run_program(options);
  if (r.timed_out) ADD_FAILURE() << argv.back() << " did not finish in time";
  if (!r.exited && !r.timed_out && r.signal == 0)
    ADD_FAILURE() << argv.front() << " could not be run";
  return {r.out, r.err, r.exited ? r.exit_status : -1};
}

using zembench::e2e::occurrences;

std::string slurp(const fs::path& p) { return zembench::e2e::file_text(p); }

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A snapshot of a directory: each entry's kind, link target or content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      out[name] = "link:" + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      out[name] = "dir";
    } else {
      out[name] = "file:" + slurp(e.path());
    }
  }
  return out;
}

const std::regex kElapsed1(R"(-?[0-9.E+-]+ +Sekunden)");
const std::regex kElapsed2(R"(\r\n -?[0-9]+\.[0-9][0-9] Sekunden\r\n)");

class FilesE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string p1 = zembench::e2e::program_from_environment("ZEMBENCH1");
    const std::string p2 = zembench::e2e::program_from_environment("ZEMBENCH2");
    // A missing program is a broken test set-up, not a reason to skip.
    ASSERT_FALSE(p1.empty()) << "the path of zembench1 is not known";
    ASSERT_FALSE(p2.empty()) << "the path of zembench2 is not known";
    program_[0] = p1;
    program_[1] = p2;
    dir_ = dir_scratch_.path();
    outside_ = outside_scratch_.path();
    ASSERT_FALSE(dir_.empty() || outside_.empty()) << "no scratch directory";
  }
  const std::string& program(int edition) const { return program_[edition - 1]; }

  // Runs the program in the working directory, or inside a private mount
  // namespace with a tiny tmpfs or a read-only bind mount over it.  There
  // the script copies what the run left behind to a directory outside the
  // mount before the namespace goes away.
  enum class Disk { kNormal, kFull, kReadOnly };
  std::optional<RunResult> run_on(Disk disk, int edition, const std::string& input) {
    if (disk == Disk::kNormal) return run({program(edition)}, dir_, input);
    const std::string mount = disk == Disk::kFull
                                  ? "mount -t tmpfs -o size=16k tmpfs \"$1\""
                                  : "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\"";
    const std::string script = mount +
                               " || exit 200; cd \"$1\" || exit 200; \"$2\"; rc=$?; "
                               "cp -a . \"$3\"/ 2>/dev/null; exit $rc";
    RunResult r = run({"unshare", "-rm", "sh", "-c", script, "sh", dir_.string(), program(edition),
                       outside_.string()},
                      dir_, input);
    if (r.status == 200 || r.status == 127 ||
        (r.status == 1 && r.out.empty() && r.err.find("unshare") != std::string::npos)) {
      return std::nullopt;
    }
    return r;
  }

  std::string program_[2];
  zembench::e2e::TempDir dir_scratch_, outside_scratch_;  // removed with the fixture
  fs::path dir_, outside_;
};

TEST_F(FilesE2e, ANormalRunLeavesNothingBehindAndRunsTwiceAlike) {
  for (int edition : {1, 2}) {
    SCOPED_TRACE(edition);
    RunResult r = run({program(edition)}, dir_, "f\nf\na\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_empty(dir_)) << "the test file must be gone";
    EXPECT_EQ(r.err, "");
    if (edition == 1) {
      EXPECT_EQ(occurrences(r.out, "start\n"), 2u) << r.out;
      EXPECT_EQ(occurrences(r.out, "\nFinish\n"), 2u) << r.out;
      EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), kElapsed1),
                              std::sregex_iterator()),
                2);
    } else {
      EXPECT_EQ(occurrences(r.out, "Start\r\nFinish\r\n"), 2u) << r.out;
      EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), kElapsed2),
                              std::sregex_iterator()),
                2);
    }
  }
}

// Entries of the test file's name, made before the run; none may change.
struct Existing {
  const char* label;
  int edition;
  std::function<void(const fs::path&)> make;
};

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::vector<Existing> existing_cases() {
  std::vector<Existing> cases;
  for (const char* name : {"test.$$$", "TEST.$$$", "Test.$$$"}) {
    cases.push_back(
        {name, 1, [n = std::string(name)](const fs::path& d) { put(d / n, "not ours\r\n"); }});
  }
  for (const char* name : {"Test", "test", "TEST"}) {
    cases.push_back(
        {name, 2, [n = std::string(name)](const fs::path& d) { put(d / n, "not ours\r\n"); }});
  }
  for (int edition : {1, 2}) {
    const std::string name = edition == 1 ? "test.$$$" : "test";
    cases.push_back({"a directory", edition, [name](const fs::path& d) {
                       fs::create_directory(d / name);
                       put(d / name / "inside", "x");
                     }});
    cases.push_back({"a link to a file", edition, [name](const fs::path& d) {
                       put(d / "precious", "precious data");
                       fs::create_symlink("precious", d / name);
                     }});
    cases.push_back({"a dangling link", edition, [name](const fs::path& d) {
                       fs::create_symlink("would-be-created", d / name);
                     }});
  }
  return cases;
}

TEST_F(FilesE2e, AnEntryOfTheTestFilesNameSurvivesUnchanged) {
  const std::regex error58(R"(Error 58 +at pgm-ctr: *[0-9]+)");
  for (const Existing& c : existing_cases()) {
    SCOPED_TRACE(testing::Message() << "edition " << c.edition << ", " << c.label);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    c.make(dir_);
    const auto before = snapshot(dir_);
    RunResult r = run({program(c.edition)}, dir_, "f\na\n");
    EXPECT_EQ(snapshot(dir_), before);
    if (c.edition == 1) {
      EXPECT_EQ(r.status, 58) << r.out;
      EXPECT_TRUE(std::regex_search(r.out, error58)) << r.out;
      EXPECT_EQ(r.out.find("Finish"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_NE(r.out.find("Start\r\nFinish\r\n"), std::string::npos) << r.out;
      EXPECT_TRUE(std::regex_search(r.out, kElapsed2)) << r.out;
      EXPECT_EQ(r.err.rfind("zembench2: ", 0), 0u) << r.err;
      EXPECT_EQ(occurrences(r.err, "\n"), 1u) << r.err;
    }
  }
}

TEST_F(FilesE2e, AFullDiskEndsEditionOneWithSixtyOneAndIsReportedByEditionTwo) {
  auto r1 = run_on(Disk::kFull, 1, "f\na\n");
  if (!r1) GTEST_SKIP() << "no private mount namespace available (unshare -rm)";
  EXPECT_EQ(r1->status, 61) << r1->out << r1->err;
  EXPECT_TRUE(std::regex_search(r1->out, std::regex(R"(Error 61 +at pgm-ctr: *[0-9]+)")))
      << r1->out;
  // The partly written file stays behind, holding what fitted.
  const std::string left = slurp(outside_ / "TEST.$$$");
  EXPECT_GT(left.size(), 0u);
  EXPECT_LT(left.size(), 22000u);
  EXPECT_EQ(left, repeated("1234567890qwertyuiop\r\n", 1000).substr(0, left.size()));

  for (const auto& e : fs::directory_iterator(outside_)) fs::remove_all(e.path());
  auto r2 = run_on(Disk::kFull, 2, "f\na\n");
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->status, 0) << r2->err;
  EXPECT_NE(r2->out.find("Start\r\nFinish\r\n"), std::string::npos) << r2->out;
  EXPECT_TRUE(std::regex_search(r2->out, kElapsed2)) << r2->out;
  EXPECT_EQ(r2->err.rfind("zembench2: ", 0), 0u) << r2->err;
  EXPECT_NE(r2->err.find("full"), std::string::npos) << r2->err;
  EXPECT_TRUE(fs::is_empty(outside_)) << "edition 2 still deletes its file";
}

TEST_F(FilesE2e, AReadOnlyDiskIsErrorSeventyAtTheOpen) {
  auto r1 = run_on(Disk::kReadOnly, 1, "f\na\n");
  if (!r1) GTEST_SKIP() << "no private mount namespace available (unshare -rm)";
  EXPECT_EQ(r1->status, 70) << r1->out << r1->err;
  EXPECT_TRUE(std::regex_search(r1->out, std::regex(R"(Error 70 +at pgm-ctr: *[0-9]+)")))
      << r1->out;

  auto r2 = run_on(Disk::kReadOnly, 2, "f\na\n");
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->status, 0) << r2->err;
  EXPECT_NE(r2->out.find("Start\r\nFinish\r\n"), std::string::npos) << r2->out;
  EXPECT_EQ(r2->err.rfind("zembench2: ", 0), 0u) << r2->err;
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace

// The text output benchmark on a pipe: edition 1's transcript holds each
// finished screen line once, with the blank after the number; edition 2's
// bytes are what its console stream wrote, CR LF line ends.  The second run
// prints the same lines as the first.
class TextOutputE2e : public FilesE2e {};

std::string text_lines(int edition) {
  std::string out = edition == 1 ? "start\n" : "Start\r\n";
  for (int n = 1; n <= 1000; ++n) {
    out += edition == 1 ? "1234567890qwertyuiop " + std::to_string(n) + " \n"
                        : "1234567890qwertzuiop" + std::to_string(n) + "\r\n";
  }
  return out + (edition == 1 ? "Finish\n" : "Finish\r\n");
}

TEST_F(TextOutputE2e, PrintsTheThousandLinesExactlyInBothRuns) {
  for (int edition : {1, 2}) {
    SCOPED_TRACE(edition);
    RunResult r = run({program(edition)}, dir_, "x\nx\na\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string lines = text_lines(edition);
    EXPECT_EQ(occurrences(r.out, lines), 2u) << r.out.substr(0, 2000);
    // The whole of each numbered line stands in those two blocks: none is
    // printed a third time and none differently.
    const std::string fixed = edition == 1 ? "qwertyuiop" : "qwertzuiop";
    EXPECT_EQ(occurrences(r.out, fixed), 2000u);
    // Each block is followed by its result line.
    const std::regex& elapsed = edition == 1 ? kElapsed1 : kElapsed2;
    EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), elapsed),
                            std::sregex_iterator()),
              2);
    EXPECT_TRUE(fs::is_empty(dir_));
  }
}
