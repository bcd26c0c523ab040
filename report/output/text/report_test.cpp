/*
 * Pins the text output to the character: tables over runs, wrapping and padding of fields, the
 * header, and tables over processes. Inputs are small enough to check the figures by hand, and
 * many expected strings include their blanks, so a change of a column width or of a phrase has to
 * be made here too. Cases for wrapping and padding sit in arrays whose first member is printed
 * when one fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report/model/results.h"
#include "report/model/utf8.h"
#include "report/output/text/text.h"
#include "report/output/writer_test_support.h"
#include "report/stats/blocks.h"
#include "report/stats/series_figures.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

// The times of edition 1 sum to 20.2 ms over 5 runs, a mean of 4.040, and their squared deviations
// sum to 0.052, so the sd is the root of 0.052 / 4, or 0.114. Each time of edition 2 is three
// times its counterpart, hence the ratio of 3.000.
TEST(TextReport, TablePerBenchmarkWithTheRatio) {
  Report r;
  r.series.push_back(series(Benchmark::kTextOutput, 1, {4.0e-3, 4.1e-3, 3.9e-3, 4.0e-3, 4.2e-3}));
  r.series.push_back(
      series(Benchmark::kTextOutput, 2, {12.0e-3, 12.3e-3, 11.7e-3, 12.0e-3, 12.6e-3}));
  // Only edition 2 of this benchmark ran, and one of its five times stands apart, which gives a
  // warning without a ratio.
  r.series.push_back(series(Benchmark::kInteger, 2, {5e-7, 5e-7, 5e-7, 5e-7, 6e-7}));
  const std::string text = tables_text(r, "<", ">");
  EXPECT_NE(text.find("\nX  text output, 1000 lines  [ms]\n"), std::string::npos) << text;
  EXPECT_NE(
      text.find("        1       4.000           4.040 ± 0.114       3.900       4.200       5\n"),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find("        2      12.000          12.120 ± 0.342      11.700      12.600       5\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("  edition 2 / edition 1: 3.000 ± 0.157 (medians)\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("warning: edition 1"), std::string::npos) << text;
  // A benchmark run in one edition has no ratio; its warnings are framed.
  EXPECT_NE(text.find("\nI  integer arithmetic, 10000 passes  [ns]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  <warning: edition 2: outliers 1 of 5>\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("edition 2 / edition 1", text.find("\nI  ")), std::string::npos) << text;
}

// One text put through wrapped_field, with the complete output expected, newlines included.
struct WrapCase {
  const char* what;
  std::string text;
  std::string expected;
};

TEST(TextReport, FieldsWrapAtSpacesAndCutWordsWiderThanALine) {
  // Thirteen is the indent of two plus the label column of 11. It leaves 67 columns for text, and
  // the lengths below are chosen around that.
  const std::string indent(13, ' ');
  const std::string dir(60, 'd');
  const std::string long_name(75, 'n');
  const std::string wide(70, 'w');
  // In the path, the slash after the first directory is the last within 67 columns, so 62
  // characters stay on the first line. The 75 letters without a slash split into 67 and 8. In the
  // last case "µ" and 66 letters fill the 67 columns although they take 68 bytes, so counting
  // bytes would cut one letter too early.
  const WrapCase cases[] = {
      {"short text stays on the label's line", "a b c", "  old        a b c\n"},
      {"a word that does not fit goes to the next line whole",
       std::string(60, 'x') + " " + std::string(10, 'y'),
       "  old        " + std::string(60, 'x') + "\n" + indent + std::string(10, 'y') + "\n"},
      {"a path wider than a line is cut after its last slash that fits",
       "/" + dir + "/" + dir + "/prog: GNU",
       "  old        /" + dir + "/\n" + indent + dir + "/prog:\n" + indent + "GNU\n"},
      {"a word without a slash is cut at the line's end", long_name,
       "  old        " + long_name.substr(0, 67) + "\n" + indent + long_name.substr(67) + "\n"},
      {"a character of two bytes counts one column", "\xc2\xb5" + wide,
       "  old        \xc2\xb5" + wide.substr(0, 66) + "\n" + indent + wide.substr(66) + "\n"},
  };
  for (const WrapCase& c : cases) {
    const std::string out = wrapped_field("old", c.text);
    EXPECT_EQ(out, c.expected) << c.what;
    // This checks the width apart from the expected strings, so a case added with a line too long
    // in its own expectation fails as well.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(display_width(line), kTextWidth) << c.what << ": " << line;
    }
  }
}

// One call of padded, its four arguments and the exact result.
struct PadCase {
  const char* what;
  std::string text;
  std::size_t width;
  Align align;
  std::size_t least;
  std::string expected;
};

TEST(TextReport, PaddingCountsCharactersAndKeepsTheLeastGap) {
  // The cases cover text narrower than, equal to and wider than the column, on both sides, with
  // and without a least gap. With room to spare the least adds nothing: "ab" in 5 gets three
  // blanks, not four.
  const PadCase cases[] = {
      {"left pads on the right", "ab", 5, Align::kLeft, 0, "ab   "},
      {"right pads on the left", "ab", 5, Align::kRight, 0, "   ab"},
      {"a two-byte character takes one column", "3 \u00b5s", 6, Align::kRight, 0, "  3 \u00b5s"},
      {"as wide as the column: left as it is", "abcde", 5, Align::kRight, 0, "abcde"},
      {"wider than the column: left as it is", "abcdef", 5, Align::kLeft, 0, "abcdef"},
      {"a gap asked for is kept when the text fills the column", "abcde", 5, Align::kLeft, 1,
       "abcde "},
      {"and when it is wider, on the side it is padded", "abcdef", 5, Align::kRight, 1,
       " abcdef"},
      {"the gap is no more than the least when there is room", "ab", 5, Align::kLeft, 1,
       "ab   "},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(padded(c.text, c.width, c.align, c.least), c.expected) << c.what;
  }
}

// Starts from a context with no commit and an unpinned machine, then changes the machine state
// step by step. Each check builds on the fields set before it, so their order matters.
TEST(TextReport, HeaderNamesTheMachineAndTheBuild) {
  Context c;
  c.version = "1.0.0";
  c.cpu = "Example CPU";
  c.machine = "x86_64";
  c.compiler = "Clang 14.0.6";
  c.build_type = "Release";
  c.flags = "-O3 -DNDEBUG";
  c.date = "2024-05-01T12:00:00+0200";
  c.host = "bench";
  c.measured = "what";
  c.warmup = 3;
  const std::string h = header_text(c);
  // The whole header is compared, which also shows that no build line appears when no build is
  // named.
  EXPECT_EQ(h,
            "zembench-report 1.0.0\n"
            "  processor  Example CPU (x86_64)\n"
            "  compiler   Clang 14.0.6, Release build\n"
            "  flags      -O3 -DNDEBUG\n"
            "  date       2024-05-01T12:00:00+0200 on bench\n"
            "  measured   what\n"
            "  warm-up    3 unmeasured runs before each series\n"
            "  machine    not pinned\n");
  c.machine_state.load_start = 0.25;
  c.machine_state.cpus_online = 4;
  c.machine_state.governor = "powersave";
  c.machine_state.pinned = true;
  c.machine_state.cpus = "2";
  const std::string busy = header_text(c);
  // The machine field breaks before "to" because the line already ends at column 78, and a blank
  // and two letters would reach 81.
  EXPECT_NE(
      busy.find("  machine    load 0.25 at the start, 4 CPUs online, governor powersave, pinned\n"
                "             to CPU 2\n"
                "  warning: the CPU frequency can change; figures may drift\n"),
      std::string::npos)
      << busy;
  // Once the end load is known, as in a saved export, both ends show.
  c.machine_state.load_end = 0.5;
  EXPECT_NE(header_text(c).find("  machine    load 0.25 to 0.50, 4 CPUs"), std::string::npos);
  // The CPUs of several rounds, one process on each at a time.
  c.machine_state.cpus = "0-14";
  EXPECT_NE(header_text(c).find("pinned to CPU\n             0-14 (each process to one of them)\n"),
            std::string::npos)
      << header_text(c);
  c.machine_state.cpus = "2";
  c.machine_state.load_end = std::numeric_limits<double>::quiet_NaN();
  // Zero takes the plural like three above; one alone takes the singular.
  for (const auto& [warmup, line] :
       {std::pair{0, "  warm-up    0 unmeasured runs before each series\n"},
        std::pair{1, "  warm-up    1 unmeasured run before each series\n"}}) {
    c.warmup = warmup;
    const std::string text = header_text(c);
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

std::size_t columns(const std::string& line) { return display_width(line); }

// Checks the tables of a session in blocks, where a row counts processes and the ratio carries an
// interval in brackets instead of "±". Phrases of the closing note are looked up in a joined copy,
// because a line break may fall inside them.
TEST(BlockedReport, TablesGiveFiguresOverProcessesAndTheRatioAsAnInterval) {
  const std::string text = tables_text(blocked_report());
  // 7 processes: the median of 1.3, 1.1, 1.7, 1.4, 1.2, 1.6, 1.5 and, at
  // 95 %, the extremes.
  EXPECT_NE(text.find("  edition 2 / edition 1: 1.400 [1.100, 1.700] (7 processes)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  edition 2 / edition 1: 0.252 ["), std::string::npos) << text;
  // The R rows: the median of the processes' medians, their mean ± sd,
  // min, max, 7 processes, 7 runs.
  EXPECT_NE(text.find("        1    400.000     400.000 ± 216.025    100.000    700.000      7"
                      "       7\n"),
            std::string::npos)
      << text;
  // The first line ends at column 78 after "262.262"; " and" would reach 82, so it moves down to
  // an indent of two, the one for text without a label.
  EXPECT_NE(text.find("  edition 1: two speeds among its processes (by memory layout or CPU), "
                      "262.262\n  and 375.375 µs, 10 of 40 slow\n"),
            std::string::npos)
      << text;
  // The note as one line: its lines joined where they were wrapped.
  std::string joined;
  for (const std::string& line : lines(text)) {
    const std::size_t first = line.find_first_not_of(' ');
    // Blank lines have no first character to start from, and substr would throw on npos, so they
    // are skipped.
    if (first != std::string::npos) joined += (joined.empty() ? "" : " ") + line.substr(first);
  }
  EXPECT_NE(joined.find("one figure per process: the median of its block"), std::string::npos);
  EXPECT_NE(joined.find("each process on any CPU and given its own memory layout"),
            std::string::npos)
      << text;
  for (const std::string& line : lines(text)) {
    EXPECT_LE(columns(line), kTextWidth) << line;
    if (line.find("edition 2 / edition 1") != std::string::npos) {
      EXPECT_EQ(line.find("±"), std::string::npos) << line;
    }
  }
}

// A figure far wider than usual (edition 2's runs slowed to 100 ms and
// more, in the unit of edition 1's 250 µs) still stands apart from its
// neighbours.
TEST(BlockedReport, AWideFigureStaysApartFromItsNeighbours) {
  Report r;
  r.series.push_back(one_run_blocks(Benchmark::kTextOutput, 1, {250e-6, 260e-6, 255e-6}));
  r.series.push_back(one_run_blocks(Benchmark::kTextOutput, 2, {57.3e-3, 163.9e-3, 170.1e-3}));
  const std::string text = tables_text(r);
  // The median of 163.9 ms becomes 163900.000 µs, ten characters that just fill their cell of 11
  // after its blank. Mean and sd take 22 characters, as many as their whole cell, so the blank
  // kept before them pushes the row one column to the right, to 80.
  EXPECT_NE(text.find("        2 163900.000 130433.333 ± 63411.145  57300.000 170100.000      3"
                      "       3\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace zembench::report
