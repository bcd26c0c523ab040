/*
 * Checks the comparison on two exports kept as test data: the joined rows with their ratios, the
 * printed table and the processor warning. The expected numbers follow from the medians and
 * deviations in those files, so the files and the tests have to change together.
 */
#include "report/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "report/exports.h"

namespace zembench::report {
namespace {

// A parse error is recorded as a failure with the file's name, and an empty report is returned so
// that the test can go on to its own checks.
Report load(const char* name) {
  std::ifstream in(std::string(ZEMBENCH_REPORT_TESTDATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<Report> r = report_from_json(text.str(), error);
  EXPECT_TRUE(r) << name << ": " << error;
  return r.value_or(Report{});
}

TEST(Compare, RatiosOfTwoFixedExports) {
  const Report older = load("gcc.json");
  const Report newer = load("clang.json");
  const std::vector<ComparedSeries> rows = compare_reports(older, newer);
  // Two series are in both exports and one is in each alone. The check is fatal because the rows
  // are indexed below.
  ASSERT_EQ(rows.size(), 4u);

  EXPECT_EQ(rows[0].benchmark, Benchmark::kInteger);
  EXPECT_EQ(rows[0].edition, 1);
  ASSERT_TRUE(rows[0].ratio);
  // Medians 1.0e-5 / 1.1e-5, both with a median absolute deviation of 1e-6.
  const double r = 1.0 / 1.1;
  const double spread = kMadScale * 1e-6;
  EXPECT_NEAR(rows[0].ratio->value, r, 1e-12);
  // The relative spreads add as squares: about 0.135 and 0.148 give 0.200, and times 0.909 that is
  // the 0.182 the text test looks for.
  EXPECT_NEAR(rows[0].ratio->uncertainty,
              r * std::sqrt(std::pow(spread / 1.1e-5, 2) + std::pow(spread / 1.0e-5, 2)), 1e-9);

  EXPECT_EQ(rows[1].edition, 2);
  ASSERT_TRUE(rows[1].ratio);
  EXPECT_NEAR(rows[1].ratio->value, 1.5, 1e-12);
  EXPECT_NEAR(rows[1].ratio->uncertainty, 0, 1e-12);

  // Rows found only in the old export come before those only in the new one, since the older
  // report is walked first.
  EXPECT_EQ(rows[2].benchmark, Benchmark::kTextOutput);
  EXPECT_FALSE(rows[2].ratio);
  EXPECT_EQ(rows[2].new_series, nullptr);
  EXPECT_EQ(rows[3].benchmark, Benchmark::kPixelGraphics);
  EXPECT_EQ(rows[3].old_series, nullptr);
}

TEST(Compare, TextNamesBothBuildsAndEveryRow) {
  const std::string text =
      comparison_text(load("gcc.json"), "gcc.json", load("clang.json"), "clang.json");
  EXPECT_NE(text.find("old  gcc.json: GNU 12.2.0 (Release)"), std::string::npos) << text;
  EXPECT_NE(text.find("new  clang.json: Clang 14.0.6 (Release)"), std::string::npos) << text;
  EXPECT_NE(text.find("0.909 ± 0.182"), std::string::npos) << text;
  EXPECT_NE(text.find("1.500 ± 0.000"), std::string::npos) << text;
  EXPECT_NE(text.find("11.000 µs"), std::string::npos) << text;
  EXPECT_NE(text.find("only in old"), std::string::npos) << text;
  EXPECT_NE(text.find("only in new"), std::string::npos) << text;
  // The warning needs two known processor names that differ, which these exports do not have.
  EXPECT_EQ(text.find("different processors"), std::string::npos) << text;
}

TEST(Compare, WarnsWhenTheProcessorsDiffer) {
  Report older = load("gcc.json");
  // Changing one side in memory is enough, as the other export names its own processor.
  older.context.cpu = "Other CPU";
  const std::string text = comparison_text(older, "a", load("clang.json"), "b");
  EXPECT_NE(text.find("different processors"), std::string::npos) << text;
}

}  // namespace
}  // namespace zembench::report
