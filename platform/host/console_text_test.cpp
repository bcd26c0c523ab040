/*
 * Table-driven checks of both directions of the console text conversion, then a round trip that
 * joins them. Input cases run through a TerminalInput read by read and compare the joined result,
 * so they also cover state kept between reads. Output cases convert the same bytes twice, for a
 * UTF-8 terminal and for one that shows ASCII only.
 */
#include "platform/host/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembench {
namespace {

struct InputCase {
  const char* name;
  // Each string is one convert() call, so a sequence can be cut at a chosen byte.
  std::vector<std::string> reads;
  std::string delivered;  // all reads and the end together
};

// Two outcomes are told apart here: a well-formed character without a usable glyph becomes a
// single "?" (E2 82 AC gives one, not three), while malformed bytes stay as they are. A literal is
// split where a letter after a hex escape would be read as one more digit, as the "a" after \x80
// would.
const InputCase kInputCases[] = {
    {"a typed line ends in CR LF", {"ir\n"}, "ir\r\n"},
    {"an empty line", {"\n"}, "\r\n"},
    {"o with diaeresis is 94h", {"\xc3\xb6\n"}, "\x94\r\n"},
    {"a sequence cut between two reads", {"\xc3", "\xb6\n"}, "\x94\r\n"},
    {"a byte that is not UTF-8 stays", {"\x94\n"}, "\x94\r\n"},
    {"a broken sequence before the line end keeps its byte", {"\xc3\n"}, "\xc3\r\n"},
    {"an unfinished sequence at the end", {"\xe2\x96"}, "\xe2\x96"},
    {"a letter without a glyph is a question mark",
     {"\xe2\x82\xac"
      "x\n"},
     "?x\r\n"},
    {"the euro sign alone on its line", {"\xe2\x82\xac\n"}, "?\r\n"},
    {"an overlong form is not a letter", {"\xc0\xaf"}, "\xc0\xaf"},
    {"a three-byte overlong form is not a letter", {"\xe0\x80\xaf"}, "\xe0\x80\xaf"},
    {"a surrogate is not a letter", {"\xed\xa0\x80"}, "\xed\xa0\x80"},
    {"beyond the last code point", {"\xf4\x90\x80\x80"}, "\xf4\x90\x80\x80"},
    {"a four-byte letter without a glyph",
     {"\xf0\x9f\x98\x80"
      "a"},
     "?a"},
    {"CR from the terminal stays", {"a\r"}, "a\r"},
    {"glyphs on control positions are no controls",
     {"i\u25D8\u25D9\u266A\u2190\u2302\n"},
     "i?????\r\n"},
};

TEST(TerminalInput, TypedTextArrivesAsThePcConsoleDeliversIt) {
  for (const InputCase& c : kInputCases) {
    // A new decoder for each case, so that no unfinished sequence leaks into the next.
    TerminalInput input;
    std::string delivered;
    for (const std::string& read : c.reads) delivered += input.convert(read);
    // Without this the case that ends in E2 96 would lose its two bytes.
    delivered += input.finish();
    EXPECT_EQ(delivered, c.delivered) << c.name;
  }
}

struct OutputCase {
  const char* name;
  std::string bytes;
  std::string shown;
  std::string shown_in_ascii;  // by a terminal whose locale shows ASCII only
};

// The NUL case gives its length, since a plain literal would end at the NUL and be empty.
const OutputCase kOutputCases[] = {
    {"ASCII text", "Finish 20000", "Finish 20000", "Finish 20000"},
    {"the menu's o with diaeresis", " (A)ufh\x94ren\r\n", " (A)ufh\xc3\xb6ren\r\n",
     " (A)ufhoren\r\n"},
    {"line ends pass as they are", "\r\n\n\r", "\r\n\n\r", "\r\n\n\r"},
    {"the console's controls pass", "\a\b\t", "\a\b\t", "\a\b\t"},
    {"other control bytes show their glyph", "\x01\x1a", "\xe2\x98\xba\xe2\x86\x92", "??"},
    {"a NUL shows as a blank", std::string("\0", 1), " ", " "},
    {"7Fh is the house", "\x7f", "\xe2\x8c\x82", "?"},
    {"box drawing", "\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", "???"},
};

TEST(ConsoleOutput, BytesShowAsTheirGlyphsOnATerminal) {
  // Stands for a locale without UTF-8: 94h falls back to a plain "o" there, box drawing to "?".
  const TerminalGlyphs ascii_only([](char32_t code_point) { return code_point < 0x80; });
  for (const OutputCase& c : kOutputCases) {
    EXPECT_EQ(console_bytes_for_terminal(c.bytes), c.shown) << c.name;
    EXPECT_EQ(console_bytes_for_terminal(c.bytes, &ascii_only), c.shown_in_ascii) << c.name;
  }
}

// The lower half is left out because glyphs on control positions come back as "?", 7Fh among them.
TEST(ConsoleOutput, EveryByteOfTheUpperHalfSurvivesTheRoundTrip) {
  // What goes to the terminal as a glyph comes back as the same byte when
  // it is typed (pasted) there.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    TerminalInput input;
    // For example, 94h goes out as C3 B6 and comes back as 94h.
    EXPECT_EQ(input.convert(console_bytes_for_terminal(byte)) + input.finish(), byte) << b;
  }
}

}  // namespace
}  // namespace zembench
