#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "report/model/utf8.h"
#include "report/output/svg/chart_parts.h"
#include "report/output/svg/svg.h"
#include "report/output/svg/svg_test_support.h"
#include "report/output/writer_test_support.h"
#include "report/stats/blocks.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The chart draws every process's median as a dot, and a series at two
// speeds with a line across its bar at each, titled with both speeds and
// the share of slow processes; a series at one speed gets no such line.
TEST(BlockedReport, ChartDrawsTheProcessesAndTwoSpeeds) {
  const std::string svg = to_svg(blocked_report());
  EXPECT_EQ(count_of(svg, "<circle "), 40u + 40u + 7u + 7u);
  const std::string title =
      "<title>T edition 1: two speeds, 262.262 and 375.375 µs, 10 of 40 processes slow</title>";
  EXPECT_EQ(count_of(svg, title), 3u) << svg;
  // Edition 2 follows edition 1 process by process: two speeds too, each
  // with its lines and its caption; R has one speed.
  EXPECT_EQ(count_of(svg, "two speeds"), 8u) << svg;
  EXPECT_EQ(count_of(svg, ">two speeds<title>"), 2u) << svg;
  EXPECT_EQ(count_of(svg, "R edition 1: two"), 0u) << svg;
}

TEST(Exports, SvgIsWellFormed) {
  const std::string svg = to_svg(sample_report());
  std::string why;
  int elements = 0;
  EXPECT_TRUE(well_formed_xml(svg, why, elements)) << why;
  EXPECT_EQ(svg.find("<svg "), svg.find('<', svg.find("?>")));
  // Three bars, each with its whisker.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = svg.find(what); p != std::string::npos; p = svg.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<rect x="), 3u + 2u);  // the bars and the legend's two swatches
  EXPECT_EQ(count("<path "), 3u);
  // Text from the context is escaped.
  EXPECT_NE(svg.find("Example CPU &quot;quoted&quot;"), std::string::npos);
}

TEST(Exports, SvgTextsOfAllSixBenchmarksStayApart) {
  Report r = sample_report();
  r.series.clear();
  for (const BenchmarkInfo& b : kBenchmarks) {
    for (int edition : {1, 2})
      r.series.push_back(series(b.id, edition, {1e-4, 2e-4 * edition, 3e-4}));
  }
  r.context.cpu = std::string(300, 'C');  // a long model name is wrapped, not run into the legend
  const std::string svg = to_svg(r);
  EXPECT_EQ(text_collision(svg), "");
  // One benchmark alone still has room for its title and legend.
  r.series.resize(1);
  EXPECT_EQ(text_collision(to_svg(r)), "");
}

// The texts of a chart's <text> elements whose y lies above limit_y, in
// order and joined by spaces: a wrapped heading read back as one line.
std::string heading_text(const std::string& svg, double limit_y) {
  std::string out;
  for (const TextBox& box : text_boxes(svg)) {
    if (box.bottom < limit_y) out += (out.empty() ? "" : " ") + box.text;
  }
  return out;
}

TEST(Exports, SvgWrapsItsHeadingAndNamesOnlyTheEditionsThatRan) {
  Report r = sample_report();
  r.series.resize(1);  // edition 1 of one benchmark: the narrowest chart
  r.context.compiler = "Clang 14.0.6 with a rather long vendor suffix";
  r.context.cpu = "Example CPU with a model name long enough to need a second line here";
  const std::string svg = to_svg(r);
  EXPECT_EQ(text_collision(svg), "");
  EXPECT_EQ(svg.find("…"), std::string::npos) << svg;
  const std::string heading = heading_text(svg, 80);
  EXPECT_NE(heading.find("quartile — Clang 14.0.6 with a rather long vendor suffix (Release)"),
            std::string::npos)
      << heading;
  EXPECT_NE(heading.find(r.context.cpu + ", " + r.context.date), std::string::npos) << heading;
  EXPECT_NE(svg.find(">edition 1</text>"), std::string::npos);
  EXPECT_EQ(svg.find("edition 2"), std::string::npos) << svg;
}

TEST(Exports, TheCollisionCheckFindsOverlappingTexts) {
  const std::string head = "<svg width=\"200\" height=\"50\">";
  EXPECT_NE(text_collision(head + "<text x=\"10\" y=\"20\">caption one</text>"
                                  "<text x=\"40\" y=\"20\">caption two</text></svg>"),
            "");
  EXPECT_NE(text_collision(head + "<text x=\"190\" y=\"20\">off the edge</text></svg>"), "");
  EXPECT_EQ(text_collision(head + "<text x=\"10\" y=\"20\">one</text>"
                                  "<text x=\"10\" y=\"40\">two</text></svg>"),
            "");
}

TEST(Exports, SvgTextHoldsNoControlCharactersOrBrokenUtf8) {
  EXPECT_EQ(xml_escaped(std::string("a\0b\x1b[2J\xff\xc2\x85µ<", 13)),
            "a\uFFFDb\uFFFD[2J\uFFFD\uFFFDµ&lt;");
}

TEST(Exports, TheCheckerCatchesBrokenXml) {
  std::string why;
  int elements = 0;
  EXPECT_FALSE(well_formed_xml("<svg><g></svg></g>", why, elements));
  EXPECT_FALSE(well_formed_xml("<svg><text>a < b</text></svg>", why, elements));
  EXPECT_FALSE(well_formed_xml("<svg><text>a & b</text></svg>", why, elements));
  EXPECT_FALSE(well_formed_xml("<svg width=\"1></svg>", why, elements));
  EXPECT_TRUE(well_formed_xml("<svg><rect/><text>a &amp; b</text></svg>", why, elements)) << why;
  EXPECT_EQ(elements, 3);
}

}  // namespace
}  // namespace zembench::report
