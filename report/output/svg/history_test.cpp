#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/output/svg/svg.h"
#include "report/output/svg/svg_test_support.h"
#include "report/output/writer_test_support.h"
#include "report/stats/builds.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

// Ten builds of twelve series, a change planted at the sixth: a panel per
// series with its line and band, the change marked at the sixth build in
// its series only, well-formed and without a text running into another.
TEST(HistoryOutput, TrendChartHasAPanelPerSeriesAndMarksTheChange) {
  std::vector<Report> reports;
  for (int b = 0; b < 10; ++b)
    reports.push_back(build(std::string("commit") + std::to_string(b), b < 5 ? 1.0 : 1.2));
  std::string error;
  std::optional<History> h =
      make_history(reports, kDefaultThreshold, error, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(h) << error;
  for (int b = 0; b < 10; ++b) h->labels.push_back("s.json build " + std::to_string(b + 1));
  const std::string svg = history_svg(*h);
  std::string why;
  int elements = 0;
  EXPECT_TRUE(well_formed_xml(svg, why, elements)) << why;
  EXPECT_EQ(text_collision(svg), "");
  EXPECT_EQ(count(svg, "class=\"band\""), 12u);
  EXPECT_EQ(count(svg, "class=\"trend\""), 12u);
  EXPECT_EQ(count(svg, "<g class=\"change\""), 1u) << svg;
  EXPECT_EQ(count(svg, "<g class=\"change\" data-step=\"6\""), 1u) << svg;
  for (const BenchmarkInfo& b : kBenchmarks) {
    for (int edition : {1, 2})
      EXPECT_EQ(count(svg, ">" + command_name(b.id, edition) + "</text>"), 1u);
  }
  // Every build is named above the panels, and numbered below each.
  EXPECT_EQ(count(svg, ": s.json build "), 10u);
  EXPECT_EQ(count(svg, "text-anchor=\"middle\" fill=\"#555\">10</text>"), 12u);
}

}  // namespace
}  // namespace zembench::report
