/*
 * Checks the exact text of numbers, sign position and trailing blank included, against a table, at
 * the limits of the extended format and by reading digits back. Two routes lead to a text:
 * render_number tries a shortcut for small whole numbers and otherwise hands over to
 * render_number_general. The table runs each value through both, and the last two tests compare
 * the routes with each other, so a change to either that alters a covered text fails here. The
 * tests share no state beyond the constant table and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "console/printer.h"

namespace zembench {
namespace {

using basic::render_number;

struct NumberCase {
  long double value;
  const char* text;
  const char* why;
};

// The suffix of a literal is part of its case: 0.1f and 0.1 are rounded to single and double first
// and then widened exactly, so they print differently. For 14/256 the binary exponent is -5, k is
// -2 and p is -17; the digits are 5468750000000000, and since 17 places exceed sixteen the text
// takes E notation with exponent 17 - 16 + 1 = 2.
const NumberCase kNumberCases[] = {
    {0.0L, " 0 ", "zero"},
    {-0.0L, " 0 ", "negative zero"},
    {1.0L, " 1 ", "one"},
    {1000.0L, " 1000 ", "whole number"},
    {20000.0L, " 20000 ", "the integer kernel's sum"},
    {-32768.0L, "-32768 ", "the smallest 16-bit integer"},
    {0.5L, " .5 ", "no zero before the point"},
    {-0.5L, "-.5 ", "sign, then the point"},
    {1.5L, " 1.5 ", "fraction"},
    {2.5L, " 2.5 ", "trailing zeros of the 16-digit form removed"},
    {0.49609375L, " .49609375 ", "nine ticks"},
    {1.5390625L, " 1.5390625 ", "fraction of a second"},
    {0.0546875L, " 5.46875E-002 ", "one tick below 0.1 in E notation"},
    {14.0L / 256, " 5.46875E-002 ", "14/256"},
    {15.0L / 256, " 5.859375E-002 ", "15/256"},
    {0.1f, " .1000000014901161 ", "0.1 as a single shows its exact value"},
    {0.1, " .1 ", "0.1 as a double rounds to .1 at 16 digits"},
    {88991.140625f, " 88991.140625 ", "the real kernel's sum"},
    {-551.2425537109375f, "-551.2425537109375 ", "the trigonometric kernel's sum"},
    {123456789012345.01L, " 123456789012345 ", "point removed when nothing is left after it"},
    {1e16L, " 1E+016 ", "ten to the sixteenth"},
    {12345678901234567890.0L, " 1.234567890123457E+019 ", "large whole number"},
    {4503599627370495.0L, " 4503599627370495 ", "largest whole number with k = 15"},
    {4503599627370496.0L, " 4503599627370496 ", "2^52 goes through scaling, still exact"},
    {1000000000000000.5L, " 1000000000000000 ", "tie rounds to even (down)"},
    {1000000000000001.5L, " 1000000000000002 ", "tie rounds to even (up)"},
    {9999999999999999.5L, " 10000000000000000 ", "rounding up to 10^16 gives 17 digits"},
    {1e17L, " 1E+017 ", "E notation, positive exponent"},
    {1e300, " 1E+300 ", "power of ten beyond the table"},
    {1e-300, " 1E-300 ", "negative power beyond the table"},
    {1.0000000116860974e-07f, " 1.000000011686097E-007 ", "small single"},
    {3.4e38f, " 3.399999952144364E+038 ", "largest range of a single"},
    {0.000123, " 1.23E-004 ", "three-digit exponent with leading zeros"},
    {123.456, " 123.456 ", "double with a short decimal form"},
    {88999.99999999221, " 88999.99999999221 ", "sixteen significant digits"},
    {1e4000L, " 1E+4000 ", "beyond a double: the exponent keeps four digits"},
};

class RenderNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RenderNumber, Text) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(render_number(c.value), c.text) << c.why;
  // Adds a check only for whole numbers of magnitude 1 to 2^52 - 1; for other values render_number
  // has already ended in this same function.
  EXPECT_EQ(basic::render_number_general(c.value), c.text) << c.why;
}

// Instances are numbered by position in the table, so a row inserted in the middle renumbers those
// after it; the why text identifies a failing row.
INSTANTIATE_TEST_SUITE_P(Values, RenderNumber, ::testing::ValuesIn(kNumberCases));

// Just below 1 the scaled value rounds up to 10^16, whose 17 digits then
// lay out as plain "1".
TEST(RenderNumberEdges, JustBelowOneRoundsToOne) {
  // Here k is 0 and the scaled value falls just under 10^15, so it is multiplied by ten and p
  // becomes -16. Sixteen of the 17 digits then follow the point, and trimming removes them all.
  EXPECT_EQ(render_number(std::nextafter(1.0L, 0.0L)), " 1 ");
  EXPECT_EQ(render_number(-std::nextafter(1.0L, 0.0L)), "-1 ");
}

TEST(RenderNumberEdges, ValuesThatNoProgramProduces) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(render_number(inf), " Inf ");
  EXPECT_EQ(render_number(-inf), "-Inf ");
  EXPECT_EQ(render_number(std::numeric_limits<long double>::quiet_NaN()), " NaN ");
  // Needs the two-step scaling: k is -4950, so the factor would be 10^4965, beyond the largest
  // extended value. The expected text belongs to the 80-bit format, whose smallest subnormal is
  // 2^-16445.
  EXPECT_EQ(render_number(std::numeric_limits<long double>::denorm_min()),
            " 3.645199531882475E-4951 ");
  EXPECT_EQ(render_number(std::numeric_limits<long double>::max()), " 1.189731495357232E+4932 ");
}

// The digits of every multiple of 1/256 below 2 (the elapsed times of a few
// clock ticks are of this kind) read back as the value itself.
TEST(RenderNumberEdges, BinaryFractionsReadBackExactly) {
  for (int n = 1; n < 512; ++n) {
    const long double v = n / 256.0L;
    const std::string text = render_number(v);
    ASSERT_EQ(text.front(), ' ');
    ASSERT_EQ(text.back(), ' ');
    // Exact equality is fair because a multiple of 1/256 below 2 has at most nine significant
    // decimal digits, well within sixteen. strtold skips the leading blank, accepts a bare point
    // or an E exponent, and stops at the trailing blank.
    EXPECT_EQ(std::strtold(text.c_str(), nullptr), v) << text;
  }
}

// The shortcut for whole numbers renders what the general rule renders:
// every 16-bit and many 32-bit values, and the edges of its range, where a
// value just outside it or just off a whole number must take the general
// rule's text.
TEST(RenderNumberWholeShortcut, MatchesTheGeneralRuleOverAllSixteenBitValues) {
  for (long n = -70000; n <= 70000; ++n) {
    const auto v = static_cast<long double>(n);
    ASSERT_EQ(render_number(v), basic::render_number_general(v)) << n;
  }
}

TEST(RenderNumberWholeShortcut, MatchesTheGeneralRuleAtTheEdgesOfItsRange) {
  const long double two52 = 0x1p52L;
  const long double edges[] = {1.0L,
                               2147483647.0L,
                               2147483648.0L,
                               4294967295.0L,
                               4294967296.0L,
                               999999999999999.0L,
                               1000000000000000.0L,
                               two52 - 1,
                               two52,
                               two52 + 1,
                               0x1p53L,
                               0x1p63L,
                               std::nextafter(1.0L, 2.0L),
                               std::nextafter(1.0L, 0.0L),
                               std::nextafter(1000.0L, 2000.0L),
                               std::nextafter(1000.0L, 0.0L),
                               std::nextafter(two52, 0.0L),
                               std::nextafter(two52 - 1, 0.0L),
                               0.5L,
                               0.25L};
  for (const long double e : edges) {
    EXPECT_EQ(render_number(e), basic::render_number_general(e)) << static_cast<double>(e);
    EXPECT_EQ(render_number(-e), basic::render_number_general(-e)) << static_cast<double>(-e);
  }
  // The step is 1524155677489, so n up to 2954 stays below 2^52 and compares the two routes;
  // larger n takes the general rule on both sides.
  for (long n = 1; n < 4000; ++n) {
    const long double v = static_cast<long double>(n) * 1234567.0L * 1234567.0L;
    ASSERT_EQ(render_number(v), basic::render_number_general(v)) << n;
  }
}

}  // namespace
}  // namespace zembench
