/*
 * Renders sample comparisons to SVG and examines the result as text: it must be well-formed XML,
 * no two texts may collide, and the expected rows, marks and heading must be there. The first test
 * counts what an ordinary chart holds, the second feeds it extreme input.
 */
#include "report/output/comparison_test_support.h"
#include "report/output/svg/svg.h"
#include "report/output/svg/svg_test_support.h"
#include "report/output/writer_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>


namespace zembench::report {
namespace {

TEST(ComparisonSvg, IsWellFormedWithEveryRowAndNoCollision) {
  Comparison c = sample_comparison();
  for (bool one_session : {true, false}) {
    c.one_session = one_session;
    const std::string svg = comparison_to_svg(c);
    std::string why;
    int elements = 0;
    EXPECT_TRUE(well_formed_xml(svg, why, elements)) << why;
    EXPECT_EQ(text_collision(svg), "");
    auto count = [&](const std::string& what) {
      std::size_t n = 0;
      for (std::size_t p = svg.find(what); p != std::string::npos; p = svg.find(what, p + 1)) ++n;
      return n;
    };
    // The geometric mean is a diamond drawn as a path, so it does not add to the circles.
    EXPECT_EQ(count("<circle "), 12u);  // one ratio mark per series
    // The match includes the > before the word, which leaves out the legend's \"new is faster\".
    // The three counts, 2, 2 and 8, add up to the 12 series.
    EXPECT_EQ(count(">faster</text>"), 2u);
    EXPECT_EQ(count(">slower</text>"), 2u);
    EXPECT_EQ(count(">no difference</text>"), 8u);
    EXPECT_NE(svg.find(">geometric mean</text>"), std::string::npos);
    EXPECT_NE(svg.find(">0.985 [0.980, 0.990]</text>"), std::string::npos);
    EXPECT_EQ(svg.find("Two sessions") != std::string::npos, !one_session);
  }
}

TEST(ComparisonSvg, CopesWithWideIntervalsLongContextsAndSummariesAlone) {
  Comparison c = sample_comparison();
  c.series[3].ci_low = 0.05;
  c.series[3].ci_high = 40;
  // The escape character is not allowed in XML, so the chart is well-formed only if it is
  // replaced.
  c.older.context.compiler = std::string(500, 'x') + "\x1b[2J";
  c.older.series[5].times.clear();  // read back from a summary alone
  c.method =
      "alternated: the two builds' blocks adjacent, in random order, both on one free CPU "
      "per round; 40 pairs of blocks per series, fresh processes each";
  const std::string svg = comparison_to_svg(c);
  std::string why;
  int elements = 0;
  EXPECT_TRUE(well_formed_xml(svg, why, elements)) << why;
  EXPECT_EQ(text_collision(svg), "");
  EXPECT_EQ(svg.find('\x1b'), std::string::npos);
  // Nothing of the heading is cut: the method and the whole compiler name
  // are there, wrapped.
  EXPECT_EQ(svg.find("…"), std::string::npos);
  // Joins the heading's lines without spaces, up to the first column title. A break drops the
  // space, so \"old:\" is followed directly by the long name.
  std::string heading;
  for (const TextBox& box : text_boxes(svg)) {
    if (box.text == "series") break;
    heading += box.text;
  }
  EXPECT_NE(heading.find("fresh processes each"), std::string::npos) << heading;
  // A word wider than a line starts a line of its own.
  EXPECT_NE(heading.find("old:" + std::string(500, 'x')), std::string::npos) << heading;
}

}  // namespace
}  // namespace zembench::report
