// zembench-report as its users run it: the six benchmarks of both editions
// with a few runs each, the exports, the comparison of two exported runs,
// the command-line errors.  Times are matched by form, never by value.
#include <gtest/gtest.h>

#include <sched.h>

#include <csignal>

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

class ReportE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = program_from_environment("ZEMBENCH_REPORT");
    if (program_.empty()) GTEST_SKIP() << "ZEMBENCH_REPORT is not set";
  }
  RunResult report(std::vector<std::string> arguments) {
    RunOptions options;
    options.argv = {program_};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.cwd = scratch_.path();
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  std::string testdata(const char* name) {
    return program_from_environment("ZEMBENCH_SOURCE_DIR") + "/report/testdata/" + name;
  }
  static std::string read(const fs::path& file) { return file_text(file); }
  static std::size_t count(const std::string& text, const std::string& what) {
    return occurrences(text, what);
  }

  std::string program_;
  TempDir scratch_;
};

// Whether the text holds the words, wherever the report wrapped them: at a
// space, or inside a word (a long path) wider than a line.
bool holds_wrapped(const std::string& text, const std::string& words) {
  auto squeezed = [](std::string s) {
    std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
    return s;
  };
  return squeezed(text).find(squeezed(words)) != std::string::npos;
}

const char* const kLetters[] = {"I", "R", "T", "X", "G", "F"};

TEST_F(ReportE2e, AllBenchmarksOfBothEditionsWithExports) {
  const fs::path dir = scratch_.path() / "files";
  fs::create_directory(dir);
  const fs::path json = scratch_.path() / "r.json", csv = scratch_.path() / "r.csv",
                 md = scratch_.path() / "r.md", svg = scratch_.path() / "r.svg";
  RunResult r = report({"--runs", "3", "--warmup", "1", "--dir", dir.string(), "--export-json",
                        json.string(), "--export-csv", csv.string(), "--export-markdown",
                        md.string(), "--svg", svg.string()});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // Not a terminal: no progress bar, no colours.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find('\033'), std::string::npos);

  EXPECT_NE(r.out.find("processor  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("compiler   "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("measured   "), std::string::npos) << r.out;
  EXPECT_TRUE(holds_wrapped(r.out, "test files in '" + dir.string() + "';")) << r.out;
  for (const char* letter : kLetters) {
    const std::regex heading(std::string("\n") + letter + "  [a-z].*  \\[(ns|µs|ms|s)\\]\n");
    EXPECT_TRUE(std::regex_search(r.out, heading)) << letter << "\n" << r.out;
  }
  // A row per edition: edition, median, mean ± sd, min, max over its
  // processes; processes and runs, three runs in three processes.
  const std::regex row(
      " +([12]) +[0-9]+\\.[0-9]{3} +[0-9]+\\.[0-9]{3} ± [0-9]+\\.[0-9]{3} +[0-9]+\\.[0-9]{3} "
      "+[0-9]+\\.[0-9]{3} +3 +3\n");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), row), std::sregex_iterator()),
      12)
      << r.out;
  // Three pairs of blocks are too few for a 95 % interval.
  const std::regex ratio(
      "edition 2 / edition 1: [0-9]+\\.[0-9]{3} \\(3 processes, too few for a 95 % interval\\)");
  EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), ratio),
                          std::sregex_iterator()),
            6);
  // The test files are gone.
  EXPECT_TRUE(fs::is_empty(dir));

  const std::string j = read(json);
  EXPECT_NE(j.find("\"schema\": \"zembench-report/3\""), std::string::npos);
  EXPECT_EQ(count(j, "\"command\": \""), 12u + 6u);  // results and ratios
  const std::regex times("\"times\": \\[[-+.e0-9]+, [-+.e0-9]+, [-+.e0-9]+\\]");
  EXPECT_EQ(std::distance(std::sregex_iterator(j.begin(), j.end(), times), std::sregex_iterator()),
            12);
  for (const char* letter : kLetters) {
    for (const char* edition : {"1", "2"}) {
      EXPECT_NE(j.find(std::string("\"command\": \"") + letter + " edition " + edition + "\""),
                std::string::npos);
    }
  }
  const std::string c = read(csv);
  EXPECT_EQ(count(c, "\n"), 13u);
  EXPECT_EQ(c.rfind("command,kernel,edition,runs,mean,stddev,median,min,max", 0), 0u);
  const std::string m = read(md);
  EXPECT_EQ(count(m, "\n"), 14u);
  EXPECT_EQ(m.rfind("| Benchmark | Edition | Median [", 0), 0u);
  const std::string s = read(svg);
  EXPECT_NE(s.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(s.find("</svg>\n"), std::string::npos);
  EXPECT_EQ(count(s, "<path "), 12u);
}

TEST_F(ReportE2e, BareRunChoosesItsRunCounts) {
  const fs::path json = scratch_.path() / "bare.json";
  RunResult r = report({"--export-json", json.string()});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::string j = read(json);
  // A series' own count, not its blocks' counts.
  const std::regex runs("\"edition\": [12], \\s*\"runs\": ([0-9]+)");
  int series = 0;
  for (auto it = std::sregex_iterator(j.begin(), j.end(), runs); it != std::sregex_iterator();
       ++it) {
    ++series;
    EXPECT_GE(std::stoi((*it)[1]), 5);
    EXPECT_LE(std::stoi((*it)[1]), 1800);
  }
  EXPECT_EQ(series, 12);
}

TEST_F(ReportE2e, TemporaryDirectoryIsRemoved) {
  const fs::path tmp = scratch_.path() / "tmp";
  fs::create_directory(tmp);
  RunOptions options;
  options.argv = {program_, "--runs", "1", "--warmup", "0", "--kernels", "F"};
  options.env["TMPDIR"] = tmp.string();
  options.cwd = scratch_.path();
  options.timeout = kRunTimeout;
  RunResult r = run_program(options);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(fs::is_empty(tmp));
}

// An interrupt during a run, or during a comparison (whose workers the
// report stops before their next run), ends it with no figures and no
// temporary directory.
TEST_F(ReportE2e, InterruptedRunCleansUpAndGivesNoFigures) {
  // A program that ignores the request to stop and never answers, nor does
  // what it started: the report ends it rather than wait for it.
  const fs::path stubborn = scratch_.path() / "stubborn";
  std::ofstream(stubborn) << "#!/bin/sh\ntrap '' TERM\nsleep 1000\n";
  fs::permissions(stubborn, fs::perms::owner_all);
  const std::vector<std::string> runs[] = {
      {"--runs", "1000000", "--kernels", "FX"},
      {"--against", program_, "--runs", "1000000", "--kernels", "FX"},
      {"--against", stubborn.string(), "--kernels", "I"}};
  for (const std::vector<std::string>& run : runs) {
    const fs::path tmp = scratch_.path() / "tmp";
    fs::create_directory(tmp);
    RunOptions options;
    // More runs than could end before the signal arrives.  A program that
    // does not stop on it is killed 30 s later (status 137), not left
    // running.
    options.argv = {"timeout", "--preserve-status", "-k", "30", "-s", "INT", "1", program_};
    options.argv.insert(options.argv.end(), run.begin(), run.end());
    options.env["TMPDIR"] = tmp.string();
    options.cwd = scratch_.path();
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    ASSERT_TRUE(r.exited) << run[0];
    EXPECT_EQ(r.exit_status, 128 + SIGINT) << run[0] << "\n" << r.err;
    EXPECT_NE(r.err.find("zembench-report: interrupted; no figures"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("edition 2 / edition 1"), std::string::npos);
    EXPECT_EQ(r.out.find("geometric mean"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(tmp)) << run[0];
  }
}

// A reader of standard output that stops after the first byte: the report
// ends on SIGPIPE (or stops on it as on an interrupt), whether the pipe
// closes during the run or while the figures are written, and its temporary
// directory is gone either way.  The figures and the comparison are more
// than a pipe's buffer, so that they are written before the program ends.
TEST_F(ReportE2e, AReaderThatGoesAwayLeavesNoTemporaryDirectory) {
  const fs::path tmp = scratch_.path() / "tmp";
  fs::create_directory(tmp);
  RunOptions options;
  options.argv = {"sh",
                  "-c",
                  "{ \"$0\" \"$@\"; echo $? > status; } | head -c 1 > /dev/null",
                  program_,
                  "--runs",
                  "1",
                  "--warmup",
                  "0",
                  "--compare",
                  testdata("gcc.json")};
  options.env["TMPDIR"] = tmp.string();
  options.cwd = scratch_.path();
  options.timeout = kRunTimeout;
  const RunResult r = run_program(options);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read(scratch_.path() / "status"), std::to_string(128 + SIGPIPE) + "\n") << r.err;
  EXPECT_TRUE(fs::is_empty(tmp));
}

// Started with SIGHUP ignored, as under nohup, the report keeps it
// ignored: a hangup once the run has begun (its header is out) does not
// stop it.
TEST_F(ReportE2e, AHangupThatWasIgnoredAtTheStartStaysIgnored) {
  RunOptions options;
  options.argv = {"sh",
                  "-c",
                  "trap '' HUP; \"$0\" \"$@\" > out & pid=$!; "
                  "while ! grep -q measured out; do kill -0 $pid || break; sleep 0.01; done; "
                  "kill -HUP $pid; wait $pid; echo \"status $?\"",
                  program_,
                  "--runs",
                  "100",
                  "--warmup",
                  "0",
                  "--edition",
                  "2",
                  "--kernels",
                  "X"};
  options.cwd = scratch_.path();
  options.timeout = kRunTimeout;
  const RunResult r = run_program(options);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.out, "status 0\n") << r.err;
  EXPECT_EQ(r.err.find("interrupted"), std::string::npos) << r.err;
  EXPECT_NE(read(scratch_.path() / "out").find("edition 2"), std::string::npos);
}

TEST_F(ReportE2e, SubsetOfOneEdition) {
  const fs::path json = scratch_.path() / "one.json";
  RunResult r =
      report({"--edition", "1", "--kernels", "gf", "--runs", "2", "--export-json", json.string()});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out.find("edition 2 / edition 1"), std::string::npos);
  // The header has the load at the start; the end follows the tables.
  EXPECT_TRUE(
      std::regex_search(r.out, std::regex("\n  machine    load [0-9]+\\.[0-9]{2} at the start")))
      << r.out;
  EXPECT_TRUE(
      std::regex_search(r.out, std::regex("\n  machine    load [0-9]+\\.[0-9]{2}(, CPUs [0-9]+ % busy)? at the end\n")))
      << r.out;
  const std::string j = read(json);
  EXPECT_EQ(count(j, "\"command\": \""), 2u);
  EXPECT_NE(j.find("\"command\": \"G edition 1\""), std::string::npos);
  EXPECT_NE(j.find("\"command\": \"F edition 1\""), std::string::npos);
}

TEST_F(ReportE2e, ExistingTestFileIsLeftAloneAndRefused) {
  const fs::path dir = scratch_.path() / "busy";
  fs::create_directory(dir);
  std::ofstream(dir / "TEST") << "somebody's data";
  RunResult r = report({"--dir", dir.string(), "--runs", "1"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("already holds a file named like the test file 'Test'"), std::string::npos)
      << r.err;
  EXPECT_EQ(read(dir / "TEST"), "somebody's data");
}

TEST_F(ReportE2e, CompareTwoFixedExports) {
  RunResult r = report({"--compare", testdata("gcc.json"), testdata("clang.json")});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // The context lines wrap at a place that depends on the length of the files' paths.
  EXPECT_NE(unwrapped(r.out).find("GNU 12.2.0 (Release)"), std::string::npos) << r.out;
  EXPECT_NE(unwrapped(r.out).find("Clang 14.0.6 (Release)"), std::string::npos) << r.out;
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex("I edition 1 +11\\.00 µs +10\\.00 µs +0\\.[0-9]{3} \\(no interval\\) +"
                        "[01]\\.[0-9]{3} +no difference")))
      << r.out;
  // Three runs a side are too few for a 95 % interval.
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex("I edition 2 +20\\.00 µs +30\\.00 µs +1\\.500 \\(no interval\\) ")))
      << r.out;
  EXPECT_TRUE(holds_wrapped(r.out, "No interval: too few runs for a 95 % interval")) << r.out;
  EXPECT_EQ(r.out.find("±"), std::string::npos) << r.out;
  EXPECT_NE(
      unwrapped(r.out).find("Drift of the machine between the two sessions is not in the interval"),
      std::string::npos)
      << r.out;
}

TEST_F(ReportE2e, CompareAnExportWithAFreshRun) {
  // Eight fresh runs against three saved ones are enough for an interval.
  RunResult r = report({"--compare", testdata("gcc.json"), "--kernels", "I", "--runs", "8"});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("new        this run: "), std::string::npos) << r.out;
  // The old and new columns are the two sides on the ratio's scale: their
  // quotient is the printed ratio, inside its interval.
  std::smatch row;
  ASSERT_TRUE(std::regex_search(
      r.out, row,
      std::regex("I edition 1 +([0-9.]+) (ns|µs|ms|s) +([0-9.]+) (ns|µs|ms|s) +([0-9]+\\.[0-9]{1,3}) "
                 "\\[([0-9.]+), ([0-9.]+)\\]")))
      << r.out;
  auto seconds = [](const std::string& value, const std::string& unit) {
    const double scale = unit == "ns" ? 1e-9 : unit == "µs" ? 1e-6 : unit == "ms" ? 1e-3 : 1;
    return std::stod(value) * scale;
  };
  const double quotient = seconds(row[3], row[4]) / seconds(row[1], row[2]);
  // Each figure is rounded to its last printed decimal.
  const double rounding = quotient * 2e-3 + 5e-4;
  EXPECT_NEAR(quotient, std::stod(row[5]), rounding) << r.out;
  EXPECT_GE(quotient, std::stod(row[6]) - rounding) << r.out;
  EXPECT_LE(quotient, std::stod(row[7]) + rounding) << r.out;
  EXPECT_NE(r.out.find("only in old"), std::string::npos) << r.out;  // X edition 2
}

// --interleave measures in the report's own process, as before: figures
// over the runs, the ratio of the medians with its uncertainty, no blocks.
TEST_F(ReportE2e, InterleavedRunsStayInOneProcess) {
  const fs::path json = scratch_.path() / "interleaved.json";
  RunResult r =
      report({"--interleave", "--runs", "4", "--kernels", "R", "--export-json", json.string()});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(std::regex_search(
      r.out,
      std::regex("edition 2 / edition 1: [0-9]+\\.[0-9]{3} ± [0-9]+\\.[0-9]{3} \\(medians\\)")))
      << r.out;
  EXPECT_EQ(r.out.find("procs"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 unmeasured run before each series"), std::string::npos) << r.out;
  const std::string j = read(json);
  EXPECT_EQ(j.find("\"blocks\""), std::string::npos) << j;
  EXPECT_NE(j.find("\"uncertainty\""), std::string::npos) << j;
}

// Two plain sessions saved and compared as a user does: each series in
// blocks over fresh processes, the export naming which runs came from
// which process, and the comparison taking a process's median as its unit.
TEST_F(ReportE2e, TwoSavedSessionsCompareByTheirProcesses) {
  const fs::path first = scratch_.path() / "first.json", second = scratch_.path() / "second.json";
  for (const fs::path& json : {first, second}) {
    RunResult r = report({"--runs", "12", "--blocks", "6", "--warmup", "0", "--kernels", "IR",
                          "--export-json", json.string()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("edition 2 / edition 1: [0-9]+\\.[0-9]{3} \\[[0-9]+\\.[0-9]{3}, "
                          "[0-9]+\\.[0-9]{3}\\] \\(6 processes\\)\n")))
        << r.out;
    EXPECT_TRUE(
        holds_wrapped(r.out, "A row's median, mean ± sd, min and max are over its processes"))
        << r.out;
    EXPECT_NE(r.out.find("0 unmeasured runs before each block"), std::string::npos) << r.out;
    const std::string j = read(json);
    // Four series of six blocks of two runs, each from its own process.
    EXPECT_EQ(count(j, "\"runs\": 2, \"median\""), 24u) << j;
    for (const char* process : {"{\"process\": 1, ", "{\"process\": 6, "})
      EXPECT_EQ(count(j, process), 4u) << j;
    EXPECT_EQ(count(j, "\"reference\": "), 24u) << j;
    EXPECT_EQ(count(j, "\"ci_low\": "), 2u) << j;
  }
  const fs::path both = scratch_.path() / "both.json";
  RunResult r =
      report({"--compare", first.string(), second.string(), "--export-json", both.string()});
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::string j = read(both);
  // At least the 6 % that one build moved between sessions, more by how
  // much the reference loop's speed differed between these two.
  EXPECT_TRUE(std::regex_search(
      j, std::regex(
             "\"unit\": \"process\", \"reference_scale\": true, "
             "\"drift_allowance\": (0\\.06|0\\.0[6-9][0-9]*|0\\.[1-9][0-9]*|[1-9][0-9.e+-]*)\\}")))
      << j;
  const std::string text = unwrapped(r.out);
  EXPECT_NE(text.find("each process's median (of its block of runs) counted as independent"),
            std::string::npos)
      << r.out;
  EXPECT_NE(text.find("a verdict needs it wholly beyond "), std::string::npos) << r.out;
  EXPECT_EQ(text.find("Drift of the machine between the two sessions is not in the interval"),
            std::string::npos)
      << r.out;
  const std::regex row("[IR] edition [12] .* \\[[0-9.]+, [0-9.]+\\] .*\n");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), row), std::sregex_iterator()),
      4)
      << r.out;
}

struct Failure {
  std::vector<std::string> arguments;
  int status;
  const char* message;
};

TEST_F(ReportE2e, CommandLineErrors) {
  const fs::path garbage = scratch_.path() / "garbage.json";
  std::ofstream(garbage) << "{\"schema\": \"zembench-report/1\", \"results\": [";
  const Failure cases[] = {
      {{"--runs", "0"}, 2, "option '--runs' wants a whole number from 1 to 1000000, not '0'"},
      {{"-r", "5", "--interleave", "--edition", "1"}, 2, "'--edition 1' runs only one"},
      {{"--duet"}, 2, "option '--duet' needs '--against'"},
      {{"--against", (scratch_.path() / "nothing").string()}, 1, "cannot run '"},
      {{"--kernels", "IZ"}, 2, "unknown benchmark letter 'Z'"},
      {{"--edition", "both", "--edition", "two"},
       2,
       "option '--edition' wants 1, 2 or both, not 'two'"},
      {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
      {{"--export-json"}, 2, "option '--export-json' needs a value"},
      {{"--compare", "a.json", "b.json", "--interleave"},
       2,
       "has no use when '--compare' is given two files"},
      {{"--compare", "missing.json", "other.json"}, 1, "cannot read 'missing.json'"},
      {{"--compare", garbage.string(), garbage.string()},
       1,
       "is not a zembench-report JSON export: result 1: unexpected end"},
      {{"--dir", (scratch_.path() / "nowhere").string()}, 1, "cannot open directory"},
      {{"--runs", "1", "--kernels", "I", "--export-csv",
        (scratch_.path() / "no" / "such.csv").string()},
       1,
       "cannot write"},
  };
  for (const Failure& f : cases) {
    RunResult r = report(f.arguments);
    ASSERT_TRUE(r.exited) << f.message;
    EXPECT_EQ(r.exit_status, f.status) << f.message << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("zembench-report: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    if (f.status == 2) {
      EXPECT_NE(r.err.find("Try 'zembench-report --help'"), std::string::npos) << r.err;
    }
  }
}

// A line of the text report: at most 80 characters.
void expect_lines_fit(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t shown = 0;
    for (unsigned char c : line) shown += (c & 0xC0) != 0x80;
    EXPECT_LE(shown, 80u) << line;
  }
}

TEST_F(ReportE2e, AgainstTheSameBinaryComparesInOneSession) {
  const fs::path json = scratch_.path() / "c.json";
  for (const char* mode : {"--blocks=6", "--duet"}) {
    RunOptions options;
    options.argv = {
        program_, "--against", program_, "--kernels",     "IX",         "-r", "6", "-w", "1",
        mode,     "--blocks",  "6",      "--export-json", json.string()};
    options.cwd = scratch_.path();
    options.env["TMPDIR"] = scratch_.path().string();
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    ASSERT_TRUE(r.exited) << mode;
    ASSERT_EQ(r.exit_status, 0) << mode << "\n" << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(holds_wrapped(r.out, "old " + program_ + ": ")) << r.out;
    EXPECT_NE(r.out.find("new        this build: "), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find(std::string(mode) == "--duet" ? "method     duet" : "method     alternated"),
        std::string::npos)
        << r.out;
    EXPECT_TRUE(holds_wrapped(r.out, "pinned to CPU")) << r.out;
    const std::regex row(
        "\n  [IX] edition [12] +[0-9.]+ (ns|µs|ms) +[0-9.]+ (ns|µs|ms) +[0-9]+\\.[0-9]{1,3} "
        "\\[[0-9]+\\.[0-9]{1,3}, [0-9]+\\.[0-9]{1,3}\\] +(<0\\.001|[01]\\.[0-9]{3})  "
        "(faster|slower|no difference)");
    EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), row),
                            std::sregex_iterator()),
              4)
        << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("geometric mean +[0-9]+\\.[0-9]{3} \\[")));
    EXPECT_NE(unwrapped(r.out).find("of 6 pairs of blocks per series"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("±"), std::string::npos) << r.out;
    expect_lines_fit(r.out);
    const std::string j = read(json);
    EXPECT_EQ(count(j, "\"verdict\": "), 4u) << j;
    EXPECT_NE(j.find("\"geomean\": {"), std::string::npos) << j;
    // Six runs of each build per series, and the workers' temporary
    // directories are gone.
    const std::regex six("\"times\": \\[([-+.e0-9]+, ){5}[-+.e0-9]+\\]");
    EXPECT_EQ(std::distance(std::sregex_iterator(j.begin(), j.end(), six), std::sregex_iterator()),
              8)
        << j;
    for (const auto& entry : fs::directory_iterator(scratch_.path())) {
      EXPECT_EQ(entry.path().filename().string().rfind("zembench-report.", 0), std::string::npos)
          << entry.path();
    }
  }
}

// "--time-budget" adds rounds to a series whose interval is still wider
// than 1 % (3 % for X and F) after the blocks asked for, and the method
// line and the note say how many; 0 adds none.
TEST_F(ReportE2e, AgainstAddsRoundsWhereAnIntervalIsWide) {
  for (const char* budget : {"0", "4"}) {
    RunOptions options;
    options.argv = {program_,   "--against",     program_, "--kernels", "I",
                    "--edition", "1",            "--blocks", "6",       "--time-budget",
                    budget};
    options.cwd = scratch_.path();
    options.env["TMPDIR"] = scratch_.path().string();
    options.timeout = kRunTimeout;
    const RunResult r = run_program(options);
    ASSERT_TRUE(r.exited) << budget;
    ASSERT_EQ(r.exit_status, 0) << budget << "\n" << r.err;
    const std::string text = unwrapped(r.out);
    std::smatch added;
    const bool any = std::regex_search(
        text, added,
        std::regex("rounds added where an interval was wider than 1 % \\(3 % for X and F\\), "
                   "within 4 s: "
                   "(none needed|none fitted|I edition 1 \\+([0-9]+))"));
    if (std::string(budget) == "0") {
      EXPECT_EQ(text.find("rounds added"), std::string::npos) << r.out;
      EXPECT_NE(text.find("of 6 pairs of blocks per series"), std::string::npos) << r.out;
      continue;
    }
    ASSERT_TRUE(any) << r.out;
    const int pairs = 6 + (added[2].matched ? std::stoi(added[2].str()) : 0);
    EXPECT_NE(text.find("of " + std::to_string(pairs) + " pairs of blocks per series"),
              std::string::npos)
        << r.out;
    expect_lines_fit(r.out);
  }
}

// "--runs N" is what each build runs per series, over all its blocks; with
// fewer runs than blocks there are as many blocks as runs, and the method
// line says so.
TEST_F(ReportE2e, AgainstRunsExactlyTheRunsAskedFor) {
  struct Case {
    std::vector<std::string> args;
    std::size_t runs;
    const char* method;
  };
  const Case cases[] = {
      {{"--runs", "10"},
       10,
       "10 pairs of blocks per series, fresh processes each; 10 runs per series and build, 1 a "
       "block (40 blocks asked for, but a block needs a run)"},
      {{"--runs", "13", "--blocks", "6"},
       13,
       "6 pairs of blocks per series, fresh processes each; 13 runs per series and build, 2 or 3 "
       "a block"},
      {{"--runs", "50", "--blocks", "40", "--duet"},
       50,
       "50 runs per series and build, 1 or 2 a "
       "block"},
  };
  const fs::path json = scratch_.path() / "runs.json";
  for (const Case& c : cases) {
    std::vector<std::string> args{"--against",     program_,     "--kernels", "I",
                                  "--edition",     "1",          "--warmup",  "0",
                                  "--export-json", json.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = report(args);
    ASSERT_TRUE(r.exited) << c.method;
    ASSERT_EQ(r.exit_status, 0) << c.method << "\n" << r.err;
    EXPECT_NE(unwrapped(r.out).find(c.method), std::string::npos) << r.out;
    const std::string j = read(json);
    const std::regex times("\"times\": \\[([^\\]]*)\\]");
    std::size_t series = 0;
    for (auto it = std::sregex_iterator(j.begin(), j.end(), times); it != std::sregex_iterator();
         ++it, ++series) {
      const std::string list = (*it)[1];
      EXPECT_EQ(static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1, c.runs)
          << c.method;
    }
    EXPECT_EQ(series, 2u) << j;
  }
}

struct FalseWorker {
  const char* what;
  const char* script;  // the body of a shell script that plays the other build
  const char* message;
};

TEST_F(ReportE2e, AWorkerThatFailsEndsTheComparisonWithoutFigures) {
  const char* const hello =
      "echo 'zembench-report-worker 2'; echo 'context {\"compiler\": \"fake\"}'; ";
  const std::string h = hello;
  const FalseWorker cases[] = {
      {"another protocol", "echo 'zembench-report-worker 99'; exit 2",
       "speaks worker protocol 99, this build speaks 2"},
      {"not a worker", "echo 'usage: something else' >&2; exit 2",
       "did not answer as a zembench-report worker"},
      {"dies", "read request; exit 3", "gave no answer: it ended with status 3"},
      {"killed", "read request; kill -9 $$", "gave no answer: it was ended by signal 9"},
      {"negative time", "read request; echo 'times I 1 -5 1e-5'", "'-5' is not a time in seconds"},
      {"too few times", "read request; echo 'times I 1 1e-5'", "1 times for 2 runs"},
      {"another series", "read request; echo 'times R 1 1e-5 1e-5'",
       "an answer for another request"},
      {"wrong result", "read request; echo 'error wrong result in I edition 1, run 1: finish line'",
       "wrong result in I edition 1, run 1: finish line"},
      {"floods", "read request; exec cat /dev/zero", "bytes without a line end"},
      // Its child keeps standard error open: the report must end it, or
      // whoever reads standard error waits for the child.
      {"leaves a child", "sleep 1000 & echo 'usage: something else'",
       "is not a zembench-report worker: it answered 'usage: something else'"},
      {"answers with escapes", "printf 'garbage\\033[2J\\n'", "it answered 'garbage\\x1B[2J'"},
  };
  for (const FalseWorker& c : cases) {
    const fs::path script = scratch_.path() / "other";
    std::string body = c.script;
    const std::string what = c.what;
    if (what != "another protocol" && what != "not a worker" && what != "leaves a child" &&
        what != "answers with escapes")
      body = h + body;
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    RunResult r = report({"--against", script.string(), "--kernels", "I", "--edition", "1", "-r",
                          "2", "--blocks", "1"});
    ASSERT_TRUE(r.exited) << c.what;
    EXPECT_EQ(r.exit_status, 1) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out.find("edition 1 "), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("geometric mean"), std::string::npos) << c.what << "\n" << r.out;
  }
}

// A worker killed while its test file exists cannot remove it: the report
// removes it from the directories it made itself, so that they go too, and
// in a directory given to it names the file and leaves it.
TEST_F(ReportE2e, AWorkerKilledDuringItsTestLeavesNoTestFileInTheReportsDirectories) {
  const fs::path script = scratch_.path() / "other";
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo 'zembench-report-worker 2'; echo 'context {\"compiler\": "
                           "\"fake\"}'\n"
                           "read request; : > \"$3/\"'TEST.$$$'; kill -9 $$\n";
  fs::permissions(script, fs::perms::owner_all);
  const fs::path tmp = scratch_.path() / "tmp", given = scratch_.path() / "given";
  fs::create_directory(tmp);
  fs::create_directory(given);
  struct Case {
    std::vector<std::string> extra;
    bool in_given;
  };
  const Case cases[] = {{{}, false}, {{"--duet"}, false}, {{"--dir", given.string()}, true}};
  for (const Case& c : cases) {
    RunOptions options;
    options.argv = {program_, "--against", script.string(), "--kernels", "F", "--edition", "1",
                    "-r",     "2",         "--blocks",      "1"};
    options.argv.insert(options.argv.end(), c.extra.begin(), c.extra.end());
    options.env["TMPDIR"] = tmp.string();
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    ASSERT_TRUE(r.exited);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_NE(r.err.find("gave no answer: it was ended by signal 9"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("could not remove"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    for (const auto& entry : fs::directory_iterator(tmp)) ADD_FAILURE() << "left: " << entry.path();
    EXPECT_EQ(fs::exists(given / "TEST.$$$"), c.in_given);
    EXPECT_EQ(r.err.find("now holds a file named like the test file 'test.$$$': 'TEST.$$$'") !=
                  std::string::npos,
              c.in_given)
        << r.err;
  }
}

// A report killed outright (SIGKILL) cannot stop its workers itself: they
// stop before their next run instead of finishing a long block for nobody.
// The script finds the workers as the report's children, kills the report
// in the middle of a block of many runs and says whether a worker still
// runs (a zombie waiting to be reaped has stopped).
TEST_F(ReportE2e, WorkersOfAKilledReportStop) {
  RunOptions options;
  options.argv = {
      "sh", "-c",
      "\"$0\" --against \"$0\" --kernels X --edition 2 --runs 100000 --blocks 1 "
      ">/dev/null 2>&1 & pid=$!\n"
      "[ -e /proc/$pid/task/$pid/children ] || { kill -9 $pid; echo skip; exit 0; }\n"
      "kids=''; while [ -z \"$kids\" ]; do sleep 0.05; kids=$(cat /proc/$pid/task/$pid/children); "
      "done\n"
      "sleep 0.5; kill -9 $pid\n"
      "for i in $(seq 600); do running=0\n"
      "  for k in $kids; do grep -q '^State:[[:space:]]*[RSD]' /proc/$k/status 2>/dev/null && "
      "running=1; done\n"
      "  [ $running = 0 ] && break; sleep 0.05\n"
      "done\n"
      "for k in $kids; do kill -9 $k 2>/dev/null; done; echo \"running $running\"\n",
      program_};
  options.cwd = scratch_.path();
  options.env["TMPDIR"] = scratch_.path().string();
  options.timeout = kRunTimeout;
  RunResult r = run_program(options);
  ASSERT_TRUE(r.exited) << r.err;
  if (r.out == "skip\n") GTEST_SKIP() << "no /proc/PID/task/PID/children";
  EXPECT_EQ(r.out, "running 0\n") << r.err;
}

// What cannot be compared is refused before any worker runs, saying why.
TEST_F(ReportE2e, AgainstRefusesWhatItCannotRun) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &allowed)) ++cpu;
  const std::string one_cpu = std::to_string(cpu);
  struct Case {
    std::vector<std::string> argv;
    const char* message;
  };
  const Case cases[] = {
      {{program_, "--against", scratch_.path().string()}, "': it is a directory; give the path"},
      {{"taskset", "-c", one_cpu, program_, "--against", program_, "--duet", "-r", "2"},
       "'--duet' runs the two builds at the same time on two CPUs, but this process may run only "
       "on CPU "},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.argv = c.argv;
    options.cwd = scratch_.path();
    options.env["TMPDIR"] = scratch_.path().string();
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    ASSERT_TRUE(r.exited) << c.argv[1];
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  for (const auto& entry : fs::directory_iterator(scratch_.path()))
    ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(ReportE2e, AWorkerAskedForAnotherProtocolSaysItsOwnAndEnds) {
  RunResult r = report({"--worker=7", "--dir", scratch_.path().string()});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.out, "zembench-report-worker 2\n");
  // Asked for its own, it answers requests, and a request it does not know
  // ends it.
  RunOptions options;
  options.argv = {program_, "--worker=1", "--dir", scratch_.path().string()};
  options.input = "run I 2 0 2\nrun I 2 1 0\nrun Q 1 0 1\n";
  options.timeout = kRunTimeout;
  RunResult w = run_program(options);
  ASSERT_TRUE(w.exited);
  EXPECT_EQ(w.exit_status, 2) << w.err;
  EXPECT_TRUE(std::regex_search(
      w.out, std::regex("^zembench-report-worker 1\ncontext \\{.*\"compiler\": .*\\}\n"
                        "times I 2 [-+.e0-9]+ [-+.e0-9]+\ntimes I 2\n"
                        "error not a request of protocol 1: 'run Q 1 0 1'\n$")))
      << w.out;
}

// In a terminal narrower than the bar, the progress line is cut to fit:
// one line while the runs go on, with the runs done, and none afterwards.
// The pane's command stays a while, so that the screen is read before
// tmux writes its end below it.
TEST_F(ReportE2e, ProgressInANarrowTerminalLeavesNoTrail) {
  const fs::path out = scratch_.path() / "out.txt";
  // Enough runs for a few seconds of bar; a sanitized build runs far slower.
  const std::string runs = ZEMBENCH_E2E_SANITIZED ? "120" : "1200";
  TmuxTerminal terminal(shell_quote(program_) + " --against " + shell_quote(program_) +
                            " --kernels X --edition 2 --runs " + runs + " > " +
                            shell_quote(out.string()) + "; echo done; sleep 60",
                        30, 24);
  ASSERT_TRUE(terminal.started());
  const bool seen = terminal.wait_for_screen(
      [](const std::vector<std::string>& rows) {
        for (const std::string& r : rows) {
          if (r.find("/40") != std::string::npos) return true;
        }
        return false;
      },
      60s);
  EXPECT_TRUE(seen) << terminal.dump();
  for (const std::string& row : terminal.screen()) EXPECT_LE(row.size(), 29u) << terminal.dump();
  ASSERT_TRUE(terminal.wait_for_screen(
      [](const std::vector<std::string>& rows) { return !rows.empty() && rows.front() == "done"; },
      120s))
      << terminal.dump();
  std::size_t written = 0;
  for (const std::string& row : terminal.screen()) written += !row.empty();
  EXPECT_EQ(written, 1u) << terminal.dump();
  EXPECT_NE(read(out).find("geometric mean"), std::string::npos);
}

TEST_F(ReportE2e, HelpAndVersion) {
  RunResult help = report({"--help"});
  ASSERT_TRUE(help.exited);
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.out.rfind("Usage: zembench-report [OPTION]...", 0), 0u);
  EXPECT_NE(help.out.find("What is measured"), std::string::npos);
  RunResult version = report({"--version"});
  ASSERT_TRUE(version.exited);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_TRUE(
      std::regex_match(version.out, std::regex("zembench-report [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
}

}  // namespace
}  // namespace zembench::e2e
