// zembench-report under bad conditions: crafted and impossible exports
// given to --compare, outputs that clash, fail or meet a symbolic link,
// standard descriptors closed or failing at the start, and run
// directories that fill up or cannot be written.  Full and read-only
// disks are made in a private mount namespace, as the file benchmark's
// tests make them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr auto kRunTimeout = 120s;

class ReportFilesE2e : public ::testing::Test {
 public:
  enum class Disk { kFull, kReadOnly };

 protected:
  void SetUp() override {
    program_ = program_from_environment("ZEMBENCH_REPORT");
    if (program_.empty()) GTEST_SKIP() << "ZEMBENCH_REPORT is not set";
    dir_ = scratch_.path();
  }
  RunResult run(std::vector<std::string> argv,
                std::map<std::string, std::optional<std::string>> env = {}) {
    RunOptions options;
    options.argv = std::move(argv);
    options.cwd = dir_;
    options.env = std::move(env);
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    EXPECT_FALSE(r.timed_out) << options.argv.back();
    return r;
  }
  RunResult report(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program_);
    return run(std::move(arguments));
  }
  // The report run by sh, for redirections: "$0" is the program, then
  // the arguments.
  RunResult shell(const std::string& script, std::vector<std::string> arguments = {}) {
    std::vector<std::string> argv{"sh", "-c", script, program_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(std::move(argv));
  }
  // The script in a private mount namespace, with $1 the scratch directory
  // under a tiny tmpfs (16 KiB) or a read-only bind mount; what is left
  // there is copied to $3 before the namespace goes, and $2 is the
  // program.  Empty where no such namespace can be made.
  std::optional<RunResult> on_disk(Disk disk, const std::string& script) {
    const std::string mount = disk == Disk::kFull
                                  ? "mount -t tmpfs -o size=16k tmpfs \"$1\""
                                  : "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\"";
    const std::string whole = mount + " || exit 200; cd \"$1\" || exit 200; " + script +
                              "; rc=$?; cp -a . \"$3\"/ 2>/dev/null; exit $rc";
    RunResult r = run({"unshare", "-rm", "sh", "-c", whole, "sh", inside_.path().string(), program_,
                       outside_.path().string()});
    if (r.exited && (r.exit_status == 200 || r.exit_status == 127)) return std::nullopt;
    if (r.exited && r.exit_status == 1 && r.out.empty() &&
        r.err.find("unshare") != std::string::npos) {
      return std::nullopt;
    }
    return r;
  }
  std::string testdata(const char* name) {
    return program_from_environment("ZEMBENCH_SOURCE_DIR") + "/report/testdata/" + name;
  }
  static void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
  }

  std::string program_;
  TempDir scratch_, inside_, outside_;
  fs::path dir_;
};

// One result given by its summary, with members to change.
std::string summary_export(const std::string& figures) {
  return R"({"schema": "zembench-report/2", "results": [{"kernel": "I", "edition": 1, )" + figures +
         "}]}";
}

struct BadExport {
  const char* name;
  std::string text;  // the export; empty for the special files below
  const char* message;
};

TEST_F(ReportFilesE2e, BadExportsAreRefusedWithAClearMessage) {
  const std::string fine = R"("runs": 4, "mean": 2e-5, "stddev": 1e-6, "min": 1e-5, "max": 3e-5)";
  const BadExport cases[] = {
      {"negative median", summary_export(fine + R"(, "median": -1e-5)"),
       "\"median\" is -1e-05: not a time"},
      {"zero median", summary_export(fine + R"(, "median": 0)"), "\"median\" is 0: not a time"},
      {"huge median", summary_export(fine + R"(, "median": 1e308)"),
       "\"median\" is 1e+308: not a time"},
      {"infinite time", summary_export(R"("times": [1e999])"), "number out of range"},
      {"NaN time", summary_export(R"("times": [NaN])"), "other than a time"},
      {"zero time", summary_export(R"("times": [1e-5, 0])"), "\"times\" holds 0 (run 2)"},
      {"huge warmup",
       R"({"schema": "zembench-report/2", "context": {"warmup": 1e300}, "results": []})",
       "\"warmup\" is 1e+300: not a whole number from 0 to 1000000"},
      {"huge runs", summary_export(R"("runs": 1e300, "times": [1e-5])"), "\"runs\" is 1e+300"},
      {"huge outliers", summary_export(R"("outliers": 1e19, "times": [1e-5])"),
       "\"outliers\" is 1e+19"},
      {"duplicate key", summary_export(R"("times": [1e-5], "times": [2e-5])"),
       "member \"times\" given twice"},
      {"duplicate schema", R"({"schema": "zembench-report/2", "schema": "x", "results": []})",
       "member \"schema\" given twice"},
      {"NUL outside a string", "{\"schema\": \"zembench-report/2\",\0 \"results\": []}"s,
       "expected a member name"},
      {"fifo", "", "is a FIFO, not an exported file"},
      {"directory", "", "is a directory, not an exported file"},
      {"device", "", "'/dev/zero' is a character device, not an exported file"},
      {"oversized", "", "is larger than 256 MiB"},
  };
  const std::string good = testdata("gcc.json");
  for (const BadExport& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path bad = dir_ / (std::string(c.name) + ".json");
    if (c.name == "fifo"s) {
      ASSERT_EQ(::mkfifo(bad.c_str(), 0600), 0);
    } else if (c.name == "directory"s) {
      fs::create_directory(bad);
    } else if (c.name == "device"s) {
      bad = "/dev/zero";
    } else if (c.name == "oversized"s) {
      // A sparse file: its size without its blocks.
      write(bad, "{");
      fs::resize_file(bad, (std::uintmax_t{256} << 20) + 1);
    } else {
      write(bad, c.text);
    }
    // Each side of the comparison, and against a fresh run, which then
    // never starts.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--compare", bad.string(), good},
          std::vector<std::string>{"--compare", good, bad.string()},
          std::vector<std::string>{"--compare", bad.string(), "--runs", "1"}}) {
      const RunResult r = report(args);
      ASSERT_TRUE(r.exited);
      EXPECT_EQ(r.exit_status, 1) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.rfind("zembench-report: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(occurrences(r.err, "\n"), 1u) << r.err;
    }
  }
}

// A context's strings reach the terminal whole, their control characters,
// NUL and broken UTF-8 written as escapes.
TEST_F(ReportFilesE2e, HostileContextStringsArePrintedEscapedAndWhole) {
  const fs::path hostile = dir_ / "hostile.json";
  write(hostile,
        "{\"schema\": \"zembench-report/1\", \"context\": {\"compiler\": "
        "\"cc\\u0000after NUL \\u001b[2J\\u009b \xff end\"}, "
        "\"results\": [{\"kernel\": \"I\", \"edition\": 1, \"times\": [1e-5, 2e-5]}]}");
  const RunResult r = report({"--compare", hostile.string(), testdata("gcc.json")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // Long header lines are wrapped at spaces; joined again, the text is whole.
  const std::string joined = std::regex_replace(r.out, std::regex("\n +"), " ");
  EXPECT_NE(joined.find("cc\\x00after NUL \\x1B[2J\\u009B \\xFF end"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  // The table after the header is all there.
  EXPECT_NE(r.out.find("I edition 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("A ratio below 1 means"), std::string::npos) << r.out;
}

// An export over a full file system fails and leaves the previous file
// as it was, with no temporary file beside it.
TEST_F(ReportFilesE2e, AnExportOverAFullDiskLeavesThePreviousFile) {
  const std::optional<RunResult> r =
      on_disk(Disk::kFull,
              "printf previous > r.json && \"$2\" --runs 300 --warmup 0 --kernels IR --export-json "
              "r.json > out.txt 2> err.txt");
  if (!r) GTEST_SKIP() << "no private mount namespace available (unshare -rm)";
  ASSERT_TRUE(r->exited) << r->err;
  EXPECT_EQ(r->exit_status, 1) << file_text(outside_.path() / "err.txt");
  EXPECT_EQ(file_text(outside_.path() / "r.json"), "previous");
  const std::string err = file_text(outside_.path() / "err.txt");
  EXPECT_NE(err.find("zembench-report: cannot write 'r.json': No space left on device; what was "
                     "there is left as it was"),
            std::string::npos)
      << err;
  for (const std::string& name : entries(outside_.path())) {
    EXPECT_TRUE(name == "r.json" || name == "out.txt" || name == "err.txt") << name;
  }
}

struct OutputCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* message;
};

// Outputs that cannot be written as asked are refused before anything
// runs: the header is never printed.
TEST_F(ReportFilesE2e, OutputsAreCheckedBeforeTheRuns) {
  write(dir_ / "base.json", file_text(testdata("gcc.json")));
  write(dir_ / "target.json", "the link's target");
  fs::create_symlink("target.json", dir_ / "link.json");
  const std::vector<std::string> run{"--runs", "1", "--warmup", "0", "--kernels", "I"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = run;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const OutputCase cases[] = {
      {"two outputs to one file", with({"--export-json", "a.json", "--export-csv", "./a.json"}), 2,
       "'a.json' and './a.json' are the same file"},
      {"an output over the input",
       with({"--compare", "base.json", "--export-markdown", "base.json"}), 2,
       "the output 'base.json' is the input 'base.json'"},
      {"an output over the input by another name",
       with({"--compare", "base.json", "--svg", (dir_ / "base.json").string()}), 2,
       "is the input 'base.json'"},
      {"two outputs to standard output", with({"--export-json", "-", "--svg", "-"}), 2,
       "options '--export-json' and '--svg' both write to standard output ('-')"},
      {"a symbolic link", with({"--export-json", "link.json"}), 1,
       "'link.json' is a symbolic link; it is not followed"},
      {"a directory", with({"--export-csv", "."}), 1, "'.' is a directory"},
      {"a missing directory", with({"--svg", "no/such/dir.svg"}), 1,
       "cannot write 'no/such/dir.svg': No such file or directory"},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = report(c.arguments);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_EQ(r.out, "") << "the runs began";
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(file_text(dir_ / "base.json"), file_text(testdata("gcc.json")));
  EXPECT_EQ(file_text(dir_ / "target.json"), "the link's target");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.json"));
  EXPECT_FALSE(fs::exists(dir_ / "a.json"));
  // Nothing but what the test made.
  EXPECT_EQ(entries(dir_).size(), 3u);
}

// Two saved exports of 40 runs per series: R alike, I a tenth slower in
// the new one.
std::string gate_export(double integer_factor) {
  std::string out = R"({"schema": "zembench-report/2", "results": [)";
  for (const auto& [kernel, factor] : {std::pair{"I", integer_factor}, std::pair{"R", 1.0}}) {
    out += std::string(kernel == std::string("I") ? "" : ", ") + R"({"kernel": ")" + kernel +
           R"(", "edition": 1, "times": [)";
    for (int i = 0; i < 40; ++i) {
      out += (i == 0 ? "" : ", ") + std::to_string((100 + (i * 17) % 40) * 1e-6 * factor);
    }
    out += "]}";
  }
  return out + "]}";
}

// --fail-if-slower ends with 1 when a series is called slower beyond its
// percentage, after the text and the exports, 0 otherwise; a wrong value
// is a wrong command line.
TEST_F(ReportFilesE2e, TheGateFailsOnlyOnASeriesSlowerBeyondIt) {
  write(dir_ / "old.json", gate_export(1.0));
  write(dir_ / "new.json", gate_export(1.1));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* message;  // on standard error; empty for none
  };
  const Case cases[] = {
      {"no gate", {"new.json"}, 0, ""},
      {"slower beyond the gate", {"new.json", "--fail-if-slower", "5"}, 1,
       "I edition 1 is slower: 1.100, beyond the 5 % allowed by '--fail-if-slower'"},
      {"slower within the gate", {"new.json", "--fail-if-slower", "20"}, 0, ""},
      {"within a wide threshold", {"new.json", "--fail-if-slower", "5", "--threshold", "15"}, 0,
       ""},
      {"the same export", {"old.json", "--fail-if-slower", "0"}, 0, ""},
      {"a wrong percentage", {"new.json", "--fail-if-slower", "5x"}, 2,
       "option '--fail-if-slower' wants a percentage from 0 to 1000, not '5x'"},
      {"a gate without a comparison", {"--fail-if-slower", "5"}, 2,
       "option '--fail-if-slower' needs '--against' or '--compare'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--compare", "old.json"};
    if (c.arguments.front().rfind("--", 0) == 0) args.clear();
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    args.insert(args.end(), {"--export-csv", "gate.csv"});
    fs::remove(dir_ / "gate.csv");
    const RunResult r = report(args);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    if (*c.message != '\0') {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    // A comparison is printed and exported before the gate decides.
    if (c.status != 2) {
      EXPECT_NE(r.out.find("Comparison, new / old:"), std::string::npos) << r.out;
      EXPECT_NE(file_text(dir_ / "gate.csv").find("I,1,"), std::string::npos);
    }
  }
}

// "-" as an export's path puts that export alone on standard output and
// the text on standard error, for a comparison and for a plain run.
TEST_F(ReportFilesE2e, ADashSendsAnExportToStandardOutput) {
  write(dir_ / "old.json", gate_export(1.0));
  write(dir_ / "new.json", gate_export(1.1));
  RunResult r = report({"--compare", "old.json", "new.json", "--export-json", "-",
                        "--fail-if-slower", "5"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 1) << r.err;
  EXPECT_EQ(r.out.rfind("{\n  \"schema\": \"zembench-report/", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\"comparisons\""), std::string::npos);
  EXPECT_EQ(r.out.find("Comparison, new / old:"), std::string::npos);
  EXPECT_NE(r.err.find("Comparison, new / old:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("I edition 1 is slower"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "-"));

  r = report({"--runs", "1", "--warmup", "0", "--kernels", "I", "--edition", "1", "--export-csv",
              "-"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out.find("I edition 1"), r.out.find('\n') + 1) << r.out;
  EXPECT_NE(r.err.find("I  integer arithmetic"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("integer arithmetic"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "-"));
}

TEST_F(ReportFilesE2e, AnExistingExportIsReplacedWithItsPermissions) {
  const fs::path json = dir_ / "r.json";
  write(json, "old");
  ::chmod(json.c_str(), 0640);
  const RunResult r =
      report({"--runs", "1", "--warmup", "0", "--kernels", "I", "--export-json", json.string()});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(file_text(json).rfind("{\n  \"schema\": \"zembench-report/3\"", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(json.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(dir_).size(), 1u);
  // A device is written to directly: /dev/stdout through its link.
  const RunResult to_stdout =
      report({"--runs", "1", "--warmup", "0", "--kernels", "I", "--export-csv", "/dev/stdout"});
  ASSERT_TRUE(to_stdout.exited);
  EXPECT_EQ(to_stdout.exit_status, 0) << to_stdout.err;
  EXPECT_NE(to_stdout.out.find("command,kernel,edition,runs"), std::string::npos) << to_stdout.out;
}

struct StartCondition {
  const char* name;
  std::string script;
  int status;
  std::string err;  // the whole of standard error
  bool output;      // whether the comparison reached standard output
};

// The report started with a standard descriptor closed or failing.
TEST_F(ReportFilesE2e, StartConditions) {
  const std::string args =
      "--compare '" + testdata("gcc.json") + "' '" + testdata("clang.json") + "'";
  // Standard output a FIFO whose only reader (descriptor 3, opened for
  // reading and writing so that the writer's open does not wait) is closed
  // before the report starts: its first write meets no reader.
  const std::string gone =
      "rm -f p; mkfifo p && exec 3<>p 4>p 3>&- && \"$0\" " + args + " >&4 4>&-; echo $? > status";
  const StartCondition cases[] = {
      {"standard input closed", "\"$0\" " + args + " <&- > out", 0, "", true},
      {"standard error closed", "\"$0\" " + args + " 2>&- > out", 0, "", true},
      {"standard output closed", "\"$0\" " + args + " >&-", 1,
       "zembench-report: standard output: Bad file descriptor\n", false},
      {"all three closed, with an export",
       "\"$0\" --runs 1 --warmup 0 --kernels I --export-json x.json <&- >&- 2>&-", 1, "", false},
      {"standard output full", "\"$0\" " + args + " > /dev/full", 1,
       "zembench-report: standard output: No space left on device\n", false},
      {"a reader that has gone", gone, 141, "", false},
      {"a reader that has gone, SIGPIPE ignored", "trap '' PIPE; " + gone, 141, "", false},
  };
  for (const StartCondition& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "out");
    fs::remove(dir_ / "status");
    const RunResult r = shell(
        c.script + (c.script.find("status") == std::string::npos ? "; echo $? > status" : ""));
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(file_text(dir_ / "status"), std::to_string(c.status) + "\n") << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(file_text(dir_ / "out").find("Comparison, new / old:") != std::string::npos,
              c.output);
    // The export is not begun when standard output fails first.
    EXPECT_FALSE(fs::exists(dir_ / "x.json"));
  }
}

struct ScratchCase {
  const char* name;
  ReportFilesE2e::Disk disk;
  std::string arguments;
  const char* message;
};

// A run directory that fills up or cannot be written is said to be so,
// with status 1, and the test file and the temporary directory are gone.
TEST_F(ReportFilesE2e, AFullOrReadOnlyRunDirectoryIsReportedAndCleanedUp) {
  const ScratchCase cases[] = {
      {"--dir full, edition 1", Disk::kFull, "--dir \"$1\" --edition 1", "the run directory '"},
      {"--dir full, edition 2", Disk::kFull, "--dir \"$1\" --edition 2", "the run directory '"},
      {"temporary directory full", Disk::kFull, "", "the run directory '"},
      {"--dir read-only", Disk::kReadOnly, "--dir \"$1\"",
       "cannot be written: Read-only file system"},
      // In a comparison the workers meet it, and say it as the report would.
      {"--against, --dir full", Disk::kFull, "--dir \"$1\" --against \"$2\" --blocks 1",
       "the run directory '"},
  };
  for (const ScratchCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(outside_.path());
    fs::create_directory(outside_.path());
    const std::optional<RunResult> r =
        on_disk(c.disk, "TMPDIR=\"$1\" \"$2\" --runs 3 --warmup 0 --kernels F " + c.arguments +
                            " > /dev/null");
    if (!r) GTEST_SKIP() << "no private mount namespace available (unshare -rm)";
    ASSERT_TRUE(r->exited) << r->err;
    EXPECT_EQ(r->exit_status, 1) << r->err;
    EXPECT_NE(r->err.find(c.message), std::string::npos) << r->err;
    if (c.disk == Disk::kFull) {
      EXPECT_NE(r->err.find("is full"), std::string::npos) << r->err;
    }
    EXPECT_EQ(r->err.find("wrong result"), std::string::npos) << r->err;
    EXPECT_EQ(occurrences(r->err, "\n"), 1u) << r->err;
    EXPECT_TRUE(fs::is_empty(outside_.path()))
        << "left behind: " << entries(outside_.path()).front();
  }
}

// Each ending signal in the middle of the file benchmark stops the report
// before its next run: status 128 plus the signal, and neither the test
// file nor the temporary directory is left.
TEST_F(ReportFilesE2e, EachEndingSignalDuringTheFileBenchmarkLeavesNothing) {
  for (const auto& [name, number] : {std::pair{"INT", SIGINT}, std::pair{"TERM", SIGTERM},
                                     std::pair{"HUP", SIGHUP}, std::pair{"QUIT", SIGQUIT}}) {
    SCOPED_TRACE(name);
    const fs::path tmp = dir_ / "tmp";
    fs::create_directory(tmp);
    const RunResult r = run({"timeout", "--preserve-status", "-k", "30", "-s", name, "0.5",
                             program_, "--runs", "1000000", "--warmup", "0", "--kernels", "F"},
                            {{"TMPDIR", tmp.string()}});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exit_status, 128 + number) << r.err;
    EXPECT_NE(r.err.find("zembench-report: interrupted; no figures"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(tmp));
    fs::remove_all(tmp);
  }
}

}  // namespace
}  // namespace zembench::e2e
