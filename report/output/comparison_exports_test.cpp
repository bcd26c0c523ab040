/*
 * Checks the exports of a comparison against a sample whose figures are known. Most tests build
 * sample_comparison(), change the fields they are about, write it out and read the result back:
 * JSON through the parser, CSV through split(), Markdown by searching for whole cells, SVG through
 * the helpers for XML and text boxes. The sample's numbers and the order of kBenchmarks are part
 * of the expectations, so a change to either changes the expected strings and row indices.
 */
#include "report/output/comparison_exports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/output/exports.h"
#include "report/output/json.h"
#include "report/output/svg_test_support.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

// Each field of the machine state has a value that the JSON and Markdown tests look for, so a
// field lost on the way out is noticed.
Context context(const std::string& compiler) {
  Context c;
  c.version = "1.0.0";
  c.compiler = compiler;
  c.flags = "-O2";
  c.build_type = "Release";
  c.date = "2024-05-01T12:00:00+0200";
  c.machine_state.load_start = 0.25;
  c.machine_state.load_end = 0.5;
  c.machine_state.cpus_online = 16;
  c.machine_state.governor = "performance";
  c.machine_state.boost = "on";
  c.machine_state.pinned = true;
  c.machine_state.cpus = "3";
  return c;
}

// All twelve series, the new build 10 % faster on I, 20 % slower on G and
// alike elsewhere.
Comparison sample_comparison() {
  Comparison c;
  c.older.context = context("GNU 12.2.0");
  c.newer.context = context("Clang 14.0.6");
  // Overwrites the state that context() has just filled in, so that one side is known and the
  // other unknown in the same document.
  c.newer.context.machine_state = MachineState{};  // nothing known: NaN, empty
  c.method = "alternated blocks";
  c.one_session = true;
  for (const BenchmarkInfo& b : kBenchmarks) {
    for (int edition : {1, 2}) {
      const double base = 1e-5 * edition;
      const double factor = b.id == Benchmark::kInteger         ? 0.9
                            : b.id == Benchmark::kPixelGraphics ? 1.2
                                                                : 1.0;
      std::vector<double> old_times, new_times;
      for (int i = 0; i < 20; ++i) {
        // The old times are four each of 1.00 to 1.04 times base, median 1.02; the new ones five
        // each of 1.00 to 1.03 times base and factor, median 1.015. So even where factor is 1 the
        // ratio is about 0.995, not 1.
        old_times.push_back(base * (1 + 0.01 * (i % 5)));
        new_times.push_back(base * factor * (1 + 0.01 * (i % 4)));
      }
      c.older.series.push_back(series(b.id, edition, old_times));
      c.newer.series.push_back(series(b.id, edition, new_times));
      SeriesComparison s;
      s.benchmark = b.id;
      s.edition = edition;
      s.old_median = c.older.series.back().summary.median;
      s.new_median = c.newer.series.back().summary.median;
      s.ratio = s.new_median / s.old_median;
      // The estimates equal the medians here, so these tests cannot tell which of the two a writer
      // has used.
      s.old_estimate = s.old_median;
      s.new_estimate = s.new_median;
      s.ci_low = s.ratio * 0.99;
      s.ci_high = s.ratio * 1.01;
      s.p_value = factor == 1.0 ? 0.5 : 1e-6;
      // Twelve times the p-value, capped at 1: 0.5 becomes 1 and 1e-6 becomes 1.2e-5.
      s.p_adjusted = std::min(1.0, 12 * s.p_value);
      s.verdict = factor < 1   ? Verdict::kFaster
                  : factor > 1 ? Verdict::kSlower
                               : Verdict::kNoDifference;
      c.series.push_back(s);
    }
  }
  // Fixed figures, not worked out from the series, so that the tests can look for them literally.
  c.geomean = Geomean{0.985, 0.98, 0.99};
  return c;
}

TEST(ComparisonExports, VerdictNames) {
  EXPECT_STREQ(verdict_name(Verdict::kFaster), "faster");
  EXPECT_STREQ(verdict_name(Verdict::kSlower), "slower");
  EXPECT_STREQ(verdict_name(Verdict::kNoDifference), "no difference");
  EXPECT_STREQ(verdict_name(Verdict::kFasterWithin), "faster, within threshold");
  EXPECT_STREQ(verdict_name(Verdict::kSlowerWithin), "slower, within threshold");
  // verdict_word is the shorter form: it drops "threshold" from the name.
  EXPECT_STREQ(verdict_word(Verdict::kSlowerWithin), "slower, within");
  EXPECT_STREQ(verdict_word(Verdict::kSlower), "slower");
}

TEST(ComparisonExports, JsonHoldsBothSidesAndEveryComparison) {
  const Comparison c = sample_comparison();
  std::string error;
  std::optional<json::Value> doc = json::parse(comparison_to_json(c), error);
  // Stops here on a parse error, since the lines below dereference doc.
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(*doc->find("schema")->string(), kJsonSchema);
  EXPECT_EQ(*doc->find("comparison")->find("method")->string(), "alternated blocks");
  EXPECT_TRUE(std::get<bool>(doc->find("comparison")->find("one_session")->data));
  for (const char* side : {"old", "new"}) {
    const json::Value* s = doc->find(side);
    ASSERT_NE(s, nullptr) << side;
    ASSERT_NE(s->find("context"), nullptr);
    // Six benchmarks in two editions each.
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
  for (const char* key : {"load_start", "load_end", "cpus_online", "governor", "boost", "cpus"}) {
    EXPECT_TRUE(unknown->find(key)->is_null()) << key;
  }

  const json::Array& rows = *doc->find("comparisons")->array();
  ASSERT_EQ(rows.size(), c.series.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SeriesComparison& s = c.series[i];
    EXPECT_EQ(*rows[i].find("benchmark")->string(), std::string(1, info(s.benchmark).letter));
    EXPECT_EQ(*rows[i].find("edition")->number(), s.edition);
    // Compared for exact equality, so the JSON must carry enough digits for a double to come back
    // unchanged.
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
  // Row 0 is I, edition 1, because the sample follows kBenchmarks.
  EXPECT_EQ(*rows[0].find("verdict")->string(), "faster");
  const json::Value* g = doc->find("geomean");
  EXPECT_EQ(*g->find("ratio")->number(), 0.985);
  EXPECT_EQ(*g->find("ci_low")->number(), 0.98);
  EXPECT_EQ(*g->find("ci_high")->number(), 0.99);
}

// A default Comparison takes both branches for nothing: "[]" for the series and null for the
// geometric mean.
TEST(ComparisonExports, JsonWithoutGeomeanOrSeriesIsStillJson) {
  Comparison c;
  std::string error;
  std::optional<json::Value> doc = json::parse(comparison_to_json(c), error);
  ASSERT_TRUE(doc) << error;
  EXPECT_TRUE(doc->find("geomean")->is_null());
  EXPECT_TRUE(doc->find("comparisons")->array()->empty());
}

// Getline yields no field after a final separator: "a,b," gives two fields, and a text ending in a
// newline gives no empty last line. Quotes are not understood, so this suits only CSV rows without
// quoted commas; "faster, within threshold" would come apart.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::stringstream s(text);
  std::string f;
  while (std::getline(s, f, separator)) fields.push_back(f);
  return fields;
}

// A series or geometric mean without an interval has none in any export:
// null in the JSON, empty fields in the CSV, words in Markdown.
TEST(ComparisonExports, NoIntervalIsWrittenAsNone) {
  Comparison c = sample_comparison();
  c.series[0].has_interval = false;
  // The ends are set to the ratio, finite and plausible, so that only has_interval can tell a
  // writer to leave them out.
  c.series[0].ci_low = c.series[0].ci_high = c.series[0].ratio;
  c.series[0].verdict = Verdict::kNoDifference;
  c.geomean = Geomean{0.985, 0.985, 0.985, false};
  std::string error;
  std::optional<json::Value> doc = json::parse(comparison_to_json(c), error);
  ASSERT_TRUE(doc) << error;
  const json::Array& rows = *doc->find("comparisons")->array();
  EXPECT_TRUE(rows[0].find("ci_low")->is_null());
  EXPECT_TRUE(rows[0].find("ci_high")->is_null());
  // The next row keeps its interval: the flag counts for its own series alone.
  EXPECT_EQ(*rows[1].find("ci_low")->number(), c.series[1].ci_low);
  EXPECT_EQ(*doc->find("geomean")->find("ratio")->number(), 0.985);
  EXPECT_TRUE(doc->find("geomean")->find("ci_low")->is_null());
  EXPECT_TRUE(doc->find("geomean")->find("ci_high")->is_null());

  const std::vector<std::string> lines = split(comparison_to_csv(c), '\n');
  std::vector<std::string> first = split(lines[1], ',');
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(std::stod(first[5]), c.series[0].ratio);
  EXPECT_EQ(first[6], "");
  EXPECT_EQ(first[7], "");
  std::vector<std::string> last = split(lines.back(), ',');
  // The geometric mean's row ends in empty fields, of which split() drops the last, giving eleven;
  // the resize brings back the twelfth.
  last.resize(12);
  EXPECT_EQ(std::stod(last[5]), 0.985);
  EXPECT_EQ(last[6], "");
  EXPECT_EQ(last[7], "");

  const std::string md = comparison_to_markdown(c);
  // 0.9135 / 1.02 is 0.8956, written as 0.896.
  EXPECT_NE(md.find("| 0.896 (no interval) | "), std::string::npos) << md;
  EXPECT_NE(md.find("| Geometric mean | | | | 0.985 (no interval) | | |"), std::string::npos) << md;
}

TEST(ComparisonExports, CsvHasARowPerSeriesAndTheGeomean) {
  const Comparison c = sample_comparison();
  const std::vector<std::string> lines = split(comparison_to_csv(c), '\n');
  // The header, twelve series and the geometric mean.
  ASSERT_EQ(lines.size(), 1 + 12 + 1u);
  const std::vector<std::string> header = split(lines[0], ',');
  ASSERT_EQ(header.size(), 12u);
  EXPECT_EQ(header[5], "ratio");
  const std::vector<std::string> first = split(lines[1], ',');
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(first[0], "I");
  EXPECT_EQ(first[1], "1");
  EXPECT_EQ(first[2], "I edition 1");
  EXPECT_EQ(std::stod(first[3]), c.series[0].old_median);
  EXPECT_EQ(std::stod(first[5]), c.series[0].ratio);
  EXPECT_EQ(std::stod(first[8]), c.series[0].p_value);
  EXPECT_EQ(first[9], "faster");
  EXPECT_EQ(first[10], "20");
  EXPECT_EQ(split(lines[3], ',')[9], "no difference");
  std::vector<std::string> last = split(lines.back(), ',');
  last.resize(12);
  EXPECT_EQ(last[0], "geomean");
  EXPECT_EQ(std::stod(last[5]), 0.985);
  EXPECT_EQ(std::stod(last[7]), 0.99);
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
  // The times come from base 1e-5: the old median is 1.02e-5, the new one 0.9 * 1.015e-5 =
  // 9.135e-6, both shown in millionths. The interval is the ratio 0.8956 times 0.99 and 1.01, and
  // the adjusted p-value 1.2e-5 falls below the smallest one written out.
  EXPECT_NE(
      md.find("| I integer arithmetic, 10000 passes | 1 | 10.200 | 9.135 | 0.896 [0.887, 0.905] | "
              "< 0.001 | faster |"),
      std::string::npos)
      << md;
  EXPECT_NE(md.find("| Geometric mean | | | | 0.985 [0.980, 0.990] | | |"), std::string::npos);
  EXPECT_EQ(md.find("different sessions"), std::string::npos);
  // The same comparison again with only this flag changed, so the warning must come from it.
  c.one_session = false;
  md = comparison_to_markdown(c);
  EXPECT_NE(md.find("different sessions"), std::string::npos);
  // Every table row has the same number of cells.
  for (const std::string& line : split(md, '\n')) {
    if (line.empty() || line[0] != '|') continue;
    // Seven cells have eight bars, in the head, the alignment row and the geometric mean's row
    // too.
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 8) << line;
  }
}

TEST(ComparisonExports, SvgIsWellFormedWithEveryRowAndNoCollision) {
  Comparison c = sample_comparison();
  // Both settings are drawn, since the note on two sessions adds text to the heading that could
  // collide with what is below.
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
    EXPECT_EQ(count("<circle "), 12u);  // one ratio mark per series
    EXPECT_EQ(count(">faster</text>"), 2u);
    EXPECT_EQ(count(">slower</text>"), 2u);
    EXPECT_EQ(count(">no difference</text>"), 8u);
    EXPECT_NE(svg.find(">geometric mean</text>"), std::string::npos);
    EXPECT_NE(svg.find(">0.985 [0.980, 0.990]</text>"), std::string::npos);
    // Compares two truths, so the note must be there for two sessions and absent for one.
    EXPECT_EQ(svg.find("Two sessions") != std::string::npos, !one_session);
  }
}

TEST(ComparisonExports, SvgCopesWithWideIntervalsLongContextsAndSummariesAlone) {
  Comparison c = sample_comparison();
  // An interval from 0.05 to 40 around a ratio near 1 stretches the axis far beyond the other
  // rows.
  c.series[3].ci_low = 0.05;
  c.series[3].ci_high = 40;
  // 500 letters without a space cannot be broken at one, and the escape character that follows is
  // not allowed in XML, so it must not reach the chart.
  c.older.context.compiler = std::string(500, 'x') + "\x1b[2J";
  // The summary stays, so the row must still be drawn without single runs to show.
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
  std::string heading;
  for (const TextBox& box : text_boxes(svg)) {
    // The column head "series" ends the heading; the boxes before it are the heading's lines.
    if (box.text == "series") break;
    // Lines are joined with nothing between them, so a space at which a line was broken is gone.
    // That is why "old:" is expected right before the letters below, and why "fresh processes
    // each" is found only while it stays on one line.
    heading += box.text;
  }
  EXPECT_NE(heading.find("fresh processes each"), std::string::npos) << heading;
  // A word wider than a line starts a line of its own.
  EXPECT_NE(heading.find("old:" + std::string(500, 'x')), std::string::npos) << heading;
}

}  // namespace
}  // namespace zembench::report
