/*
 * Tests the UTF-8 helpers with tables of cases, one test for the length of a character, one for
 * columns and one for escaping. The columns test runs display_width and bytes_of_columns on the
 * same text, since both must agree on where a character starts.
 */
#include "report/model/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zembench::report {
namespace {

using namespace std::string_literals;

// The cases cover the lengths 1 to 4 and the separate reasons for 0, so a dropped check in
// utf8_length shows up as one failing row.
TEST(Utf8, LengthOfWellFormedAndBrokenCharacters) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", 1},
      {"\x7f", 1},
      {"\xC2\xB5", 2},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\x80", 0},      // a continuation byte alone
      {"\xC0\xAF", 0},  // overlong
      {"\xE0\x80\xAF", 0},
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xE2\x82", 0},          // cut short
      {"\xFF", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_length(c.text, 0), c.length) << c.text;
}

TEST(Utf8, DisplayWidthCountsCharactersAndAPrefixTakesWholeOnes) {
  struct Case {
    std::string text;
    std::size_t width;
    std::size_t columns;  // asked of bytes_of_columns
    std::size_t bytes;    // what it answers
  };
  // The columns asked for are fewer than, equal to or more than the width; 9 columns of "plain"
  // give its 5 bytes.
  const Case cases[] = {
      {"", 0, 3, 0},
      {"plain", 5, 3, 3},
      {"plain", 5, 9, 5},
      {"2.50 µs", 7, 6, 7},  // "µ" is two bytes, one column
      {"µµµ", 3, 2, 4},
      {"µµµ", 3, 0, 0},
      {"a€b", 3, 2, 4},  // a three-byte character kept whole
      {"\xF0\x9F\x98\x80x"s, 2, 1, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display_width(c.text), c.width) << c.text;
    EXPECT_EQ(bytes_of_columns(c.text, c.columns), c.bytes) << c.text;
  }
}

TEST(Utf8, PrintableEscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string text, shown;
  };
  // The s suffix keeps the NUL inside the text, where a plain literal would end at it. A backslash
  // stays single, so an escape and the same characters typed out look alike.
  const Case cases[] = {
      {"plain µs text", "plain µs text"},
      {"a\0b"s, "a\\x00b"},
      {"\x1b[2J", "\\x1B[2J"},
      {"line\nend\ttab\r", "line\\x0Aend\\x09tab\\x0D"},
      {"del\x7f", "del\\x7F"},
      {"c1 \xC2\x9B", "c1 \\u009B"},
      {"broken \xFF\xC3", "broken \\xFF\\xC3"},
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.shown);
}

}  // namespace
}  // namespace zembench::report
