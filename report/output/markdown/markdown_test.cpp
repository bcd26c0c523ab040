/*
 * Reads the Markdown back as a user's tool would. The report's table is split into rows and
 * trimmed cells and compared cell by cell, while the comparison's text is searched for the lines
 * it must hold. The sample data come from the support headers, so the expected figures change with
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/output/comparison_test_support.h"
#include "report/output/markdown/markdown.h"
#include "report/output/writer_test_support.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

// A cell of blanks only finds no first character, and substr would throw on that position, so it
// answers an empty string. For " 11.000 " a is 1 and b is 6, which gives six characters.
std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  const std::size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TEST(Exports, MarkdownTableReadsBack) {
  const std::vector<std::string> lines = lines_of(to_markdown(sample_report()));
  // The header, the alignment rule and three series.
  ASSERT_EQ(lines.size(), 5u);
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.front(), '|');
    ASSERT_EQ(line.back(), '|');
    // The outer bars are cut off first, since splitting at them would add empty cells at the ends.
    std::vector<std::string> cells = split(line.substr(1, line.size() - 2), '|');
    for (std::string& c : cells) c = trimmed(c);
    rows.push_back(cells);
  }
  for (const auto& row : rows) EXPECT_EQ(row.size(), 9u);
  EXPECT_EQ(rows[0][2], "Median [µs]");  // the unit of the shortest median
  EXPECT_EQ(rows[1][0], ":---");
  EXPECT_EQ(rows[2][0], "I integer arithmetic, 10000 passes");
  EXPECT_EQ(rows[2][1], "1");
  EXPECT_EQ(rows[2][2], "11.000");
  EXPECT_EQ(rows[2][8], "1.000");
  EXPECT_EQ(rows[3][1], "2");
  // The uncertainty in the ratio cell combines the relative deviations: the root of (1.4826 / 11)²
  // + (1.4826 / 21.5)² is 0.151, and times 1.955 that is 0.296.
  EXPECT_EQ(rows[3][2], "21.500");
  // 21.5 / 11 with the robust deviations 1.4826 x 1 and 1.4826 x 1 (µs).
  EXPECT_EQ(rows[3][8], "1.955 ± 0.296");
  // One unit serves the whole table, so this longer series stays in µs.
  EXPECT_EQ(rows[4][2], "3500.000");
  EXPECT_EQ(rows[4][4], "-");  // no deviation for one run
  EXPECT_EQ(rows[4][8], "");   // no edition 2 to compare with
}

TEST(ComparisonExports, MarkdownShowsContextsTableAndDrift) {
  Comparison c = sample_comparison();
  std::string md = comparison_to_markdown(c);
  EXPECT_NE(md.find("- old: GNU 12.2.0 (Release), version 1.0.0"), std::string::npos) << md;
  EXPECT_NE(
      md.find("load 0.25 to 0.50, 16 CPUs online, governor performance, boost on, pinned to CPU 3"),
      std::string::npos)
      << md;
  EXPECT_NE(md.find("- new: Clang 14.0.6"), std::string::npos);
  EXPECT_NE(
      md.find("| I integer arithmetic, 10000 passes | 1 | 10.200 | 9.135 | 0.896 [0.887, 0.905] | "
              "< 0.001 | faster |"),
      std::string::npos)
      << md;
  EXPECT_NE(md.find("| Geometric mean | | | | 0.985 [0.980, 0.990] | | |"), std::string::npos);
  EXPECT_EQ(md.find("different sessions"), std::string::npos);
  // Only this flag changes, so the note that appears now must come from it.
  c.one_session = false;
  md = comparison_to_markdown(c);
  EXPECT_NE(md.find("different sessions"), std::string::npos);
  // Every table row has the same number of cells.
  for (const std::string& line : split(md, '\n')) {
    if (line.empty() || line[0] != '|') continue;
    // Eight bars enclose seven cells.
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 8) << line;
  }
}

}  // namespace
}  // namespace zembench::report
