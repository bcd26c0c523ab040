#include "report/output/json/json.h"
#include "report/output/reader/export_reader.h"
#include "report/output/svg/svg.h"
#include "report/output/svg/svg_test_support.h"
#include "report/output/text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/stats/builds.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Twenty rounds of one block of three runs each, the machine moving the
// speed by a few percent from round to round, the build's level on top.
Series in_rounds(Benchmark b, int edition, double level) {
  Series s;
  s.benchmark = b;
  s.edition = edition;
  std::vector<std::size_t> runs, rounds;
  for (std::size_t k = 0; k < 20; ++k) {
    const double drift = 1 + 0.02 * (static_cast<double>((k * 7) % 5) - 2);
    for (double d : {0.999, 1.0, 1.001}) s.times.push_back(1e-4 * edition * level * drift * d);
    s.blocks.push_back(Block{k + 1, 3, 1e-4 * edition * level * drift, 2e-5 * drift});
  }
  s.summary = summarize(s.times);
  return s;
}

// A build with every series of both editions, slower by slower_by on the
// series of I edition 1.
Report build(const std::string& commit, double slower_by) {
  Report r;
  r.context.commit = commit;
  r.context.built = "2026-12-01T10:00:00Z";
  r.context.date = "2026-12-02T10:00:00+0000";
  for (const BenchmarkInfo& b : kBenchmarks) {
    for (int edition : {1, 2}) {
      const bool planted = b.id == Benchmark::kInteger && edition == 1;
      r.series.push_back(in_rounds(b.id, edition, planted ? slower_by : 1.0));
    }
  }
  return r;
}

// The session of several builds as the session writes it, each build's
// blocks paired with the baseline's of the same round.
BuildsComparison session_of(const std::vector<Report>& reports) {
  std::vector<std::vector<PairedBlocks>> pairs(reports.size());
  for (std::size_t b = 1; b < reports.size(); ++b) {
    for (const Series& s : reports[b].series) {
      const Series* base = reports[0].find(s.benchmark, s.edition);
      PairedBlocks p{s.benchmark, s.edition, {}};
      for (std::size_t k = 0; k < s.blocks.size(); ++k)
        p.log_ratios.push_back(std::log(s.blocks[k].median / base->blocks[k].median));
      pairs[b].push_back(p);
    }
  }
  std::vector<std::string> labels{"this build"};
  for (std::size_t b = 1; b < reports.size(); ++b) labels.push_back("build-" + std::to_string(b));
  return compare_builds(labels, reports, 0, pairs, "alternated");
}

// The export of a session of several builds reads back as every build's
// report with its label and blocks; read as a single report, it is refused.
TEST(HistoryOutput, AnExportOfSeveralBuildsReadsBackBuildByBuild) {
  const std::string json =
      builds_to_json(session_of({build("aaa", 1), build("bbb", 1.2), build("ccc", 1.2)}));
  std::string error;
  const std::optional<SavedExport> saved = saved_export_from_json(json, error);
  ASSERT_TRUE(saved) << error;
  ASSERT_EQ(saved->reports.size(), 3u);
  EXPECT_EQ(saved->labels, (std::vector<std::string>{"this build", "build-1", "build-2"}));
  const char* commits[] = {"aaa", "bbb", "ccc"};
  for (std::size_t b = 0; b < 3; ++b) {
    EXPECT_EQ(saved->reports[b].context.commit, commits[b]);
    ASSERT_EQ(saved->reports[b].series.size(), 12u);
    for (const Series& s : saved->reports[b].series) {
      ASSERT_EQ(s.blocks.size(), 20u);
      EXPECT_EQ(s.times.size(), 60u);
      EXPECT_GT(s.blocks[0].reference, 0);
    }
  }
  EXPECT_FALSE(report_from_json(json, error));
  EXPECT_NE(error.find("is not"), std::string::npos) << error;
  // A single report reads as one, without labels.
  const std::optional<SavedExport> one = saved_export_from_json(to_json(build("aaa", 1)), error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->reports.size(), 1u);
  EXPECT_TRUE(one->labels.empty());
}

// A single export, then a session of two builds, the second 20 % slower on
// I edition 1: the text names both kinds of step and marks the change.
TEST(HistoryOutput, TextMarksStepsWithinOneSessionAndTheChange) {
  std::string error;
  std::optional<History> h = make_history({build("aaa", 1), build("bbb", 1), build("ccc", 1.2)},
                                          kDefaultThreshold, error, {0, 1, 1});
  ASSERT_TRUE(h) << error;
  h->labels = {"old.json", "s.json build 1 (this build)", "s.json build 2 (build-1)"};
  const std::string text = history_text(*h);
  EXPECT_EQ(text.rfind("History of 3 builds from 2 exports, oldest first:\n", 0), 0u) << text;
  // Every series has one step within the session; I edition 1's is the change.
  EXPECT_EQ(count(text, "one session\n"), 12u) << text;
  EXPECT_NE(text.find("\nI edition 1\n  2 / 1 "), std::string::npos) << text;
  const std::size_t i1 = text.find("\nI edition 1\n");
  const std::size_t step = text.find("  3 / 2 ", i1);
  const std::string line = text.substr(step, text.find('\n', step) - step);
  EXPECT_NE(line.find("slower"), std::string::npos) << line;
  EXPECT_NE(line.find("<- changed"), std::string::npos) << line;
  EXPECT_EQ(count(text, "<- changed"), 1u) << text;
  EXPECT_NE(text.find("paired round by round"), std::string::npos) << text;
  EXPECT_NE(text.find("different sessions"), std::string::npos) << text;
  for (std::size_t at = 0, next; at < text.size(); at = next + 1) {
    next = text.find('\n', at);
    if (next == std::string::npos) next = text.size();
    EXPECT_LE(next - at, 80u) << text.substr(at, next - at);
  }
}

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
