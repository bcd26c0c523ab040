/*
 * Checks what a Comparison looks like once written out, by exporting one and holding the result
 * against the object it came from. The JSON goes through json::parse, so these tests also require
 * well-formed text, and its numbers are compared exactly because json::number writes a double so
 * that it reads back unchanged. The CSV is split into lines and fields, and the Markdown is
 * searched for whole table cells.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/output/comparison_test_support.h"
#include "report/output/csv/csv.h"
#include "report/output/json/json.h"
#include "report/output/json/value.h"
#include "report/output/markdown/markdown.h"
#include "report/output/texts.h"
#include "report/output/writer_test_support.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

TEST(ComparisonExports, JsonHoldsBothSidesAndEveryComparison) {
  const Comparison c = sample_comparison();
  std::string error;
  std::optional<json::Value> doc = json::parse(comparison_to_json(c), error);
  // The test must stop here on a failed parse, since everything below dereferences doc.
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(*doc->find("schema")->string(), kJsonSchema);
  EXPECT_EQ(*doc->find("comparison")->find("method")->string(), "alternated blocks");
  // std::get throws when the member holds another kind, so a quoted "true" fails the test just as
  // false does.
  EXPECT_TRUE(std::get<bool>(doc->find("comparison")->find("one_session")->data));
  for (const char* side : {"old", "new"}) {
    const json::Value* s = doc->find(side);
    ASSERT_NE(s, nullptr) << side;
    ASSERT_NE(s->find("context"), nullptr);
    EXPECT_EQ(s->find("results")->array()->size(), 12u);
  }
  EXPECT_EQ(*doc->find("old")->find("context")->find("compiler")->string(), "GNU 12.2.0");
  const json::Value* state = doc->find("old")->find("context")->find("machine_state");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(*state->find("load_start")->number(), 0.25);
  EXPECT_EQ(*state->find("load_end")->number(), 0.5);
  EXPECT_EQ(*state->find("cpus_online")->number(), 16);
  EXPECT_EQ(*state->find("governor")->string(), "performance");
  EXPECT_EQ(*state->find("boost")->string(), "on");
  EXPECT_TRUE(std::get<bool>(state->find("pinned")->data));
  EXPECT_EQ(*state->find("cpus")->string(), "3");
  // What is not known is null, not a made-up value.
  const json::Value* unknown = doc->find("new")->find("context")->find("machine_state");
  // "pinned" is not in this list: context_json writes it as true or false and has no null form for
  // it.
  for (const char* key : {"load_start", "load_end", "cpus_online", "governor", "boost", "cpus"}) {
    EXPECT_TRUE(unknown->find(key)->is_null()) << key;
  }

  const json::Array& rows = *doc->find("comparisons")->array();
  // Rows and series are matched by index, so the order of the export counts too. The sizes have to
  // agree first, or c.series[i] could run past its end.
  ASSERT_EQ(rows.size(), c.series.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SeriesComparison& s = c.series[i];
    EXPECT_EQ(*rows[i].find("benchmark")->string(), std::string(1, info(s.benchmark).letter));
    EXPECT_EQ(*rows[i].find("edition")->number(), s.edition);
    EXPECT_EQ(*rows[i].find("old_median")->number(), s.old_median);
    EXPECT_EQ(*rows[i].find("new_median")->number(), s.new_median);
    EXPECT_EQ(*rows[i].find("ratio")->number(), s.ratio);
    EXPECT_EQ(*rows[i].find("ci_low")->number(), s.ci_low);
    EXPECT_EQ(*rows[i].find("ci_high")->number(), s.ci_high);
    EXPECT_EQ(*rows[i].find("p_value")->number(), s.p_value);
    EXPECT_EQ(*rows[i].find("p_adjusted")->number(), s.p_adjusted);
    EXPECT_EQ(*rows[i].find("old_estimate")->number(), s.old_estimate);
    EXPECT_EQ(*rows[i].find("new_estimate")->number(), s.new_estimate);
    EXPECT_EQ(*rows[i].find("verdict")->string(), verdict_name(s.verdict));
  }
  // The loop compares against verdict_name and would follow a renamed verdict; this literal pins
  // the word itself.
  EXPECT_EQ(*rows[0].find("verdict")->string(), "faster");
  const json::Value* g = doc->find("geomean");
  EXPECT_EQ(*g->find("ratio")->number(), 0.985);
  EXPECT_EQ(*g->find("ci_low")->number(), 0.98);
  EXPECT_EQ(*g->find("ci_high")->number(), 0.99);
}

// A default Comparison has to keep both members in the document, one as null and one as an empty
// array, so that a consumer can look them up without first asking whether they exist.
TEST(ComparisonExports, JsonWithoutGeomeanOrSeriesIsStillJson) {
  Comparison c;
  std::string error;
  std::optional<json::Value> doc = json::parse(comparison_to_json(c), error);
  ASSERT_TRUE(doc) << error;
  EXPECT_TRUE(doc->find("geomean")->is_null());
  EXPECT_TRUE(doc->find("comparisons")->array()->empty());
}

// A series or geometric mean without an interval has none in any export:
// null in the JSON, empty fields in the CSV, words in Markdown.
TEST(ComparisonExports, NoIntervalIsWrittenAsNone) {
  Comparison c = sample_comparison();
  c.series[0].has_interval = false;
  // The bounds fall back onto the ratio and stay finite, so json::number alone would print them.
  // Only a writer that looks at has_interval gives null here.
  c.series[0].ci_low = c.series[0].ci_high = c.series[0].ratio;
  c.series[0].verdict = Verdict::kNoDifference;
  c.geomean = Geomean{0.985, 0.985, 0.985, false};
  std::string error;
  std::optional<json::Value> doc = json::parse(comparison_to_json(c), error);
  ASSERT_TRUE(doc) << error;
  const json::Array& rows = *doc->find("comparisons")->array();
  EXPECT_TRUE(rows[0].find("ci_low")->is_null());
  EXPECT_TRUE(rows[0].find("ci_high")->is_null());
  // The flag belongs to one series: the neighbour keeps its interval.
  EXPECT_EQ(*rows[1].find("ci_low")->number(), c.series[1].ci_low);
  EXPECT_EQ(*doc->find("geomean")->find("ratio")->number(), 0.985);
  EXPECT_TRUE(doc->find("geomean")->find("ci_low")->is_null());
  EXPECT_TRUE(doc->find("geomean")->find("ci_high")->is_null());

  const std::vector<std::string> lines = split(comparison_to_csv(c), '\n');
  // Index 0 is passed over, and lines[1] is the row of the first series. In each row field 5 is
  // the ratio, and fields 6 and 7 are the ends of its interval.
  std::vector<std::string> first = split(lines[1], ',');
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(std::stod(first[5]), c.series[0].ratio);
  EXPECT_EQ(first[6], "");
  EXPECT_EQ(first[7], "");
  std::vector<std::string> last = split(lines.back(), ',');
  // The geometric mean is the last row. Padding it to 12 fields keeps the indexes below in range
  // however many fields split returned for it.
  last.resize(12);
  EXPECT_EQ(std::stod(last[5]), 0.985);
  EXPECT_EQ(last[6], "");
  EXPECT_EQ(last[7], "");

  const std::string md = comparison_to_markdown(c);
  // The leading and trailing bars tie the match to a complete cell, so an interval printed after
  // the ratio would not pass.
  EXPECT_NE(md.find("| 0.896 (no interval) | "), std::string::npos) << md;
  EXPECT_NE(md.find("| Geometric mean | | | | 0.985 (no interval) | | |"), std::string::npos) << md;
}

}  // namespace
}  // namespace zembench::report
