/*
 * Checks the conversions between code page 437 bytes, Unicode code points and UTF-8 in both
 * directions. The glyph table kCp437 drives the round trips, while tables of literals pin single
 * glyphs and the lengths of UTF-8 sequences. The tests share no state, only a helper that makes a
 * char8_t literal comparable with a std::string.
 */
#include "platform/emu/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace zembench {
namespace {

// A u8 literal is an array of char8_t, which std::string does not accept; its bytes may be read
// through a const char* without breaking the aliasing rules.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    const auto back = cp437_from_unicode(kCp437[static_cast<std::size_t>(b)]);
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    EXPECT_EQ(*back, b) << "byte " << b;
  }
}

struct GlyphCase {
  std::uint8_t byte;
  const char8_t* glyph;
};

constexpr GlyphCase kGlyphs[] = {
    {0x01, u8"☺"}, {0x03, u8"♥"}, {0x0D, u8"♪"}, {0x1A, u8"→"}, {0x41, u8"A"}, {0x7E, u8"~"},
    {0x7F, u8"⌂"}, {0x81, u8"ü"}, {0x84, u8"ä"}, {0x8E, u8"Ä"}, {0x94, u8"ö"}, {0x99, u8"Ö"},
    {0x9A, u8"Ü"}, {0xB0, u8"░"}, {0xB3, u8"│"}, {0xC4, u8"─"}, {0xC9, u8"╔"}, {0xCD, u8"═"},
    {0xDB, u8"█"}, {0xE1, u8"ß"}, {0xE3, u8"π"}, {0xF8, u8"°"}, {0xFB, u8"√"}, {0xFF, u8"\u00A0"},
};

TEST(Cp437, KnownGlyphs) {
  for (const GlyphCase& c : kGlyphs) {
    std::string out;
    append_glyph_utf8(out, c.byte);
    EXPECT_EQ(out, utf8(c.glyph)) << "byte " << int{c.byte};
  }
}

TEST(Cp437, StringsConvertByteByByte) {
  // The literal is split after \xE1 because a hex escape takes every hex digit that follows, and
  // the "e" would become part of it.
  EXPECT_EQ(cp437_to_utf8("Gr\x94\xE1"
                          "e"),
            utf8(u8"Größe"));
  EXPECT_EQ(cp437_to_utf8("(L)\x94schen"), utf8(u8"(L)öschen"));
  EXPECT_EQ(cp437_to_utf8(""), "");
}

// The explicit length 3 keeps the zero byte and the "b"; built from the pointer alone, the view
// would end after "a".
TEST(Cp437, ByteZeroShowsAsBlank) { EXPECT_EQ(cp437_to_utf8(std::string_view("a\0b", 3)), "a b"); }

TEST(Cp437, PlainAsciiAndControlCodesAreThemselves) {
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    const auto byte = cp437_from_unicode(cp);
    ASSERT_TRUE(byte.has_value());
    EXPECT_EQ(*byte, cp);
  }
}

TEST(Cp437, CodePointsWithoutAGlyphAnswerNothing) {
  for (char32_t cp : {U'€', U'ø', U'ł', U'😀', char32_t{0x80}, char32_t{0x10FFFF}}) {
    EXPECT_FALSE(cp437_from_unicode(cp).has_value()) << static_cast<unsigned>(cp);
  }
}

}  // namespace
}  // namespace zembench

namespace zembench {
namespace {

// A typed glyph gives its byte, except where the byte is a control code:
// there the keyboard types the control key, never the glyph.  The control
// codes themselves, typed as such, stay.
TEST(Cp437, TypedGlyphsOnControlPositionsGiveNothing) {
  // Byte 0 is left out, as its table entry is U+0000 and not a glyph.
  for (int b = 1; b < 256; ++b) {
    const char32_t glyph = kCp437[static_cast<std::size_t>(b)];
    const bool control_position = b < 0x20 || b == 0x7F;
    const std::optional<std::uint8_t> typed = cp437_from_typed_unicode(glyph);
    if (control_position) {
      EXPECT_FALSE(typed.has_value()) << "byte " << b;
    } else {
      EXPECT_EQ(typed, static_cast<std::uint8_t>(b)) << "byte " << b;
    }
  }
  for (char32_t code : {U'\b', U'\r', U'\n', U'\x1b', U'\x7f', U'i'}) {
    EXPECT_EQ(cp437_from_typed_unicode(code), static_cast<std::uint8_t>(code));
  }
}

struct Utf8Case {
  char32_t code_point;
  const char8_t* utf8;
};

// The last code point of each length and the first of the next.
constexpr Utf8Case kUtf8Cases[] = {
    {U'\u0041', u8"A"},
    {U'\u007F', u8"\u007F"},
    {U'\u0080', u8"\u0080"},
    {U'\u07FF', u8"\u07FF"},
    {U'\u0800', u8"\u0800"},
    {U'\uFFFD', u8"\uFFFD"},
    {U'\U00010000', u8"\U00010000"},
    {U'\U0010FFFF', u8"\U0010FFFF"},
};

TEST(Utf8, CodePointsOfEveryLengthAreEncoded) {
  for (const Utf8Case& c : kUtf8Cases) {
    // The "x" already in the string shows that the encoder appends and does not overwrite.
    std::string out = "x";
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, "x" + utf8(c.utf8)) << std::hex << static_cast<unsigned>(c.code_point);
  }
}

}  // namespace
}  // namespace zembench
