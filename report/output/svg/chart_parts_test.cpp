/*
 * Checks wrapped against a table of texts and the lines expected from them, and checks with
 * text_width that no line is wider than asked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/output/svg/chart_parts.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

struct WrapCase {
  // Printed when a case fails, to tell which one it was.
  const char* what;
  std::string text;
  double width_px;
  std::vector<std::string> lines;
};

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
    // Measures the lines that came back, so this holds apart from the expected list: at 10 px, ten
    // characters take 60 pixels and just fit.
    for (const std::string& line : lines) EXPECT_LE(text_width(line, 10), c.width_px) << c.what;
  }
}

}  // namespace
}  // namespace zembench::report
