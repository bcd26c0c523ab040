/*
 * Checks how a command line becomes an Options value or an error message. The tests hand argument
 * lists to parse_options through one small helper, then compare single fields of the answer, or
 * look for a part of the message when the answer must be empty. The accepted lines cover the
 * defaults, both ways of giving a value, abbreviations and the limits of the percentages; a table
 * of refused lines covers wrong values and options that clash. The tests share no state and can
 * run in any order.
 */
#include "report/options.h"

#include <gtest/gtest.h>

namespace zembench::report {
namespace {

// The arguments go in without the program name, as parse_options wants them.
std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
  return parse_options(args, error);
}

// The absent run count must stay empty rather than become some number: being empty is what marks
// it as still to be chosen.
TEST(Options, DefaultsRunEverythingFromTheTimeBudget) {
  std::string error;
  std::optional<Options> o = parse({}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->runs);
  EXPECT_EQ(o->warmup, 1);
  EXPECT_EQ(o->benchmarks.size(), 6u);
  EXPECT_TRUE(o->edition1 && o->edition2);
  EXPECT_FALSE(o->interleave);
  // No file is given, so the size 0 differs from 2 and the history is empty, which together mean
  // that benchmarks run.
  EXPECT_TRUE(o->runs_benchmarks());
}

// One line mixes values given as the next argument with values after '=', so a parser that lost
// its place after either form would misread what follows.
TEST(Options, ValuesAreTaken) {
  std::string error;
  std::optional<Options> o =
      parse({"--runs", "7", "--warmup=0", "--kernels", "xgI", "--edition", "2", "--dir", "/tmp/d",
             "--export-json", "a.json", "--export-csv=a.csv", "--export-markdown", "a.md", "--svg",
             "a.svg"},
            error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->runs, 7);
  EXPECT_EQ(o->warmup, 0);
  // The list keeps the order of the letters, not that of the defaults: "xgI" gives text output,
  // pixel graphics, integer.
  EXPECT_EQ(o->benchmarks,
            (std::vector<Benchmark>{Benchmark::kTextOutput, Benchmark::kPixelGraphics,
                                    Benchmark::kInteger}));
  // Both editions start as true, so choosing edition 2 has to clear the first.
  EXPECT_FALSE(o->edition1);
  EXPECT_TRUE(o->edition2);
  EXPECT_EQ(o->dir, "/tmp/d");
  EXPECT_EQ(o->json_file, "a.json");
  EXPECT_EQ(o->csv_file, "a.csv");
  EXPECT_EQ(o->markdown_file, "a.md");
  EXPECT_EQ(o->svg_file, "a.svg");
  EXPECT_FALSE(o->interleave);
  // This needs a command line of its own: next to '--edition 2' the option is refused, as one
  // edition leaves nothing to interleave.
  std::optional<Options> both = parse({"--interleave"}, error);
  ASSERT_TRUE(both) << error;
  EXPECT_TRUE(both->interleave);
}

TEST(Options, ThresholdAndGateTakePercentages) {
  struct Case {
    std::vector<std::string> args;
    std::optional<double> threshold, gate;
  };
  // The ends of the ranges, 0, 100 and 1000, must be accepted; 101 and 1001 are among the refused
  // lines further down. Each line also names '--against' or '--compare', without which both
  // options are errors.
  const Case cases[] = {
      {{"--compare", "a", "b"}, std::nullopt, std::nullopt},
      {{"--compare", "a", "b", "--threshold", "0"}, 0.0, std::nullopt},
      {{"--compare", "a", "--threshold=2.5", "--fail-if-slower", "0"}, 2.5, 0.0},
      {{"--against", "x", "--fail-if-slower", "1000", "--threshold", "100"}, 100.0, 1000.0},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<Options> o = parse(c.args, error);
    ASSERT_TRUE(o) << error;
    // Comparing optionals tells an absent option from one given as 0, since an empty optional
    // never equals 0.0.
    EXPECT_EQ(o->threshold_percent, c.threshold);
    EXPECT_EQ(o->fail_if_slower_percent, c.gate);
  }
}

TEST(Options, TimeBudgetTakesSeconds) {
  // A budget of 0 must come back as 0.0 and not as absent. The lines also show that a budget goes
  // together with '--blocks', '--duet' and several '--against', while '--runs' next to it is an
  // error.
  const std::pair<std::vector<std::string>, std::optional<double>> cases[] = {
      {{"--against", "x"}, std::nullopt},
      {{"--against", "x", "--time-budget", "0"}, 0.0},
      {{"--against", "x", "--time-budget=30", "--blocks", "80"}, 30.0},
      {{"--against", "x", "--duet", "--time-budget", "2.5"}, 2.5},
      {{"--against", "x", "--against", "y", "--time-budget", "20"}, 20.0},
      {{"--against", "x", "--against", "y", "--against", "z", "--time-budget=0"}, 0.0},
  };
  for (const auto& [args, budget] : cases) {
    std::string error;
    const std::optional<Options> o = parse(args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->time_budget_seconds, budget);
  }
}

TEST(Options, ShortFormsAbbreviationsAndTheEndOfOptions) {
  std::string error;
  // The short forms before it are valid, '-w0' with its value attached, yet one bad abbreviation
  // empties the whole answer.
  std::optional<Options> o = parse({"-r", "9", "-w0", "--ker=IR", "--exp", "x"}, error);
  EXPECT_FALSE(o);  // --exp is ambiguous
  EXPECT_NE(
      error.find("option '--exp' is ambiguous: --export-json, --export-csv, --export-markdown"),
      std::string::npos)
      << error;
  // A longer abbreviation settles it: '--export-j' fits only '--export-json'. Abbreviated names
  // take their value either way, as '--ag' and '--bl=30' show.
  o = parse({"-r", "9", "-w0", "--ker=IR", "--export-j", "x.json", "--ag", "/bin/true", "--du",
             "--bl=30"},
            error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->runs, 9);
  EXPECT_EQ(o->warmup, 0);
  EXPECT_EQ(o->benchmarks, (std::vector<Benchmark>{Benchmark::kInteger, Benchmark::kReal}));
  EXPECT_EQ(o->json_file, "x.json");
  EXPECT_EQ(o->against, "/bin/true");
  EXPECT_TRUE(o->duet);
  EXPECT_EQ(o->blocks, 30);
  // After "--" a name that looks like an option is the second file.
  o = parse({"--compare", "old.json", "--", "--new.json"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->compare_files, (std::vector<std::string>{"old.json", "--new.json"}));
  EXPECT_TRUE(parse({"-V"}, error)->version);
  // Exports of two saved files are the comparison's.
  o = parse({"--compare", "a", "b", "--svg", "c.svg", "--export-json", "c.json"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->svg_file, "c.svg");
}

// The number of files decides whether anything is measured. With one file there is still a run to
// compare it with, so '--runs' has a meaning; with two there is none.
TEST(Options, CompareTakesOneOrTwoFiles) {
  std::string error;
  std::optional<Options> one = parse({"--compare", "old.json", "--runs", "3"}, error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->compare_files, std::vector<std::string>{"old.json"});
  EXPECT_TRUE(one->runs_benchmarks());
  EXPECT_EQ(one->runs, 3);

  std::optional<Options> two = parse({"--compare", "old.json", "new.json"}, error);
  ASSERT_TRUE(two) << error;
  EXPECT_EQ(two->compare_files, (std::vector<std::string>{"old.json", "new.json"}));
  EXPECT_FALSE(two->runs_benchmarks());
}

TEST(Options, HelpAndVersion) {
  std::string error;
  EXPECT_TRUE(parse({"--help"}, error)->help);
  EXPECT_TRUE(parse({"-h"}, error)->help);
  EXPECT_TRUE(parse({"--version"}, error)->version);
  // Two phrases stand for the whole help text, so the rest of its wording can change without
  // touching this test.
  EXPECT_NE(usage_text().find("--compare OLD.json [NEW.json]"), std::string::npos);
  EXPECT_NE(usage_text().find("What is measured"), std::string::npos);
}

// A command line that must be refused and a piece of its message. The piece is searched for, so it
// can be just the telling end, such as "not '5x'".
struct BadLine {
  std::vector<std::string> args;
  const char* message;
};

TEST(Options, ErrorsSayWhatIsWrong) {
  // Some lines pin finer rules. '-r 1000001' is reported under the long name, but '-r' without a
  // value under the name typed. '1e1' is refused though 10 would be in range, and 99999999999, too
  // large for a 32-bit int, must not wrap into a valid number. 'IRi' shows that case does not tell
  // letters apart. The limits are written out as text, so a change to kMostBlocks or its
  // neighbours must be repeated here.
  const BadLine cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--runs"}, "option '--runs' needs a value"},
      {{"--runs", "0"}, "option '--runs' wants a whole number from 1 to 1000000, not '0'"},
      {{"-r", "1000001"}, "option '--runs' wants a whole number from 1 to 1000000, not '1000001'"},
      {{"-r"}, "option '-r' needs a value"},
      {{"-x"}, "unknown option '-x'"},
      {{"--blocks", "0", "--against", "x"},
       "option '--blocks' wants a whole number from 1 to 10000"},
      {{"--runs", "5x"}, "not '5x'"},
      {{"--runs", "-3"}, "not '-3'"},
      {{"--runs", "99999999999"}, "not '99999999999'"},
      {{"--warmup", "-1"}, "option '--warmup' wants a whole number from 0 to 1000000, not '-1'"},
      {{"--kernels", "IQ"}, "unknown benchmark letter 'Q'"},
      {{"--kernels", "IRi"}, "benchmark letter 'i' is given twice"},
      {{"--kernels="}, "the list of benchmarks is empty"},
      {{"--edition", "3"}, "option '--edition' wants 1, 2 or both, not '3'"},
      {{"--export-json="}, "wants a file name"},
      {{"--interleave=yes"}, "option '--interleave' takes no value"},
      {{"--compare"}, "option '--compare' needs a value"},
      {{"--compare", "a", "--compare", "b"}, "option '--compare' is given twice"},
      {{"--compare", "a", "b", "--runs", "3"},
       "option '--runs' has no use when '--compare' is given two files"},
      {{"--compare", "a", "b", "--kernels", "I"}, "'--kernels' has no use"},
      {{"--compare", "a", "b", "c"}, "unexpected argument 'c'"},
      {{"--interleave", "--edition", "2"}, "'--edition 2' runs only one"},
      {{"--against", "x", "--compare", "a"}, "contradict each other"},
      {{"--against", "x", "--interleave"}, "no use with '--against'"},
      {{"--duet"}, "option '--duet' needs '--against'"},
      {{"--blocks", "5", "--interleave"}, "option '--blocks' has no use with '--interleave'"},
      {{"--against="}, "wants a file name"},
      {{"--threshold", "0.5"}, "option '--threshold' needs '--against' or '--compare'"},
      {{"--fail-if-slower", "2"}, "option '--fail-if-slower' needs '--against' or '--compare'"},
      {{"--compare", "a", "--threshold", "-1"},
       "option '--threshold' wants a percentage from 0 to 100, not '-1'"},
      {{"--compare", "a", "--threshold", "101"}, "not '101'"},
      {{"--compare", "a", "--threshold", "nan"}, "not 'nan'"},
      {{"--compare", "a", "--threshold", "1e1"}, "not '1e1'"},
      {{"--against", "x", "--fail-if-slower", "1001"},
       "option '--fail-if-slower' wants a percentage from 0 to 1000, not '1001'"},
      {{"--against", "x", "--fail-if-slower", "5%"}, "not '5%'"},
      {{"--time-budget", "15"}, "option '--time-budget' needs '--against'"},
      {{"--against", "x", "--time-budget", "15", "--runs", "50"}, "'--runs' fixes the runs"},
      {{"--against", "x", "--time-budget", "3601"},
       "option '--time-budget' wants seconds from 0 to 3600, not '3601'"},
      {{"--against", "x", "--time-budget", "-1"}, "not '-1'"},
  };
  for (const BadLine& c : cases) {
    // A fresh string for each line, so that a message left by an earlier one cannot satisfy the
    // search.
    std::string error;
    EXPECT_FALSE(parse(c.args, error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
}

}  // namespace
}  // namespace zembench::report
