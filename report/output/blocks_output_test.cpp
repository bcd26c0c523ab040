// A report measured in blocks, as text and as JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "report/model/utf8.h"
#include "report/output/json/json.h"
#include "report/output/json/value.h"
#include "report/output/reader/export_reader.h"
#include "report/output/svg/svg.h"
#include "report/output/text/text.h"
#include "report/stats/blocks.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

// One run per process, process p from 1, each with a reference time.
Series one_run_blocks(Benchmark b, int edition, const std::vector<double>& medians) {
  Series s = series(b, edition, medians);
  std::vector<std::size_t> runs(medians.size(), 1), processes;
  for (std::size_t p = 1; p <= medians.size(); ++p) processes.push_back(p);
  s.blocks = blocks_of(s.times, runs, processes);
  for (Block& block : s.blocks) block.reference = 2.5e-5;
  return s;
}

// T: edition 1 at two speeds (one process in four slow), edition 2 at
// 0.25 of its process's time give or take; seven processes of R.
Report blocked_report() {
  Report r;
  std::vector<double> one, two;
  for (int p = 0; p < 40; ++p) {
    const double t = (p % 4 == 3 ? 375e-6 : 262e-6) * (1 + 0.001 * (p % 3));
    one.push_back(t);
    two.push_back(t * (0.25 + 0.001 * (p % 5)));
  }
  r.series.push_back(one_run_blocks(Benchmark::kTrigonometric, 1, one));
  r.series.push_back(one_run_blocks(Benchmark::kTrigonometric, 2, two));
  r.series.push_back(
      one_run_blocks(Benchmark::kReal, 1, {1e-4, 2e-4, 3e-4, 4e-4, 5e-4, 6e-4, 7e-4}));
  r.series.push_back(
      one_run_blocks(Benchmark::kReal, 2, {1.3e-4, 2.2e-4, 5.1e-4, 5.6e-4, 6e-4, 9.6e-4, 10.5e-4}));
  return r;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::size_t columns(const std::string& line) { return display_width(line); }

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
  EXPECT_NE(text.find("  edition 1: two speeds among its processes (by memory layout or CPU), "
                      "262.262\n  and 375.375 µs, 10 of 40 slow\n"),
            std::string::npos)
      << text;
  // The note as one line: its lines joined where they were wrapped.
  std::string joined;
  for (const std::string& line : lines(text)) {
    const std::size_t first = line.find_first_not_of(' ');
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
  EXPECT_NE(text.find("        2 163900.000 130433.333 ± 63411.145  57300.000 170100.000      3"
                      "       3\n"),
            std::string::npos)
      << text;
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

TEST(BlockedReport, JsonHoldsTheBlocksTheirSpeedsAndTheRatiosInterval) {
  const Report r = blocked_report();
  const std::string text = to_json(r);
  std::string error;
  const std::optional<json::Value> doc = json::parse(text, error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(*doc->find("schema")->string(), "zembench-report/3");
  const json::Array& results = *doc->find("results")->array();
  ASSERT_EQ(results.size(), 4u);
  const json::Value& t1 = results[0];
  EXPECT_EQ(t1.find("blocks")->array()->size(), 40u);
  const json::Value& processes = *t1.find("processes");
  EXPECT_EQ(*processes.find("count")->number(), 40);
  const json::Value& speeds = *processes.find("two_speeds");
  ASSERT_NE(speeds.object(), nullptr);
  EXPECT_NEAR(*speeds.find("fast")->number(), 262.262e-6, 1e-12);
  EXPECT_NEAR(*speeds.find("slow")->number(), 375.375e-6, 1e-12);
  EXPECT_EQ(*speeds.find("slow_processes")->number(), 10);
  EXPECT_TRUE(results[2].find("processes")->find("two_speeds")->is_null());

  const json::Array& ratios = *doc->find("ratios")->array();
  ASSERT_EQ(ratios.size(), 2u);
  const json::Value& real = ratios[1];
  EXPECT_NEAR(*real.find("ratio")->number(), 1.4, 1e-12);
  EXPECT_NEAR(*real.find("ci_low")->number(), 1.1, 1e-12);
  EXPECT_NEAR(*real.find("ci_high")->number(), 1.7, 1e-12);
  EXPECT_EQ(*real.find("pairs")->number(), 7);
  EXPECT_EQ(real.find("uncertainty"), nullptr);

  const std::optional<Report> back = report_from_json(text, error);
  ASSERT_TRUE(back) << error;
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    ASSERT_EQ(back->series[i].blocks.size(), r.series[i].blocks.size());
    for (std::size_t k = 0; k < r.series[i].blocks.size(); ++k) {
      EXPECT_EQ(back->series[i].blocks[k].process, r.series[i].blocks[k].process);
      EXPECT_EQ(back->series[i].blocks[k].median, r.series[i].blocks[k].median);
      EXPECT_EQ(back->series[i].blocks[k].reference, 2.5e-5);
    }
  }
}

}  // namespace
}  // namespace zembench::report
