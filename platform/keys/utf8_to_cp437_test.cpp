/*
 * Checks the decoder from outside, through its output and pending(). The table's cases each run
 * through a fresh decoder that finish() ends, so they compare only the whole output. A separate
 * test looks between the two bytes of one letter, where the output must still be empty.
 */
#include "platform/keys/utf8_to_cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zembench {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;  // fed a byte at a time, then finish()
  std::optional<char> stand_in;
  std::string decoded;  // what the decoder gave
};

// In E0h 80h 80h the second byte does not fit after E0h, so E0h is released and each 80h then
// passes alone. A letter written straight after a hex escape, as in "\xc3i", must not be a hex
// digit, or the escape would take it in.
const DecodeCase kCases[] = {
    {"ASCII passes", "Ai\r\n", std::nullopt, "Ai\r\n"},
    {"a two-byte letter", "\xc3\xb6", std::nullopt, "\x94"},
    {"a three-byte glyph", "\xe2\x96\x91", std::nullopt, "\xb0"},
    {"a four-byte code point without a glyph gives nothing", "\xf0\x9f\x98\x80", std::nullopt, ""},
    {"a code point without a glyph gives the stand-in", "\xe2\x82\xac", '?', "?"},
    {"a glyph on a control position gives nothing", "\xe2\x97\x98", std::nullopt, ""},
    {"a glyph on a control position gives the stand-in", "\xe2\x99\xaa", '?', "?"},
    {"a byte that cannot start UTF-8 passes", "\x94\xc0", std::nullopt, "\x94\xc0"},
    {"a broken sequence passes its bytes, then the next", "\xc3i", std::nullopt, "\xc3i"},
    {"an overlong form passes as its bytes", "\xe0\x80\x80", std::nullopt, "\xe0\x80\x80"},
    {"a surrogate passes as its bytes", "\xed\xa0\x80", std::nullopt, "\xed\xa0\x80"},
    {"beyond U+10FFFF passes as its bytes", "\xf4\x90\x80\x80", std::nullopt, "\xf4\x90\x80\x80"},
    {"an unfinished sequence is passed at the end", "i\xe2\x96", std::nullopt, "i\xe2\x96"},
};

class Utf8ToCp437Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToCp437Decoding, GivesTheCodePage437Bytes) {
  const DecodeCase& c = GetParam();
  Utf8ToCp437 decoder = c.stand_in ? Utf8ToCp437(*c.stand_in) : Utf8ToCp437();
  std::string out;
  for (char b : c.bytes) decoder.feed(static_cast<std::uint8_t>(b), out);
  decoder.finish(out);
  EXPECT_EQ(out, c.decoded) << c.name;
  // However the input ended, finish() must leave nothing held.
  EXPECT_FALSE(decoder.pending()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToCp437Decoding, testing::ValuesIn(kCases));

TEST(Utf8ToCp437, HoldsAnUnfinishedSequenceUntilItEnds) {
  Utf8ToCp437 decoder;
  std::string out;
  decoder.feed(0xC3, out);
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(out, "");
  // A4h completes code point E4h, "ä", which is 84h in code page 437.
  decoder.feed(0xA4, out);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(out, "\x84");
}

}  // namespace
}  // namespace zembench
