/*
 * Checks the JSON of two kinds of report, one measured in blocks by many processes and one with
 * plain runs. Each is written by to_json and parsed again, and its members are compared with known
 * figures. The blocked report also goes through report_from_json, which shows that the export
 * holds enough to rebuild its blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "report/model/utf8.h"
#include "report/output/json/json.h"
#include "report/output/json/value.h"
#include "report/output/reader/export_reader.h"
#include "report/output/writer_test_support.h"
#include "report/stats/blocks.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

TEST(BlockedReport, JsonHoldsTheBlocksTheirSpeedsAndTheRatiosInterval) {
  const Report r = blocked_report();
  const std::string text = to_json(r);
  std::string error;
  const std::optional<json::Value> doc = json::parse(text, error);
  ASSERT_TRUE(doc) << error;
  // The schema is spelled out instead of taken from kJsonSchema, so changing the constant fails
  // here and has to be a deliberate step.
  EXPECT_EQ(*doc->find("schema")->string(), "zembench-report/3");
  const json::Array& results = *doc->find("results")->array();
  ASSERT_EQ(results.size(), 4u);
  const json::Value& t1 = results[0];
  EXPECT_EQ(t1.find("blocks")->array()->size(), 40u);
  const json::Value& processes = *t1.find("processes");
  EXPECT_EQ(*processes.find("count")->number(), 40);
  const json::Value& speeds = *processes.find("two_speeds");
  // object() is null when two_speeds was written as null, so this must hold before the speeds are
  // read.
  ASSERT_NE(speeds.object(), nullptr);
  EXPECT_NEAR(*speeds.find("fast")->number(), 262.262e-6, 1e-12);
  EXPECT_NEAR(*speeds.find("slow")->number(), 375.375e-6, 1e-12);
  EXPECT_EQ(*speeds.find("slow_processes")->number(), 10);
  // This series has a single speed, which is written as null and not left out.
  EXPECT_TRUE(results[2].find("processes")->find("two_speeds")->is_null());

  const json::Array& ratios = *doc->find("ratios")->array();
  ASSERT_EQ(ratios.size(), 2u);
  const json::Value& real = ratios[1];
  // These figures are computed from the blocks, hence the tolerance; the counts are whole numbers
  // and compared exactly.
  EXPECT_NEAR(*real.find("ratio")->number(), 1.4, 1e-12);
  EXPECT_NEAR(*real.find("ci_low")->number(), 1.1, 1e-12);
  EXPECT_NEAR(*real.find("ci_high")->number(), 1.7, 1e-12);
  EXPECT_EQ(*real.find("pairs")->number(), 7);
  // The paired form replaces the uncertainty; a ratio never has both.
  EXPECT_EQ(real.find("uncertainty"), nullptr);

  const std::optional<Report> back = report_from_json(text, error);
  ASSERT_TRUE(back) << error;
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    ASSERT_EQ(back->series[i].blocks.size(), r.series[i].blocks.size());
    for (std::size_t k = 0; k < r.series[i].blocks.size(); ++k) {
      EXPECT_EQ(back->series[i].blocks[k].process, r.series[i].blocks[k].process);
      // Exact equality is meant: the shortest text of a double reads back as the same double, so a
      // writer that rounded would fail here.
      EXPECT_EQ(back->series[i].blocks[k].median, r.series[i].blocks[k].median);
      EXPECT_EQ(back->series[i].blocks[k].reference, 2.5e-5);
    }
  }
}

TEST(Exports, JsonHasTheCommonBenchmarkToolShape) {
  const Report r = sample_report();
  std::string error;
  std::optional<json::Value> doc = json::parse(to_json(r), error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(*doc->find("schema")->string(), "zembench-report/3");
  const json::Value* ctx = doc->find("context");
  ASSERT_NE(ctx, nullptr);
  for (const char* key : {"version", "machine", "cpu", "compiler", "flags", "build_type", "date",
                          "host", "measured"}) {
    EXPECT_NE(ctx->find(key), nullptr) << key;
  }
  EXPECT_EQ(*ctx->find("cpu")->string(), r.context.cpu);
  const json::Array& results = *doc->find("results")->array();
  ASSERT_EQ(results.size(), 3u);
  const json::Value& first = results[0];
  EXPECT_EQ(*first.find("command")->string(), "I edition 1");
  EXPECT_EQ(*first.find("kernel")->string(), "I");
  EXPECT_EQ(*first.find("edition")->number(), 1);
  EXPECT_DOUBLE_EQ(*first.find("mean")->number(), 1.1e-5);
  EXPECT_DOUBLE_EQ(*first.find("median")->number(), 1.1e-5);
  EXPECT_DOUBLE_EQ(*first.find("stddev")->number(), r.series[0].summary.stddev);
  EXPECT_DOUBLE_EQ(*first.find("min")->number(), 1.0e-5);
  EXPECT_DOUBLE_EQ(*first.find("max")->number(), 1.2e-5);
  const json::Array& times = *first.find("times")->array();
  ASSERT_EQ(times.size(), 3u);
  // The times keep the order of the runs. Sorted, the middle one would be the median, 1.1e-5, and
  // not the largest.
  EXPECT_EQ(*times[1].number(), 1.2e-5);
  // One run has no deviation.
  EXPECT_TRUE(results[2].find("stddev")->is_null());
  const json::Array& ratios = *doc->find("ratios")->array();
  // Three results give one ratio, because a ratio needs both editions of a benchmark and one
  // series here has no partner. Its value is 2.15e-5 / 1.1e-5, about 1.95, edition 2 over edition
  // 1.
  ASSERT_EQ(ratios.size(), 1u);
  EXPECT_DOUBLE_EQ(*ratios[0].find("ratio")->number(), 2.15e-5 / 1.1e-5);
}

}  // namespace
}  // namespace zembench::report
