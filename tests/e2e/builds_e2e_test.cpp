// zembench-report measuring several builds in one session as a user runs
// it: '--against' given once, twice and four times (this build and copies
// of it), the tables, the order per series, the exports and the refusals;
// and a history of saved exports.
// Times are matched by form, never by value.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kRunTimeout = 180s;

std::size_t matches(const std::string& text, const std::regex& re) {
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

class BuildsE2e : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    program_ = program_from_environment("ZEMBENCH_REPORT");
    if (program_.empty()) GTEST_SKIP() << "ZEMBENCH_REPORT is not set";
    copy_ = scratch_.path() / "copy-of-report";
    fs::copy_file(program_, copy_);
  }
  RunResult report(std::vector<std::string> arguments) {
    RunOptions options;
    options.argv = {program_};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.cwd = scratch_.path();
    options.env["TMPDIR"] = scratch_.path().string();
    options.timeout = kRunTimeout;
    RunResult r = run_program(options);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  // '--against' given n times: the copy first, then the program itself.
  std::vector<std::string> against(int n) const {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      out.push_back("--against");
      out.push_back(i == 0 ? copy_.string() : program_);
    }
    return out;
  }

  std::string program_;
  TempDir scratch_;
  fs::path copy_;
};

void expect_lines_fit(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t shown = 0;
    for (unsigned char c : line) shown += (c & 0xC0) != 0x80;
    EXPECT_LE(shown, 80u) << line;
  }
}

// Every build other than the baseline has its table of two series with a
// verdict each, the order lists every build, and the exports carry it all.
TEST_P(BuildsE2e, SeveralBuildsInOneSession) {
  const int others = GetParam();
  const std::size_t n = static_cast<std::size_t>(others);
  const fs::path json = scratch_.path() / "b.json", csv = scratch_.path() / "b.csv",
                 md = scratch_.path() / "b.md", svg = scratch_.path() / "b.svg";
  std::vector<std::string> args = against(others);
  for (const char* a : {"--kernels", "IX", "--edition", "1", "-r", "6", "--blocks", "6",
                        "--fail-if-slower", "50"})
    args.push_back(a);
  for (const auto& [option, file] : {std::pair{"--export-json", &json}, {"--export-csv", &csv},
                                     {"--export-markdown", &md}, {"--svg", &svg}}) {
    args.push_back(option);
    args.push_back(file->string());
  }
  const RunResult r = report(args);
  ASSERT_TRUE(r.exited);
  ASSERT_EQ(r.exit_status, 0) << r.err << r.out;
  EXPECT_EQ(r.err, "");
  expect_lines_fit(r.out);
  // A bound far from its ratio (a busy machine, few blocks) is printed with
  // fewer decimals.
  const std::regex verdict_row(
      "\n  [IX] edition 1 +[0-9.]+ (ns|µs|ms) +[0-9.]+ (ns|µs|ms) +[0-9]+\\.[0-9]{1,3} "
      "\\[[0-9]+\\.[0-9]{1,3}, [0-9]+\\.[0-9]{1,3}\\] +(<0\\.001|[01]\\.[0-9]{3})  "
      "(faster|slower|no difference)");
  EXPECT_EQ(matches(r.out, verdict_row), 2 * n) << r.out;
  const std::string j = file_text(json);
  if (others == 1) {
    // One other build: the comparison of two, as ever.
    EXPECT_EQ(r.out.rfind("Comparison, new / old:\n", 0), 0u) << r.out;
    EXPECT_NE(j.find("\"schema\": \"zembench-report/3\""), std::string::npos);
    return;
  }
  EXPECT_EQ(r.out.rfind("Comparison of " + std::to_string(n + 1) + " builds, each / build 1:\n", 0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("  1 (base)   this build: "), std::string::npos) << r.out;
  for (std::size_t b = 2; b <= n + 1; ++b) {
    EXPECT_NE(r.out.find("\nBuild " + std::to_string(b) + " / build 1:\n"), std::string::npos)
        << r.out;
  }
  EXPECT_EQ(matches(r.out, std::regex("\n  geometric mean +[0-9]+\\.[0-9]{3} \\[")), n) << r.out;
  // Each series lists every build from the fastest, each once.
  std::string one_build = "[1-9] [0-9]+\\.[0-9]{3}";
  std::string order = "\n  [IX] edition 1 +" + one_build;
  for (std::size_t b = 1; b <= n; ++b) order += "  " + one_build;
  EXPECT_EQ(matches(r.out, std::regex(order + "(?=\n)")), 2u) << r.out;
  EXPECT_NE(r.out.find(" 1 1.000"), std::string::npos) << r.out;
  EXPECT_NE(j.find("\"schema\": \"zembench-report-builds/1\""), std::string::npos) << j;
  EXPECT_EQ(occurrences(j, "\"label\": "), n + 1) << j;
  EXPECT_EQ(occurrences(j, "\"verdict\": "), 2 * n) << j;
  EXPECT_EQ(occurrences(j, "\"fastest_first\": ["), 2u) << j;
  EXPECT_EQ(occurrences(j, "\"geomeans\": ["), 1u) << j;
  // Six runs of every build per series.
  const std::regex six("\"times\": \\[([-+.e0-9]+, ){5}[-+.e0-9]+\\]");
  EXPECT_EQ(matches(j, six), 2 * (n + 1)) << j;
  const std::string c = file_text(csv);
  EXPECT_EQ(occurrences(c, "\n"), 1 + 3 * n) << c;  // two series and the mean per build
  const std::string m = file_text(md);
  EXPECT_EQ(occurrences(m, "| I integer arithmetic"), 1u) << m;
  EXPECT_EQ(occurrences(m, " / 1 [95 % CI] |"), n) << m;
  const std::string s = file_text(svg);
  EXPECT_EQ(occurrences(s, "<circle "), 2 * n) << s;
  EXPECT_NE(s.find("</svg>"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(scratch_.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("zembench-report.", 0), std::string::npos)
        << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(OneTwoAndFourOthers, BuildsE2e, ::testing::Values(1, 2, 4));

// The copy as the baseline: this build is one of those compared with it.
TEST_F(BuildsE2e, ABaselineOtherThanThisBuild) {
  std::vector<std::string> args = against(2);
  for (const char* a : {"--kernels", "I", "--edition", "2", "-r", "6", "--blocks", "6"})
    args.push_back(a);
  args.push_back("--baseline");
  args.push_back(copy_.string());
  const RunResult r = report(args);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Comparison of 3 builds, each / build 2:\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nBuild 1 / build 2:\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nBuild 3 / build 2:\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\nBuild 2 / build 2:\n"), std::string::npos) << r.out;
}

// '--time-budget' adds rounds of every build to a series in which any
// build's interval is still wider than 1 % after the blocks asked for; the
// method line names them, and every build's pairs count them; 0 adds none.
TEST_F(BuildsE2e, RoundsAddedWithinTheTimeBudget) {
  for (const char* budget : {"0", "4"}) {
    const fs::path json = scratch_.path() / "budget.json";
    std::vector<std::string> args = against(2);
    for (const char* a : {"--kernels", "I", "--edition", "1", "--blocks", "12", "--time-budget",
                          budget, "--export-json", json.c_str()})
      args.push_back(a);
    const RunResult r = report(args);
    ASSERT_TRUE(r.exited) << budget;
    ASSERT_EQ(r.exit_status, 0) << budget << "\n" << r.err;
    expect_lines_fit(r.out);
    const std::string text = unwrapped(r.out);
    EXPECT_NE(text.find("; 12 rounds of fresh processes"), std::string::npos) << r.out;
    const std::string j = file_text(json);
    if (std::string(budget) == "0") {
      EXPECT_EQ(text.find("rounds added"), std::string::npos) << r.out;
      EXPECT_EQ(occurrences(j, "\"pairs\": 12"), 2u) << j;
      continue;
    }
    std::smatch added;
    ASSERT_TRUE(std::regex_search(
        text, added,
        std::regex("rounds added where an interval was wider than 1 % \\(3 % for X and F\\), "
                   "within 4 s: (none needed|none fitted|I edition 1 \\+([0-9]+))")))
        << r.out;
    const int pairs = 12 + (added[2].matched ? std::stoi(added[2].str()) : 0);
    EXPECT_EQ(occurrences(j, "\"pairs\": " + std::to_string(pairs)), 2u) << j;
    // The series is named still wider exactly when a build's interval in
    // the tables is wider than 1 % of its ratio on either side (a bound
    // printed with fewer decimals can hide a hair's difference, so that
    // case is let pass).
    const std::regex row("\n  I edition 1 .*? ([0-9.]+) \\[([0-9.]+), ([0-9.]+)\\]");
    bool wider = false, near = false;
    for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), row);
         m != std::sregex_iterator(); ++m) {
      const double ratio = std::stod((*m)[1]), low = std::stod((*m)[2]), high = std::stod((*m)[3]);
      const double half = (high - low) / 2 / ratio;
      wider = wider || half > 0.01;
      near = near || std::abs(half - 0.01) < 0.002;
    }
    if (!near) {
      EXPECT_EQ(text.find("still wider: I edition 1") != std::string::npos, wider) << r.out;
    }
  }
}

TEST_F(BuildsE2e, RefusalsNameWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string other = (scratch_.path() / "elsewhere").string();
  std::vector<Case> cases = {
      {{"--duet"}, 2, "option '--duet' runs two builds at once"},
      {{"--baseline", program_}, 2, "option '--baseline' needs '--against' given two or more"},
      {{"--baseline", other}, 2, "is none of the builds of this session"},
      {{"--against", other}, 1, "cannot run '"},
  };
  for (Case& c : cases) {
    std::vector<std::string> args = c.args[0] == "--baseline" && c.args[1] == program_
                                        ? std::vector<std::string>{"--against", program_}
                                        : against(2);
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = report(args);
    EXPECT_EQ(r.exit_status, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Three exports of one set of series follow each other; an export with
// other series, or too few exports, is refused.
TEST_F(BuildsE2e, AHistoryOfSavedExports) {
  std::vector<std::string> files;
  for (const char* kernels : {"I", "I", "I", "IR"}) {
    files.push_back((scratch_.path() / ("h" + std::to_string(files.size()) + ".json")).string());
    const RunResult r = report({"--kernels", kernels, "--edition", "1", "-r", "8", "--blocks", "8",
                                "--export-json", files.back()});
    ASSERT_EQ(r.exit_status, 0) << r.err;
  }
  const RunResult r = report({"--history", files[0], files[1], files[2], "--fail-if-slower", "200"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  expect_lines_fit(r.out);
  EXPECT_EQ(r.out.rfind("History of 3 exports, oldest first:\n", 0), 0u) << r.out;
  EXPECT_EQ(occurrences(r.out, ": commit "), 3u) << r.out;
  const std::regex step("\n  (2 / 1|3 / 2|3 / 1) +[0-9]+\\.[0-9]{3} \\[[0-9]+\\.[0-9]{3}, "
                        "[0-9]+\\.[0-9]{3}\\] +(faster|slower|no difference|drift\\?)");
  EXPECT_EQ(matches(r.out, step), 3u) << r.out;
  EXPECT_NE(r.out.find("\nI edition 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("different sessions"), std::string::npos) << r.out;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case refused[] = {
      {{"--history", files[0], files[3]}, 1, "holds other series than export 1"},
      {{"--history", files[0]}, 2, "wants two exports or more"},
      {{"--history", files[0], files[1], "--export-json", "x.json"}, 2, "takes no export"},
      {{"--history", files[0], files[1], "--svg", files[1]}, 2, ""},
      {{"--history", files[0], files[1], "--runs", "3"}, 2, "has no use with '--history'"},
  };
  for (const Case& c : refused) {
    const RunResult bad = report(c.args);
    EXPECT_EQ(bad.exit_status, c.status) << c.message << "\n" << bad.err;
    EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
  }
}

// The export of a session of several builds gives each build as a step:
// after a plain export, a session of three builds makes four, the steps
// within the session marked; alone it is a history too; with an export
// measured run by run it is refused.  '--svg' draws the trend.
TEST_F(BuildsE2e, AHistoryTakesTheBuildsOfASessionAsSteps) {
  const std::string plain = (scratch_.path() / "plain.json").string();
  const std::string session = (scratch_.path() / "session.json").string();
  const std::vector<std::string> small = {"--kernels", "I", "--edition", "1", "-r", "8",
                                          "--blocks", "8"};
  std::vector<std::string> args = small;
  args.insert(args.end(), {"--export-json", plain});
  ASSERT_EQ(report(args).exit_status, 0);
  args = small;
  for (const std::string& a : against(2)) args.push_back(a);
  args.insert(args.end(), {"--export-json", session});
  const RunResult made = report(args);
  ASSERT_EQ(made.exit_status, 0) << made.err;

  const std::string svg = (scratch_.path() / "trend.svg").string();
  const RunResult r = report({"--history", plain, session, "--svg", svg});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  expect_lines_fit(r.out);
  EXPECT_EQ(r.out.rfind("History of 4 builds from 2 exports, oldest first:\n", 0), 0u) << r.out;
  EXPECT_EQ(matches(r.out, std::regex("\n  [1-4] {5,}\\S")), 4u) << r.out;
  const std::regex within("\n  (3 / 2|4 / 3) +[0-9]+\\.[0-9]{3} \\[[0-9.]+, [0-9.]+\\] +"
                          "(faster|slower|no difference|drift\\?)(, within)?( +<- changed)? +"
                          "one session(?=\n)");
  EXPECT_EQ(matches(r.out, within), 2u) << r.out;
  EXPECT_EQ(occurrences(r.out, "one session\n"), 2u) << r.out;
  EXPECT_NE(r.out.find("different sessions"), std::string::npos) << r.out;
  std::ifstream in(svg);
  const std::string chart((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(chart.find("<title>zembench-report: history of 4 builds</title>"), std::string::npos);
  EXPECT_EQ(occurrences(chart, "class=\"trend\""), 1u);

  const RunResult alone = report({"--history", session});
  ASSERT_EQ(alone.exit_status, 0) << alone.err;
  EXPECT_EQ(alone.out.rfind("History of 3 builds from 1 export, oldest first:\n", 0), 0u)
      << alone.out;
  EXPECT_EQ(occurrences(alone.out, "one session\n"), 3u) << alone.out;
  EXPECT_EQ(alone.out.find("different sessions"), std::string::npos) << alone.out;

  const std::string by_runs =
      program_from_environment("ZEMBENCH_SOURCE_DIR") + "/report/testdata/gcc.json";
  const RunResult mixed = report({"--history", by_runs, session});
  EXPECT_EQ(mixed.exit_status, 1);
  EXPECT_NE(mixed.err.find("a history compares exports of one family"), std::string::npos)
      << mixed.err;
  EXPECT_EQ(mixed.out, "");
}

}  // namespace
}  // namespace zembench::e2e
