#include "report/output/csv/csv.h"
#include "report/output/json/json.h"
#include "report/output/json/value.h"
#include "report/output/markdown/markdown.h"
#include "report/output/reader/export_reader.h"
#include "report/output/text/text.h"
#include "report/output/texts.h"
#include "report/output/writer_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "report/model/utf8.h"
#include "report/stats/comparison.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

Report load(const char* name) {
  std::ifstream in(std::string(ZEMBENCH_REPORT_TESTDATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<Report> r = report_from_json(text.str(), error);
  EXPECT_TRUE(r) << name << ": " << error;
  return r.value_or(Report{});
}

TEST(Compare, SavedExportsAreComparedRunByRun) {
  const Comparison c = compare_saved(load("gcc.json"), load("clang.json"));
  EXPECT_FALSE(c.one_session);
  // I in both editions; X only in the older export, G only in the newer.
  ASSERT_EQ(c.series.size(), 2u);
  const SeriesComparison& one = c.series[0];
  EXPECT_EQ(one.benchmark, Benchmark::kInteger);
  EXPECT_EQ(one.edition, 1);
  EXPECT_DOUBLE_EQ(one.old_median, 1.1e-5);
  EXPECT_DOUBLE_EQ(one.new_median, 1.0e-5);
  EXPECT_LE(one.ci_low, one.ratio);
  EXPECT_GE(one.ci_high, one.ratio);
  // Every new run 1.5 times every old one: the shift is exact, but three
  // runs a side are too few for a verdict.
  const SeriesComparison& two = c.series[1];
  EXPECT_NEAR(two.ratio, 1.5, 1e-12);
  EXPECT_NEAR(two.ci_low, 1.5, 1e-12);
  EXPECT_NEAR(two.ci_high, 1.5, 1e-12);
  EXPECT_GE(two.p_value, 0.05);
  EXPECT_EQ(two.verdict, Verdict::kNoDifference);
  ASSERT_TRUE(c.geomean);
}

TEST(Compare, VerdictsFollowTheCorrectedTest) {
  // Old runs 100..139; new ones a tenth faster for I, the same for R, and a
  // tenth slower for T.
  Report older, newer;
  std::vector<double> base;
  for (int i = 0; i < 40; ++i) base.push_back((100 + (i * 17) % 40) * 1e-6);
  auto scaled = [&](double f) {
    std::vector<double> v = base;
    for (double& t : v) t *= f;
    return v;
  };
  for (auto [b, f] : {std::pair{Benchmark::kInteger, 0.9}, std::pair{Benchmark::kReal, 1.0},
                      std::pair{Benchmark::kTrigonometric, 1.1}}) {
    older.series.push_back(series(b, 1, base));
    newer.series.push_back(series(b, 1, scaled(f)));
  }
  const Comparison c = compare_saved(older, newer);
  ASSERT_EQ(c.series.size(), 3u);
  EXPECT_EQ(c.series[0].verdict, Verdict::kFaster);
  EXPECT_NEAR(c.series[0].ratio, 0.9, 0.02);
  EXPECT_EQ(c.series[1].verdict, Verdict::kNoDifference);
  EXPECT_NEAR(c.series[1].ratio, 1.0, 1e-12);
  EXPECT_LT(c.series[1].ci_low, 1.0);
  EXPECT_GT(c.series[1].ci_high, 1.0);
  EXPECT_EQ(c.series[2].verdict, Verdict::kSlower);
  ASSERT_TRUE(c.geomean);
  EXPECT_NEAR(c.geomean->ratio,
              std::cbrt(c.series[0].ratio * c.series[1].ratio * c.series[2].ratio), 1e-12);
  EXPECT_LT(c.geomean->ci_low, c.geomean->ratio);
  EXPECT_GT(c.geomean->ci_high, c.geomean->ratio);
}

TEST(Compare, PairedBlocksGiveTheSignTestVerdict) {
  Report older, newer;
  older.series.push_back(series(Benchmark::kInteger, 2, {1e-5, 1e-5}));
  newer.series.push_back(series(Benchmark::kInteger, 2, {1e-5, 1e-5}));
  older.series.push_back(series(Benchmark::kReal, 2, {1e-5, 1e-5}));
  newer.series.push_back(series(Benchmark::kReal, 2, {1e-5, 1e-5}));
  older.series.push_back(series(Benchmark::kTrigonometric, 2, {1e-5, 1e-5}));
  newer.series.push_back(series(Benchmark::kTrigonometric, 2, {1e-5, 1e-5}));
  PairedBlocks same{Benchmark::kInteger, 2, {}}, faster{Benchmark::kReal, 2, {}},
      slightly{Benchmark::kTrigonometric, 2, {}};
  for (int i = 0; i < 20; ++i) {
    const double noise = ((i * 7) % 20 - 9.5) * 1e-3;
    same.log_ratios.push_back(noise);
    faster.log_ratios.push_back(std::log(0.95) + noise / 4);
    slightly.log_ratios.push_back(std::log(0.997) + noise / 100);
  }
  const Comparison c = compare_pairs(older, newer, {same, faster, slightly}, "alternated");
  ASSERT_EQ(c.series.size(), 3u);
  // Significant, but within the threshold: named so, never as no
  // difference.
  EXPECT_LT(c.series[2].ci_high, 1);
  EXPECT_LT(c.series[2].p_value, 1e-5);
  EXPECT_EQ(c.series[2].verdict, Verdict::kFasterWithin);
  EXPECT_TRUE(c.one_session);
  EXPECT_EQ(c.series[0].units, 20u);
  EXPECT_EQ(c.series[0].verdict, Verdict::kNoDifference);
  EXPECT_LT(c.series[0].ci_low, 1);
  EXPECT_GT(c.series[0].ci_high, 1);
  EXPECT_EQ(c.series[1].verdict, Verdict::kFaster);
  EXPECT_NEAR(c.series[1].ratio, 0.95, 0.002);
  EXPECT_LT(c.series[1].ci_high, 1);
}

// Too few pairs or runs for a 95 % interval give none, neither for the
// series nor for the geometric mean over them, and no verdict; the
// extremes of one or five pairs are no such interval.
TEST(Compare, TooFewUnitsGiveNoInterval) {
  Report older, newer;
  for (Benchmark b : {Benchmark::kInteger, Benchmark::kReal}) {
    older.series.push_back(series(b, 1, {1e-5, 1e-5}));
    newer.series.push_back(series(b, 1, {1e-5, 1e-5}));
  }
  struct Case {
    std::size_t integer_pairs, real_pairs;
    bool integer_interval, geomean_interval;
  };
  for (const Case& k : {Case{1, 6, false, false}, Case{5, 6, false, false}, Case{6, 6, true, true},
                        Case{40, 6, true, true}}) {
    PairedBlocks integer{Benchmark::kInteger, 1, {}}, real{Benchmark::kReal, 1, {}};
    // Every pair far faster: with enough pairs that is a verdict.
    for (std::size_t i = 0; i < k.integer_pairs; ++i)
      integer.log_ratios.push_back(std::log(0.5) + 1e-3 * static_cast<double>(i));
    for (std::size_t i = 0; i < k.real_pairs; ++i)
      real.log_ratios.push_back(1e-3 * (static_cast<double>(i) - 2.5));
    const Comparison c = compare_pairs(older, newer, {integer, real}, "alternated");
    ASSERT_EQ(c.series.size(), 2u);
    const SeriesComparison& s = c.series[0];
    EXPECT_EQ(s.has_interval, k.integer_interval) << k.integer_pairs;
    EXPECT_NEAR(s.ratio, 0.5, 0.05) << k.integer_pairs;
    if (!s.has_interval) {
      EXPECT_EQ(s.ci_low, s.ratio);
      EXPECT_EQ(s.ci_high, s.ratio);
      EXPECT_EQ(s.verdict, Verdict::kNoDifference);
    } else {
      EXPECT_LT(s.ci_low, s.ci_high);
    }
    ASSERT_TRUE(c.geomean);
    EXPECT_EQ(c.geomean->has_interval, k.geomean_interval) << k.integer_pairs;
    if (!c.geomean->has_interval) {
      EXPECT_EQ(c.geomean->ci_low, c.geomean->ratio);
      EXPECT_EQ(c.geomean->ci_high, c.geomean->ratio);
    }
    const std::string text = comparison_text(c, "old", "new");
    EXPECT_EQ(text.find("(no interval)") != std::string::npos, !k.integer_interval) << text;
    EXPECT_EQ(text.find("fewer than 6 pairs of blocks") != std::string::npos, !k.integer_interval)
        << text;
  }
}

TEST(Compare, OnePairIsNamedInTheSingular) {
  Report older, newer;
  older.series.push_back(series(Benchmark::kInteger, 1, {1e-5}));
  newer.series.push_back(series(Benchmark::kInteger, 1, {1e-5}));
  PairedBlocks one{Benchmark::kInteger, 1, {std::log(0.9)}};
  std::string text = comparison_text(compare_pairs(older, newer, {one}, "alternated"), "a", "b");
  // The note is wrapped: read it as one line.
  for (std::size_t at = text.find("\n "); at != std::string::npos; at = text.find("\n ", at)) {
    const std::size_t end = text.find_first_not_of(' ', at + 1);
    text.replace(at, end - at, " ");
  }
  EXPECT_NE(text.find("the ratios of 1 pair of blocks per series"), std::string::npos) << text;
}

TEST(Compare, TextShowsIntervalsVerdictsAndFitsEightyColumns) {
  const Comparison c = compare_saved(load("gcc.json"), load("clang.json"));
  const std::string text = comparison_text(c, "gcc.json", "clang.json");
  EXPECT_NE(text.find("old        gcc.json: GNU 12.2.0 (Release)"), std::string::npos) << text;
  EXPECT_NE(text.find("new        clang.json: Clang 14.0.6 (Release)"), std::string::npos) << text;
  // Three runs a side are too few for a 95 % interval: the ratio alone,
  // and why.
  EXPECT_NE(text.find("1.500 (no interval)"), std::string::npos) << text;
  EXPECT_NE(text.find("No interval: too few runs for a 95 % interval"), std::string::npos) << text;
  EXPECT_NE(text.find("no difference"), std::string::npos) << text;
  EXPECT_NE(text.find("11.00 µs"), std::string::npos) << text;
  EXPECT_NE(text.find("only in old"), std::string::npos) << text;
  EXPECT_NE(text.find("only in new"), std::string::npos) << text;
  EXPECT_NE(text.find("geometric mean"), std::string::npos) << text;
  EXPECT_EQ(text.find("±"), std::string::npos) << text;
  // Two saved sessions: the reader is told that their drift is not in the
  // interval.
  EXPECT_NE(text.find("'--against'"), std::string::npos) << text;
  EXPECT_EQ(text.find("different processors"), std::string::npos) << text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(display_width(line), 80u) << line;
  }
}

// Two saved sessions of twelve processes, the new one 30 % slower and made
// while other work kept 85 % of the CPUs busy against 5 % in the old one:
// the text, the JSON and the Markdown give both shares and the bounds they
// moved, and the difference is "drift?".  Where an export holds no share,
// the bounds stay and the note says so.
TEST(Compare, SavedSessionsNameTheMachinesStatesAndTheBoundsTheyGave) {
  auto session = [](double slower, double busy) {
    std::vector<double> medians;
    for (int i = 0; i < 12; ++i) medians.push_back(100e-6 * slower * (1 + 0.01 * (i % 4)));
    Report r;
    r.context.machine_state.busy_start = busy;
    r.context.machine_state.busy_end = busy;
    r.series.push_back(blocked(Benchmark::kInteger, 1, medians, 5));
    for (Block& b : r.series[0].blocks) b.reference = 20e-6;
    return r;
  };
  // The note wraps at 80 columns: its words are searched as one line.
  auto flat = [](const std::string& text) {
    return std::regex_replace(text, std::regex("\\n +"), " ");
  };
  const Comparison busy = compare_saved(session(1.0, 0.05), session(1.3, 0.85));
  ASSERT_EQ(busy.series.size(), 1u);
  EXPECT_EQ(busy.series[0].verdict, Verdict::kDrift);
  const std::string text = flat(comparison_text(busy, "a", "b"));
  EXPECT_NE(text.find("with 5 % of the CPUs busy with other work in the old session and 85 % in "
                      "the new, the bounds move out by a factor of 2.200 (1 + 1.5 times the "
                      "difference), so that a verdict needs the interval below 0.427 or above "
                      "2.332, and a smaller difference it shows is \"drift?\""),
            std::string::npos)
      << text;
  const std::string json = comparison_to_json(busy);
  EXPECT_NE(json.find("\"busy_share_old\": 0.05, \"busy_share_new\": 0.85, \"busy_factor\": 2.2"),
            std::string::npos)
      << json;
  EXPECT_TRUE(std::regex_search(json, std::regex("\"faster_below\": 0\\.427[0-9]*, "
                                                 "\"slower_above\": 2\\.332[0-9]*, ")))
      << json;
  EXPECT_NE(json.find("\"drift_allowance\": 0.06}"), std::string::npos) << json;
  const std::string markdown = flat(comparison_to_markdown(busy));
  EXPECT_NE(markdown.find("A verdict needs the interval wholly beyond an allowance of 6 % for "
                          "that drift"),
            std::string::npos)
      << markdown;
  EXPECT_NE(markdown.find("below 0.427 or above 2.332."), std::string::npos) << markdown;

  Report unknown = session(1.3, 0.85);
  unknown.context.machine_state = MachineState{};
  const Comparison bare = compare_saved(session(1.0, 0.05), unknown);
  EXPECT_EQ(bare.series[0].verdict, Verdict::kSlower);
  EXPECT_NE(flat(comparison_text(bare, "a", "b"))
                .find("an export does not hold how busy the machine was"),
            std::string::npos);
  const std::string bare_json = comparison_to_json(bare);
  EXPECT_NE(bare_json.find("\"busy_share_old\": 0.05, \"busy_share_new\": null, "
                           "\"busy_factor\": 1, \"faster_below\": 0.94, \"slower_above\": 1.06"),
            std::string::npos)
      << bare_json;
  // Compared run by run, no bounds are given.
  EXPECT_NE(comparison_to_json(compare_saved(load("gcc.json"), load("clang.json")))
                .find("\"reference_shift\": null, \"busy_share_old\": null"),
            std::string::npos);
}

TEST(Compare, LargeRatiosKeepTheirColumn) {
  Report older, newer;
  older.series.push_back(series(Benchmark::kInteger, 1, {1e-5, 1.1e-5, 0.9e-5, 1e-5}));
  newer.series.push_back(series(Benchmark::kInteger, 1, {1.5e-4, 1.6e-4, 1.4e-4, 1.5e-4}));
  const std::string text = comparison_text(compare_saved(older, newer), "a", "b");
  EXPECT_TRUE(std::regex_search(text, std::regex("µs  15\\.00 \\[[0-9.]+, [0-9.]+\\]"))) << text;
}

// A session of few blocks on a busy machine can give an interval reaching
// far from its ratio; the row must still keep its columns apart.
TEST(Compare, WideIntervalsKeepTheColumnsApart) {
  struct Case {
    double ratio, low, high;
    const char* shown;
  };
  const Case cases[] = {
      {0.998, 0.971, 1.009, "  0.998 [0.971, 1.009]  "},
      {0.998, 0.971, 145.787, "  0.998 [0.971, 145.8]  "},
      {1.009, 0.987, 102.948, "  1.009 [0.987, 102.9]  "},
      {15.0, 14.2, 15.9, "  15.00 [14.20, 15.90]  "},
      {250.0, 0.5, 9999.0, " 250.0 [0.500, 9999.0]  "},
  };
  for (const Case& k : cases) {
    Comparison c;
    c.older.series.push_back(series(Benchmark::kInteger, 1, {2.692e-5, 2.7e-5, 2.69e-5}));
    c.newer.series.push_back(series(Benchmark::kInteger, 1, {2.692e-5, 2.7e-5, 2.69e-5}));
    SeriesComparison s;
    s.benchmark = Benchmark::kInteger;
    s.edition = 1;
    s.old_estimate = 2.696e-5;
    s.new_estimate = 2.692e-5;
    s.ratio = k.ratio;
    s.ci_low = k.low;
    s.ci_high = k.high;
    c.series.push_back(s);
    const std::string text = comparison_table(c, "old", "new", "new/old [95 % CI]");
    EXPECT_NE(text.find(std::string("µs") + k.shown), std::string::npos) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(display_width(line), 80u) << line;
    }
  }
}

TEST(Compare, WarnsWhenTheProcessorsDiffer) {
  Report older = load("gcc.json");
  older.context.cpu = "Other CPU";
  const std::string text = comparison_text(compare_saved(older, load("clang.json")), "a", "b");
  EXPECT_NE(text.find("different processors"), std::string::npos) << text;
}

// The threshold decides between faster or slower and a significant
// difference within it; a difference that is not significant has no
// verdict whatever the threshold.
TEST(Compare, TheThresholdDecidesTheVerdicts) {
  struct Case {
    double ratio, threshold;
    Verdict verdict;
  };
  const Case cases[] = {
      {0.997, 0.005, Verdict::kFasterWithin}, {0.997, 0.0, Verdict::kFaster},
      {0.95, 0.005, Verdict::kFaster},        {0.95, 0.10, Verdict::kFasterWithin},
      {1.003, 0.005, Verdict::kSlowerWithin}, {1.003, 0.002, Verdict::kSlower},
      {1.02, 0.01, Verdict::kSlower},         {1.0, 0.0, Verdict::kNoDifference},
  };
  Report older, newer;
  older.series.push_back(series(Benchmark::kReal, 1, {1e-4}));
  newer.series.push_back(series(Benchmark::kReal, 1, {1e-4}));
  for (const Case& k : cases) {
    PairedBlocks pairs{Benchmark::kReal, 1, {}};
    for (int i = 0; i < 30; ++i) {
      const double noise = ((i * 7) % 30 - 14.5) * 1e-5;
      pairs.log_ratios.push_back(std::log(k.ratio) + (k.ratio == 1.0 ? 100 * noise : noise));
    }
    const Comparison c = compare_pairs(older, newer, {pairs}, "alternated", k.threshold);
    ASSERT_EQ(c.series.size(), 1u);
    EXPECT_EQ(c.series[0].verdict, k.verdict) << k.ratio << " " << k.threshold;
    const std::string text = comparison_text(c, "old", "new");
    // A significant difference is never a bare "no difference".
    EXPECT_EQ(text.find("no difference") != std::string::npos, k.verdict == Verdict::kNoDifference)
        << text;
    EXPECT_NE(text.find(percent_text(k.threshold) + " threshold ('--threshold')"),
              std::string::npos)
        << text;
    // The CSV quotes a verdict with a comma in it.
    const bool within = k.verdict == Verdict::kFasterWithin || k.verdict == Verdict::kSlowerWithin;
    EXPECT_EQ(comparison_to_csv(c).find(std::string(",\"") + verdict_name(k.verdict) + "\",") !=
                  std::string::npos,
              within);
    EXPECT_NE(comparison_to_json(c).find("\"threshold_percent\": " +
                                         json::number(k.threshold * 100)),
              std::string::npos);
  }
  EXPECT_EQ(percent_text(0.005), "0.5 %");
}

// The figures of a printed row as numbers: old and new in seconds, the
// ratio and its interval.
struct PrintedRow {
  double old_s = 0, new_s = 0, ratio = 0, low = 0, high = 0;
};

std::vector<PrintedRow> printed_rows(const std::string& text) {
  const std::regex row("  \\S+ edition \\d +([0-9.]+) (ns|µs|ms|s) +([0-9.]+) (ns|µs|ms|s) +"
                       "([0-9.]+) \\[([0-9.]+), ([0-9.]+)\\]");
  auto seconds = [](const std::string& value, const std::string& unit) {
    const double scale = unit == "ns" ? 1e-9 : unit == "µs" ? 1e-6 : unit == "ms" ? 1e-3 : 1;
    return std::stod(value) * scale;
  };
  std::vector<PrintedRow> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    out.push_back({seconds(m[1], m[2]), seconds(m[3], m[4]), std::stod(m[5]), std::stod(m[6]),
                   std::stod(m[7])});
  }
  return out;
}

// Old and new are estimates on the ratio's own scale: a reader who divides
// them lands on the printed ratio, inside its interval, also where the
// pooled medians of the runs say otherwise (runs from two speeds of
// processes, blocks paired in time).
TEST(Compare, EveryPrintedRowsNewOverOldLiesInsideItsInterval) {
  Report older, newer;
  std::vector<PairedBlocks> pairs;
  int k = 0;
  for (Benchmark b : {Benchmark::kInteger, Benchmark::kReal, Benchmark::kTrigonometric}) {
    for (int edition : {1, 2}) {
      ++k;
      std::vector<double> old_times, new_times;
      PairedBlocks p{b, edition, {}};
      for (int i = 0; i < 40; ++i) {
        // One process in four slow on the old side, one in two on the new.
        const double slow_old = i % 4 == 0 ? 1.4 : 1.0, slow_new = i % 2 == 0 ? 1.4 : 1.0;
        const double base = 100e-6 * k * (1 + 0.001 * ((i * 13) % 7));
        old_times.push_back(base * slow_old);
        new_times.push_back(base * 0.9 * slow_new);
        p.log_ratios.push_back(std::log(0.9) + 0.002 * ((i * 11) % 9 - 4));
      }
      older.series.push_back(series(b, edition, old_times));
      newer.series.push_back(series(b, edition, new_times));
      pairs.push_back(p);
    }
  }
  for (const Comparison& c : {compare_pairs(older, newer, pairs, "alternated"),
                              compare_saved(older, newer)}) {
    const std::string text = comparison_text(c, "old", "new");
    const std::vector<PrintedRow> rows = printed_rows(text);
    ASSERT_EQ(rows.size(), c.series.size()) << text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const SeriesComparison& s = c.series[i];
      EXPECT_NEAR(s.new_estimate / s.old_estimate, s.ratio, 1e-12);
      EXPECT_NEAR(s.new_estimate * s.old_estimate, s.new_median * s.old_median,
                  1e-9 * s.new_median * s.old_median);
      // The printed figures carry their rounding: half a unit of the last
      // decimal of each.
      const double q = rows[i].new_s / rows[i].old_s;
      EXPECT_GE(q, rows[i].low - 6e-4) << text;
      EXPECT_LE(q, rows[i].high + 6e-4) << text;
    }
  }
  // The pooled medians alone would contradict the one-session ratio: the
  // data do test the columns.
  const Comparison paired = compare_pairs(older, newer, pairs, "alternated");
  const SeriesComparison& first = paired.series[0];
  EXPECT_GT(first.new_median / first.old_median, first.ci_high);
}

// Series measured in one round share its moment: the geometric mean is
// taken round by round, its interval over the rounds.
TEST(Compare, TheGeometricMeanOfASessionIsTakenRoundByRound) {
  struct Case {
    std::vector<std::vector<double>> rounds;
    double ratio, low, high;
  };
  const Case cases[] = {
      // Opposite in every round: their mean does not move.
      {{{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {0.3, 0.2, 0.1, 0.0, -0.1, -0.2}}, 0.2, 0.2, 0.2},
      // Alike in every round: no narrower than one of them alone.
      {{{-0.03, 0.01, -0.02, 0.02, 0.0, 0.03}, {-0.03, 0.01, -0.02, 0.02, 0.0, 0.03}},
       0.005, -0.03, 0.03},
  };
  for (const Case& k : cases) {
    const std::optional<Geomean> g = geomean_by_rounds(k.rounds);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->has_interval);
    EXPECT_NEAR(std::log(g->ratio), k.ratio, 1e-12);
    EXPECT_NEAR(std::log(g->ci_low), k.low, 1e-12);
    EXPECT_NEAR(std::log(g->ci_high), k.high, 1e-12);
  }
  // Series with different numbers of rounds cannot be taken so.
  EXPECT_FALSE(geomean_by_rounds({{0.1, 0.2}, {0.1}}));
  // A session's comparison takes it so, and says it.
  Report older, newer;
  PairedBlocks one{Benchmark::kInteger, 1, {}}, two{Benchmark::kReal, 1, {}};
  for (Benchmark b : {Benchmark::kInteger, Benchmark::kReal}) {
    older.series.push_back(series(b, 1, {1e-5}));
    newer.series.push_back(series(b, 1, {1e-5}));
  }
  one.log_ratios = cases[0].rounds[0];
  two.log_ratios = cases[0].rounds[1];
  const Comparison c = compare_pairs(older, newer, {one, two}, "duet");
  ASSERT_TRUE(c.geomean);
  EXPECT_TRUE(c.geomean_by_rounds);
  EXPECT_NEAR(std::log(c.geomean->ratio), 0.2, 1e-12);
  EXPECT_NE(comparison_text(c, "old", "new").find("taken per round"), std::string::npos);
}

}  // namespace
}  // namespace zembench::report
