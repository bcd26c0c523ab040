/*
 * Runs the JSON, CSV, Markdown and SVG writers on one small report whose medians and deviations
 * can be worked out by hand, and reads their output back to compare it with that report. The JSON
 * reader is also given broken documents and one without raw times. The SVG tests depend on two
 * checkers, well_formed_xml() and text_collision(), so these are themselves tested on input they
 * must reject. The helpers split(), lines_of() and sample_report() serve several tests, and a
 * change to the sample shifts the numbers expected in many of them.
 */
#include "report/output/csv/csv.h"
#include "report/output/json/json.h"
#include "report/output/json/value.h"
#include "report/output/markdown/markdown.h"
#include "report/output/reader/export_reader.h"
#include "report/output/svg/chart_parts.h"
#include "report/output/svg/svg.h"
#include "report/output/svg/svg_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

// The quotes in the CPU name and the markup characters in the host name give the writers something
// to escape. The three series cover an odd number of runs, an even number and a single run, which
// has no deviation.
Report sample_report() {
  Report r;
  r.context.version = "1.0.0";
  r.context.machine = "x86_64 Linux";
  r.context.cpu = "Example CPU \"quoted\" @ 3.0GHz";
  r.context.compiler = "GNU 12.2.0";
  r.context.flags = "-O3 -DNDEBUG -Wall -Wextra";
  r.context.build_type = "Release";
  r.context.date = "2024-05-01T12:00:00+0200";
  r.context.host = "bench<1>&co";
  r.context.measured = "each edition's own stopwatch interval";
  r.context.warmup = 2;
  // The times are not sorted: the median is 1.1e-5, although 1.2e-5 stands in the middle.
  r.series.push_back(series(Benchmark::kInteger, 1, {1.0e-5, 1.2e-5, 1.1e-5}));
  // With four runs the median is the mean of the middle two, (2.1e-5 + 2.2e-5) / 2 = 2.15e-5.
  r.series.push_back(series(Benchmark::kInteger, 2, {2.0e-5, 2.2e-5, 2.1e-5, 2.3e-5}));
  r.series.push_back(series(Benchmark::kTextOutput, 1, {3.5e-3}));
  return r;
}

// Parses the JSON into a tree and looks at it directly, without report_from_json(), so that a
// mistake shared by writer and reader would still show.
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
  // Computed values are compared with EXPECT_DOUBLE_EQ, which allows a few units in the last
  // place; the raw time further down has to match exactly.
  EXPECT_DOUBLE_EQ(*first.find("mean")->number(), 1.1e-5);
  EXPECT_DOUBLE_EQ(*first.find("median")->number(), 1.1e-5);
  EXPECT_DOUBLE_EQ(*first.find("stddev")->number(), r.series[0].summary.stddev);
  EXPECT_DOUBLE_EQ(*first.find("min")->number(), 1.0e-5);
  EXPECT_DOUBLE_EQ(*first.find("max")->number(), 1.2e-5);
  const json::Array& times = *first.find("times")->array();
  ASSERT_EQ(times.size(), 3u);
  // The second time is still the second one given, so the runs keep their order and are not sorted
  // on export.
  EXPECT_EQ(*times[1].number(), 1.2e-5);
  // One run has no deviation.
  EXPECT_TRUE(results[2].find("stddev")->is_null());
  const json::Array& ratios = *doc->find("ratios")->array();
  // Only the integer benchmark has both editions, which leaves one ratio: the median of edition 2
  // over that of edition 1.
  ASSERT_EQ(ratios.size(), 1u);
  EXPECT_DOUBLE_EQ(*ratios[0].find("ratio")->number(), 2.15e-5 / 1.1e-5);
}

// Times and medians are compared exactly. This holds only if the times are written with enough
// digits to give the same doubles again, from which the same median follows.
TEST(Exports, JsonReadsBackToTheSameReport) {
  const Report r = sample_report();
  std::string error;
  std::optional<Report> back = report_from_json(to_json(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->context.compiler, r.context.compiler);
  EXPECT_EQ(back->context.flags, r.context.flags);
  EXPECT_EQ(back->context.host, r.context.host);
  EXPECT_EQ(back->context.warmup, 2);
  ASSERT_EQ(back->series.size(), r.series.size());
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    EXPECT_EQ(back->series[i].benchmark, r.series[i].benchmark);
    EXPECT_EQ(back->series[i].edition, r.series[i].edition);
    EXPECT_EQ(back->series[i].times, r.series[i].times);
    EXPECT_EQ(back->series[i].summary.median, r.series[i].summary.median);
  }
}

// A document to be refused, and a fragment that the error message must contain.
struct BadExport {
  const char* text;
  const char* message;
};

// Each document gets the parts around its defect right, so that the message can be tied to that
// defect: the one with edition 3 names a known kernel, and the one with a time of -1 has a valid
// kernel and edition. In the duplicate case either entry would pass alone. The last text simply
// stops in the middle of the array.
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

// With no raw times there is nothing to recompute, so the written figures must come through
// unchanged.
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
  // The null deviation is read as NaN, which is unequal even to itself and so needs std::isnan().
  EXPECT_TRUE(std::isnan(m.stddev));
  EXPECT_EQ(m.median, 1.9e-4);
  EXPECT_EQ(m.mad, 0.0);  // no deviation to go by
}

// std::getline() yields no field after a final separator: "a,b," gives two fields, and an empty
// line gives none. Callers that index the last columns therefore resize the result first. Quotes
// have no meaning here, so a quoted field holding the separator would be cut in two.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream s(line);
  std::string f;
  while (std::getline(s, f, separator)) fields.push_back(f);
  return fields;
}

// A line end at the close of the text adds no empty last line, so the line counts in the tests are
// the counts of written lines.
std::vector<std::string> lines_of(const std::string& text) { return split(text, '\n'); }

// Checks the columns by position, and the values exactly after std::stod().
TEST(Exports, CsvReadsBack) {
  const Report r = sample_report();
  const std::vector<std::string> lines = lines_of(to_csv(r));
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> header = split(lines[0], ',');
  const std::vector<std::string> want{"command", "kernel", "edition", "runs", "mean",
                                      "stddev",  "median", "min",     "max",  "q1",
                                      "q3",      "mad",    "outliers"};
  EXPECT_EQ(header, want);
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    std::vector<std::string> f = split(lines[i + 1], ',');
    // The empty fields at the end of a row are restored, so that f[12] exists.
    f.resize(header.size());
    const Summary& m = r.series[i].summary;
    EXPECT_EQ(f[0], command_name(r.series[i].benchmark, r.series[i].edition));
    EXPECT_EQ(std::stoul(f[3]), m.runs);
    EXPECT_EQ(std::stod(f[4]), m.mean);
    EXPECT_EQ(std::stod(f[6]), m.median);
    EXPECT_EQ(std::stod(f[7]), m.min);
    EXPECT_EQ(std::stod(f[8]), m.max);
    EXPECT_EQ(std::stoul(f[12]), m.outliers);
  }
  // The single run's deviation is an empty field.
  EXPECT_EQ(split(lines[3], ',')[5], "");
}

// Strips spaces only, not tabs. For " a b " the first and last other characters are at 1 and 3,
// which gives "a b"; a text of nothing but spaces gives an empty string.
std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  const std::size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TEST(Exports, MarkdownTableReadsBack) {
  const std::vector<std::string> lines = lines_of(to_markdown(sample_report()));
  // The header, the row of dashes that Markdown requires and three series.
  ASSERT_EQ(lines.size(), 5u);
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.front(), '|');
    ASSERT_EQ(line.back(), '|');
    // The outer bars are cut off before splitting; otherwise each row would begin with an empty
    // cell and the column indexes would be off by one.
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
  // Edition 1 is the base of the ratio, so its own is 1.000 and has no deviation.
  EXPECT_EQ(rows[2][8], "1.000");
  EXPECT_EQ(rows[3][1], "2");
  // The deviation of the ratio below comes from the relative ones: 1.4826 / 11 = 0.135 and 1.4826
  // / 21.5 = 0.069 combine as the root of their squares to 0.151, and 0.151 x 1.955 is 0.296.
  EXPECT_EQ(rows[3][2], "21.500");
  // 21.5 / 11 with the robust deviations 1.4826 x 1 and 1.4826 x 1 (µs).
  EXPECT_EQ(rows[3][8], "1.955 ± 0.296");
  // One unit serves the whole column, so 3.5 ms appears as 3500 µs.
  EXPECT_EQ(rows[4][2], "3500.000");
  EXPECT_EQ(rows[4][4], "-");  // no deviation for one run
  EXPECT_EQ(rows[4][8], "");   // no edition 2 to compare with
}

TEST(Exports, SvgIsWellFormed) {
  const std::string svg = to_svg(sample_report());
  std::string why;
  int elements = 0;
  EXPECT_TRUE(well_formed_xml(svg, why, elements)) << why;
  // The first tag after the XML declaration has to be the svg element.
  EXPECT_EQ(svg.find("<svg "), svg.find('<', svg.find("?>")));
  // Three bars, each with its whisker.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = svg.find(what); p != std::string::npos; p = svg.find(what, p + 1)) ++n;
    return n;
  };
  // Matches only rectangles whose first attribute is x; one written with another attribute first
  // is not counted.
  EXPECT_EQ(count("<rect x="), 3u + 2u);  // the bars and the legend's two swatches
  EXPECT_EQ(count("<path "), 3u);
  // Text from the context is escaped.
  EXPECT_NE(svg.find("Example CPU &quot;quoted&quot;"), std::string::npos);
}

// Fills the chart with both editions of each benchmark to crowd the labels. text_collision()
// returns an empty string when no texts collide.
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
  // Only the first series is left, while the CPU name of 300 characters stays, so the long text
  // now has to fit a chart with a single bar.
  EXPECT_EQ(text_collision(to_svg(r)), "");
}

// The texts of a chart's <text> elements whose y lies above limit_y, in
// order and joined by spaces: a wrapped heading read back as one line.
std::string heading_text(const std::string& svg, double limit_y) {
  std::string out;
  for (const TextBox& box : text_boxes(svg)) {
    // The lower edge decides, so a text that reaches down to the limit or across it is left out.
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
  // An ellipsis would mean that a text had been shortened where it should have been wrapped.
  EXPECT_EQ(svg.find("…"), std::string::npos) << svg;
  // The lines are joined again by spaces, so the phrases below are found wherever the chart broke
  // them.
  const std::string heading = heading_text(svg, 80);
  EXPECT_NE(heading.find("quartile — Clang 14.0.6 with a rather long vendor suffix (Release)"),
            std::string::npos)
      << heading;
  EXPECT_NE(heading.find(r.context.cpu + ", " + r.context.date), std::string::npos) << heading;
  EXPECT_NE(svg.find(">edition 1</text>"), std::string::npos);
  // Searched for in the whole chart, so neither the legend nor a label may mention an edition that
  // has no series.
  EXPECT_EQ(svg.find("edition 2"), std::string::npos) << svg;
}

struct WrapCase {
  const char* what;
  std::string text;
  double width_px;
  std::vector<std::string> lines;
};

// In "one two three four" the first two words take 7 characters and a third would make 13, so the
// line breaks there; "three four" is exactly 10 and fits. The word of 16 letters starts a new
// line, fills it with 10, and its remaining 6 share the next line with "b". An empty text gives
// one empty line, not none.
TEST(Exports, WrappedBreaksAtSpacesAndLosesNothing) {
  // At 10 px a character takes 6 px: 60 px hold 10 characters.
  const WrapCase cases[] = {
      {"fits", "short text", 60, {"short text"}},
      {"breaks at the last space that fits", "one two three four", 60, {"one two", "three four"}},
      {"runs of spaces count once", "one   two", 60, {"one two"}},
      {"a long word fills lines of its own",
       "a abcdefghijklmnop b",
       60,
       {"a", "abcdefghij", "klmnop b"}},
      {"a character of several bytes is one", "µµµµµµµµµµ µ", 60, {"µµµµµµµµµµ", "µ"}},
      {"empty", "", 60, {""}},
  };
  for (const WrapCase& c : cases) {
    const std::vector<std::string> lines = wrapped(c.text, c.width_px, 10);
    EXPECT_EQ(lines, c.lines) << c.what;
    // Measures with text_width() as well, so the expected lines are held to the width they were
    // wrapped for.
    for (const std::string& line : lines) EXPECT_LE(text_width(line, 10), c.width_px) << c.what;
  }
}

// Two texts on one baseline that overlap and one that runs past the right edge at 200 must be
// reported; two at the same x but 20 px apart in height must not.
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
  // The length 13 is given because the text holds a NUL, at which the string would otherwise end.
  // NUL, ESC, the stray byte FF and the control character U+0085, encoded as C2 85, become one
  // U+FFFD each, while µ is kept.
  EXPECT_EQ(xml_escaped(std::string("a\0b\x1b[2J\xff\xc2\x85µ<", 13)),
            "a\uFFFDb\uFFFD[2J\uFFFD\uFFFDµ&lt;");
}

TEST(Exports, TheCheckerCatchesBrokenXml) {
  std::string why;
  int elements = 0;
  // The four broken documents have crossed end tags, a bare <, a bare & and an attribute value
  // that is never closed.
  EXPECT_FALSE(well_formed_xml("<svg><g></svg></g>", why, elements));
  EXPECT_FALSE(well_formed_xml("<svg><text>a < b</text></svg>", why, elements));
  EXPECT_FALSE(well_formed_xml("<svg><text>a & b</text></svg>", why, elements));
  EXPECT_FALSE(well_formed_xml("<svg width=\"1></svg>", why, elements));
  EXPECT_TRUE(well_formed_xml("<svg><rect/><text>a &amp; b</text></svg>", why, elements)) << why;
  // svg, rect and text: an element that closes itself counts too. The same variable went through
  // the failed calls, so 3 also shows that their counts are not added.
  EXPECT_EQ(elements, 3);
}

}  // namespace
}  // namespace zembench::report
