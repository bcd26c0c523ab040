/*
 * Feeds JSON text to the export reader and checks what comes back: a filled report, or nothing and
 * an error that names the fault. Refusals are kept in tables: small builders wrap a fragment in an
 * otherwise valid export, and a loop looks for an expected piece of the message. Acceptance is
 * tested on hand-written text and on round trips, where a report made in memory is written by
 * to_json or builds_to_json and read again. The last part assembles a session of several builds,
 * whose export saved_export_from_json takes and report_from_json refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "report/output/json/json.h"
#include "report/output/reader/export_reader.h"
#include "report/output/writer_test_support.h"
#include "report/stats/builds.h"
#include "report/stats/series_test_support.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

using namespace std::string_literals;

// A report with one result: the text of its members.
std::string one_result(const std::string& members) {
  // The opening ends in a comma, so members must hold at least one member and must not end in a
  // comma itself. Kernel and edition are already given here; repeating either in members would
  // make a duplicate key, which is a fault of its own.
  return R"({"schema": "zembench-report/2", "results": [{"kernel": "I", "edition": 1, )" + members +
         "}]}";
}
// A complete set of figures that agree with each other: the median and mean of 2e-5 lie between
// 1e-5 and 3e-5. It has no closing comma, so a test that adds members starts its text with one, as
// the outliers row does to set 5 outliers against these 4 runs.
const std::string kSummary =
    R"("runs": 4, "mean": 2e-5, "stddev": 1e-6, "median": 2e-5, "min": 1e-5, "max": 3e-5)";

// One row of a table of refusals. The message is a piece of the expected error, not the whole of
// it, so a row can leave out the position or the wording around it.
struct Refused {
  std::string name;
  std::string text;
  std::string message;
};

// Rows differ from a valid export in one respect where they can, so that the message shows which
// check refused them. 1e308 is a finite double and fails the range of a time, while 1e999 does not
// fit a double and fails as a number. In the two rows that contradict themselves, a median of 4e-5
// or a mean of 9e-5 lies above the maximum of 3e-5. The last row keeps 70 characters, which end
// right after the key of the edition, so its times are never reached.
TEST(ExportReader, RefusesFiguresItDoesNotHold) {
  const Refused cases[] = {
      {"zero time", one_result(R"("times": [1e-5, 0])"), R"("times" holds 0 (run 2))"},
      {"negative time", one_result(R"("times": [-1e-5])"), R"("times" holds -1e-05 (run 1))"},
      {"huge time", one_result(R"("times": [1e308])"),
       "other than a time in seconds from 1e-12 to 86400"},
      {"tiny time", one_result(R"("times": [5e-324])"), "other than a time"},
      {"infinite time", one_result(R"("times": [1e999])"), "number out of range"},
      {"NaN", one_result(R"("times": [NaN])"), "other than a time"},
      {"time as text", one_result(R"("times": ["1e-5"])"), "other than a time"},
      {"negative median",
       one_result(
           R"("runs": 4, "mean": 2e-5, "stddev": 1e-6, "median": -1e-5, "min": 1e-5, "max": 3e-5)"),
       R"("median" is -1e-05: not a time)"},
      {"zero median",
       one_result(
           R"("runs": 4, "mean": 2e-5, "stddev": 1e-6, "median": 0, "min": 1e-5, "max": 3e-5)"),
       R"("median" is 0: not a time)"},
      {"huge median",
       one_result(
           R"("runs": 4, "mean": 2e-5, "stddev": 1e-6, "median": 1e308, "min": 1e-5, "max": 3e-5)"),
       R"("median" is 1e+308)"},
      {"negative deviation",
       one_result(
           R"("runs": 4, "mean": 2e-5, "stddev": -1, "median": 2e-5, "min": 1e-5, "max": 3e-5)"),
       R"("stddev" is -1: not a deviation)"},
      {"summary out of order",
       one_result(
           R"("runs": 4, "mean": 2e-5, "stddev": 1e-6, "median": 4e-5, "min": 1e-5, "max": 3e-5)"),
       "contradicts itself"},
      {"figures of no runs",
       one_result(R"("runs": 0, "times": [], "mean": 2e-5, "stddev": 1e-6, "median": 2e-5, )"
                  R"("min": 1e-5, "max": 3e-5)"),
       R"("runs" is 0, and a series of no runs has no figures)"},
      {"figures without their runs",
       one_result(R"("mean": 2e-5, "stddev": 1e-6, "median": 2e-5, "min": 1e-5, "max": 3e-5)"),
       R"(figures without their "runs")"},
      {"mean outside",
       one_result(
           R"("runs": 4, "mean": 9e-5, "stddev": 1e-6, "median": 2e-5, "min": 1e-5, "max": 3e-5)"),
       "contradicts itself"},
      {"huge warmup",
       R"({"schema": "zembench-report/2", "context": {"warmup": 1e300}, "results": []})",
       R"(context: "warmup" is 1e+300: not a whole number from 0 to 1000000)"},
      {"fractional runs", one_result(R"("runs": 2.5, "times": [1e-5])"),
       R"("runs" is 2.5: not a whole number)"},
      {"huge runs", one_result(kSummary.substr(0, 0) + R"("runs": 1e19, "mean": 2e-5)"),
       R"("runs" is 1e+19)"},
      {"more outliers than runs", one_result(kSummary + R"(, "outliers": 5)"),
       R"("outliers" is 5, more than its 4 runs)"},
      {"runs disagree with times", one_result(R"("runs": 3, "times": [1e-5, 2e-5])"),
       R"("runs" is 3 but "times" holds 2)"},
      {"fractional edition",
       R"({"schema": "zembench-report/2", "results": [{"kernel": "I", "edition": 1.5}]})",
       "is not 1 or 2"},
      {"duplicate top-level key",
       R"({"schema": "zembench-report/2", "schema": "zembench-report/1", "results": []})",
       R"(member "schema" given twice)"},
      {"duplicate context key",
       R"({"schema": "zembench-report/2", "context": {"cpu": "a", "cpu": "b"}, "results": []})",
       R"(context: member "cpu" given twice)"},
      {"duplicate figure", one_result(R"("times": [1e-5], "times": [2e-5])"),
       R"(result 1: member "times" given twice)"},
      {"duplicate in an unknown member",
       one_result(R"("extra": {"a": 1, "a": 2}, "times": [1e-5])"), R"(member "a" given twice)"},
      {"unit other than seconds",
       R"({"schema": "zembench-report/2", "context": {"unit": "ms"}, "results": []})",
       R"(the unit is "ms")"},
      {"kernel not a string",
       R"({"schema": "zembench-report/2", "results": [{"kernel": 5, "edition": 1}]})",
       R"("kernel" is not a string)"},
      {"times not an array", one_result(R"("times": "fast")"), R"("times" is not an array)"},
      {"empty times without a summary", one_result(R"("times": [])"),
       "an empty \"times\" and neither"},
      {"a comparison",
       R"({"schema": "zembench-report/2", "old": {}, "new": {}, "comparisons": [], "geomean": null})",
       "holds a comparison of two builds"},
      {"machine state of the wrong kind",
       R"({"schema": "zembench-report/2", "context": {"machine_state": {"pinned": 1}}, "results": []})",
       R"(context: machine_state: "pinned" is not true or false)"},
      {"cut short", one_result(R"("times": [1e-5)").substr(0, 70), "unexpected end"},
  };
  // The checks are EXPECT and not ASSERT, so one failing row does not hide those after it; the
  // row's name in the output tells them apart.
  for (const Refused& c : cases) {
    // Declared inside the loop, so that a message left by one row cannot satisfy the next.
    std::string error;
    EXPECT_FALSE(report_from_json(c.text, error)) << c.name;
    // Checking the message as well as the refusal catches a text that is turned down for some
    // other reason than the one its row is about.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

// The loop runs up to and including kMostRuns, which gives one time more than the limit. The times
// themselves are valid, so only their number can be at fault.
TEST(ExportReader, RefusesMoreRunsThanAReportMakes) {
  std::string times;
  for (std::size_t i = 0; i <= kMostRuns; ++i) times += i == 0 ? "1e-5" : ",1e-5";
  std::string error;
  EXPECT_FALSE(report_from_json(one_result("\"times\": [" + times + "]"), error));
  // The limit is spelled out in the expected message, so a change of kMostRuns has to be made here
  // too.
  EXPECT_NE(error.find("more than 1000000 runs"), std::string::npos) << error;
}

TEST(ExportReader, KeepsContextStringsWhole) {
  std::string error;
  std::optional<Report> r = report_from_json(
      R"({"schema": "zembench-report/1", "context": {"cpu": "a\u0000b\u001b[2Jc", "host": "\u00b5"},
          "results": [{"kernel": "I", "edition": 1, "times": [1e-5]}]})",
      error);
  ASSERT_TRUE(r) << error;
  // The s suffix makes a std::string that knows its length. A plain literal would be compared only
  // up to the zero byte, as "a".
  EXPECT_EQ(r->context.cpu, "a\0b\x1b[2Jc"s);
  // U+00B5 comes back as its two bytes of UTF-8.
  EXPECT_EQ(r->context.host, "\xC2\xB5");
}

// Writes a report with to_json and reads it again, first with the machine state filled in and then
// with a default one.
TEST(ExportReader, ReadsTheMachineStateBack) {
  Report report;
  report.context.compiler = "GNU 12.2.0";
  MachineState& m = report.context.machine_state;
  // The numbers are sums of powers of two, so they can be compared exactly, and the start and end
  // of a pair differ, so that a swap of the two would show.
  m.load_start = 0.5;
  m.load_end = 1.25;
  m.busy_start = 0.125;
  m.busy_end = 0.5;
  m.cpus_online = 8;
  m.governor = "powersave";
  m.boost = "off";
  m.pinned = true;
  m.cpus = "2,5";
  Series s;
  s.times = {1e-5, 2e-5};
  // Summarised from the same times, so that the figures and the times of the series agree when the
  // reader compares them.
  s.summary = summarize(s.times);
  report.series.push_back(s);
  std::string error;
  std::optional<Report> back = report_from_json(to_json(report), error);
  ASSERT_TRUE(back) << error;
  const MachineState& b = back->context.machine_state;
  EXPECT_EQ(b.load_start, 0.5);
  EXPECT_EQ(b.load_end, 1.25);
  EXPECT_EQ(b.busy_start, 0.125);
  EXPECT_EQ(b.busy_end, 0.5);
  EXPECT_EQ(b.cpus_online, 8);
  EXPECT_EQ(b.governor, "powersave");
  EXPECT_EQ(b.boost, "off");
  EXPECT_TRUE(b.pinned);
  EXPECT_EQ(b.cpus, "2,5");
  // Unknown parts of the state are null and come back unknown.
  report.context.machine_state = MachineState{};
  // The series stays in the report, so only the machine state differs from the first round trip.
  back = report_from_json(to_json(report), error);
  ASSERT_TRUE(back) << error;
  // NaN is unequal even to itself, so an unknown load or busy share has to be tested with isnan.
  // An unknown count of processors is 0 instead, and an unknown governor an empty string.
  EXPECT_TRUE(std::isnan(back->context.machine_state.load_start));
  EXPECT_TRUE(std::isnan(back->context.machine_state.busy_end));
  EXPECT_EQ(back->context.machine_state.cpus_online, 0);
  EXPECT_EQ(back->context.machine_state.governor, "");
}

// The quartiles, the median absolute deviation and the outlier count are optional beside the
// required figures. With no times to compute them from, they must be taken from the text.
TEST(ExportReader, ReadsQuartilesAndCountsOfASummary) {
  std::string error;
  std::optional<Report> r = report_from_json(
      one_result(kSummary + R"(, "q1": 1.5e-5, "q3": 2.5e-5, "mad": 2e-6, "outliers": 1)"), error);
  ASSERT_TRUE(r) << error;
  const Summary& m = r->series[0].summary;
  EXPECT_EQ(m.runs, 4u);
  EXPECT_EQ(m.q1, 1.5e-5);
  EXPECT_EQ(m.q3, 2.5e-5);
  EXPECT_EQ(m.mad, 2e-6);
  EXPECT_EQ(m.outliers, 1u);
}

}  // namespace
}  // namespace zembench::report

namespace zembench::report {
namespace {

// A series of version 3 with its blocks: the members given.
std::string with_blocks(const std::string& blocks) {
  // The five times are left unsorted, and blocks take them in order, from the front. Blocks of 3
  // and 2 runs hold 3e-4, 1e-4, 2e-4 with the median 2e-4, and 4e-4, 6e-4 with the median 5e-4;
  // one block of all five has the median 3e-4. The rows below rely on these figures, so a change
  // of the times changes them all.
  return R"({"schema": "zembench-report/3", "results": [{"kernel": "T", "edition": 1,
             "times": [3e-4, 1e-4, 2e-4, 4e-4, 6e-4], "blocks": [)" +
         blocks + "]}]}";
}

// The three schema versions read alike where they agree: a series of runs;
// version 3 adds which runs came from which process.
TEST(ExportReader, ReadsEachSchemaVersion) {
  // The median 2e-4 is the middle one by size, not by position, so the reader has to order the
  // times to find it.
  const std::string runs = R"("kernel": "T", "edition": 1, "times": [3e-4, 1e-4, 2e-4])";
  for (const char* schema : {"zembench-report/1", "zembench-report/2", "zembench-report/3"}) {
    // Names the schema in the output of a failure inside the loop.
    SCOPED_TRACE(schema);
    std::string error;
    const std::optional<Report> r = report_from_json(
        std::string(R"({"schema": ")") + schema + R"(", "results": [{)" + runs + "}]}", error);
    ASSERT_TRUE(r) << error;
    ASSERT_EQ(r->series.size(), 1u);
    EXPECT_EQ(r->series[0].summary.median, 2e-4);
    // Blocks are optional in version 3 as well: a result without them reads like one of the older
    // versions.
    EXPECT_TRUE(r->series[0].blocks.empty());
  }
  std::string error;
  // The process numbers 2 and 5 show that they need not start at 1 or follow one another. Only the
  // first block gives a reference time.
  const std::optional<Report> r = report_from_json(
      with_blocks(R"({"process": 2, "runs": 3, "median": 2e-4, "reference": 2.5e-5},
                     {"process": 5, "runs": 2, "median": 5e-4})"),
      error);
  ASSERT_TRUE(r) << error;
  const std::vector<Block>& b = r->series[0].blocks;
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].process, 2u);
  EXPECT_EQ(b[0].runs, 3u);
  EXPECT_EQ(b[0].median, 2e-4);
  EXPECT_EQ(b[0].reference, 2.5e-5);
  EXPECT_EQ(b[1].median, 5e-4);
  // A reference that is left out reads as NaN, which keeps it apart from a measured time.
  EXPECT_TRUE(std::isnan(b[1].reference));
}

// Where a row is not about the counts or medians, these are kept right so that they cannot cause
// the refusal: the two blocks of one process have the true medians 2e-4 and 5e-4. In the row with
// a wrong median, the first two runs are 3e-4 and 1e-4, whose mean comes out just below 2e-4 in
// binary; hence the expected text stops at 0.0001999.
TEST(ExportReader, RefusesBlocksThatDisagreeWithTheirRuns) {
  const Refused cases[] = {
      {"too few runs", with_blocks(R"({"process": 1, "runs": 3, "median": 2e-4})"),
       "the blocks hold 3 runs but \"times\" holds 5"},
      {"a median that is not its runs'", with_blocks(R"({"process": 1, "runs": 2, "median": 3e-4},
                      {"process": 2, "runs": 3, "median": 4e-4})"),
       "block 1: \"median\" is 3e-04 but its runs' median is 0.0001999"},
      {"one process twice", with_blocks(R"({"process": 1, "runs": 3, "median": 2e-4},
                      {"process": 1, "runs": 2, "median": 5e-4})"),
       "two blocks of one process"},
      {"a block of no runs", with_blocks(R"({"process": 1, "runs": 0, "median": 2e-4})"),
       "\"runs\" is 0: not a whole number from 1"},
      {"a process 0", with_blocks(R"({"process": 0, "runs": 5, "median": 3e-4})"),
       "\"process\" is 0"},
      {"no median", with_blocks(R"({"process": 1, "runs": 5})"),
       "block 1: it needs \"process\", \"runs\" and \"median\""},
      {"a reference that is no time",
       with_blocks(R"({"process": 1, "runs": 5, "median": 3e-4, "reference": -1})"),
       "block 1: \"reference\" is -1: not a time"},
      {"blocks not an array",
       R"({"schema": "zembench-report/3", "results": [{"kernel": "T", "edition": 1,
           "times": [3e-4], "blocks": 7}]})",
       "\"blocks\" is not an array"},
      {"blocks without times",
       R"({"schema": "zembench-report/3", "results": [{"kernel": "T", "edition": 1,
           "runs": 4, "mean": 2e-5, "stddev": 1e-6, "median": 2e-5, "min": 1e-5, "max": 3e-5,
           "blocks": [{"process": 1, "runs": 4, "median": 2e-5}]}]})",
       "\"blocks\" without the \"times\" they divide"},
      {"a fourth schema", R"({"schema": "zembench-report/4", "results": []})",
       "is not zembench-report/1, zembench-report/2 or zembench-report/3"},
  };
  for (const Refused& c : cases) {
    std::string error;
    EXPECT_FALSE(report_from_json(c.text, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

// The times are compared for exact equality, so the writer must give enough digits for a double to
// survive the trip through text.
TEST(Exports, JsonReadsBackToTheSameReport) {
  const Report r = sample_report();
  std::string error;
  std::optional<Report> back = report_from_json(to_json(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->context.compiler, r.context.compiler);
  EXPECT_EQ(back->context.flags, r.context.flags);
  EXPECT_EQ(back->context.host, r.context.host);
  EXPECT_EQ(back->context.warmup, 2);
  // An ASSERT, because the loop below indexes both lists by the same number.
  ASSERT_EQ(back->series.size(), r.series.size());
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    EXPECT_EQ(back->series[i].benchmark, r.series[i].benchmark);
    EXPECT_EQ(back->series[i].edition, r.series[i].edition);
    EXPECT_EQ(back->series[i].times, r.series[i].times);
    EXPECT_EQ(back->series[i].summary.median, r.series[i].summary.median);
  }
}

// Like Refused but without a name: the text itself identifies the row when it fails.
struct BadExport {
  const char* text;
  const char* message;
};

// Covers the frame of an export: its schema, its results, and the kernel and edition of a result.
// An empty array is valid JSON and still refused, since it has no schema to find. In the row with
// a result given twice, both are valid alone, and only the shared kernel and edition make them
// clash.
TEST(Exports, JsonThatIsNotAReportIsRefused) {
  const BadExport cases[] = {
      {"[]", "no \"schema\""},
      {R"({"schema": "hyperfine"})", "is not zembench-report/1"},
      {R"({"schema": "zembench-report/1"})", "no \"results\""},
      {R"({"schema": "zembench-report/1", "results": [{"kernel": "Q", "edition": 1}]})",
       "unknown kernel"},
      {R"({"schema": "zembench-report/1", "results": [{"kernel": "I", "edition": 3}]})",
       "is not 1 or 2"},
      {R"({"schema": "zembench-report/1", "results": [{"kernel": "I", "edition": 1}]})",
       "neither \"times\""},
      {R"({"schema": "zembench-report/1", "results": [{"kernel": "I", "edition": 1, "times": [-1]}]})",
       "other than a time"},
      {R"({"schema": "zembench-report/1", "results": [{"kernel": "I", "edition": 1, "times": [1]},
                                                     {"kernel": "I", "edition": 1, "times": [1]}]})",
       "appears twice"},
      {R"({"schema": "zembench-report/1", "results": [)", "unexpected end"},
  };
  for (const BadExport& c : cases) {
    std::string error;
    EXPECT_FALSE(report_from_json(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
  }
}

// The mean and the median differ, so that one taken for the other would show.
TEST(Exports, SummaryWithoutTimesIsTakenAsWritten) {
  std::string error;
  std::optional<Report> r = report_from_json(
      R"({"schema": "zembench-report/1", "results": [{"kernel": "t", "edition": 2, "runs": 4,
          "mean": 2e-4, "stddev": null, "median": 1.9e-4, "min": 1e-4, "max": 3e-4}]})",
      error);
  ASSERT_TRUE(r) << error;
  ASSERT_EQ(r->series.size(), 1u);
  const Summary& m = r->series[0].summary;
  EXPECT_EQ(r->series[0].benchmark, Benchmark::kTrigonometric);
  EXPECT_EQ(m.runs, 4u);
  EXPECT_EQ(m.mean, 2e-4);
  // A deviation written as null reads as NaN, unlike the median absolute deviation, which is 0
  // when it is left out.
  EXPECT_TRUE(std::isnan(m.stddev));
  EXPECT_EQ(m.median, 1.9e-4);
  EXPECT_EQ(m.mad, 0.0);  // no deviation to go by
}

// The session of several builds as the session writes it, each build's
// blocks paired with the baseline's of the same round.
BuildsComparison session_of(const std::vector<Report>& reports) {
  // One list of pairs per report, in the same order. The list of report 0 stays empty, because
  // that report is the baseline and is not paired with itself.
  std::vector<std::vector<PairedBlocks>> pairs(reports.size());
  for (std::size_t b = 1; b < reports.size(); ++b) {
    for (const Series& s : reports[b].series) {
      // The baseline must hold the same benchmark and edition, with at least as many blocks as the
      // series compared with it, since both are used below without a check.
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
  // The second and third builds differ only in their commit, so the figures alone could not show
  // whether the two came back in order; the commits and labels checked below do.
  const std::string json =
      builds_to_json(session_of({build("aaa", 1), build("bbb", 1.2), build("ccc", 1.2)}));
  std::string error;
  const std::optional<SavedExport> saved = saved_export_from_json(json, error);
  ASSERT_TRUE(saved) << error;
  // Guards the indexing of the three reports below.
  ASSERT_EQ(saved->reports.size(), 3u);
  EXPECT_EQ(saved->labels, (std::vector<std::string>{"this build", "build-1", "build-2"}));
  const char* commits[] = {"aaa", "bbb", "ccc"};
  for (std::size_t b = 0; b < 3; ++b) {
    EXPECT_EQ(saved->reports[b].context.commit, commits[b]);
    ASSERT_EQ(saved->reports[b].series.size(), 12u);
    for (const Series& s : saved->reports[b].series) {
      ASSERT_EQ(s.blocks.size(), 20u);
      EXPECT_EQ(s.times.size(), 60u);
      // This also fails for a reference lost on the way, since NaN is not greater than 0.
      EXPECT_GT(s.blocks[0].reference, 0);
    }
  }
  // The same text is refused here by its schema, which is not one of the three for a single
  // report.
  EXPECT_FALSE(report_from_json(json, error));
  EXPECT_NE(error.find("is not"), std::string::npos) << error;
  // A single report reads as one, without labels.
  const std::optional<SavedExport> one = saved_export_from_json(to_json(build("aaa", 1)), error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->reports.size(), 1u);
  EXPECT_TRUE(one->labels.empty());
}

}  // namespace
}  // namespace zembench::report
