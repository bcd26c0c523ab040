/*
 * Pins the exact wording of verdicts, in full and in the short form for table columns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/output/comparison_test_support.h"
#include "report/output/texts.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

// EXPECT_STREQ compares the characters, where EXPECT_EQ would compare pointers. The last two
// checks cover a shortened verdict and one passed on to verdict_name.
TEST(ComparisonExports, VerdictNames) {
  EXPECT_STREQ(verdict_name(Verdict::kFaster), "faster");
  EXPECT_STREQ(verdict_name(Verdict::kSlower), "slower");
  EXPECT_STREQ(verdict_name(Verdict::kNoDifference), "no difference");
  EXPECT_STREQ(verdict_name(Verdict::kFasterWithin), "faster, within threshold");
  EXPECT_STREQ(verdict_name(Verdict::kSlowerWithin), "slower, within threshold");
  EXPECT_STREQ(verdict_word(Verdict::kSlowerWithin), "slower, within");
  EXPECT_STREQ(verdict_word(Verdict::kSlower), "slower");
}

}  // namespace
}  // namespace zembench::report
