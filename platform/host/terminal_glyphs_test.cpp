/*
 * Checks the replacement of glyphs and the codeset names without touching the process's locale:
 * predicates passed to TerminalGlyphs play the part of the character sets.
 */
#include "platform/host/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zembench {
namespace {

TEST(AsciiStandIn, TheLetterWithoutItsAccentElseAQuestionMark) {
  const std::pair<char32_t, char> cases[] = {
      {U'a', 'a'},      {U'\u00f6', 'o'}, {U'\u00d6', 'O'}, {U'\u00c7', 'C'},
      {U'\u00e9', 'e'}, {U'\u00ff', 'y'}, {U'\u00df', 's'}, {U'\u00f7', '?'},
      {U'\u0192', 'f'}, {U'\u2554', '?'}, {U'\u263a', '?'}, {U'\u03c0', '?'},
  };
  for (const auto& [code_point, stand_in] : cases) {
    EXPECT_EQ(ascii_stand_in(code_point), stand_in) << static_cast<unsigned>(code_point);
  }
}

struct GlyphCase {
  std::uint8_t byte;
  wchar_t ascii_only, latin1;
};

TEST(TerminalGlyphs, WhatALocaleCannotShowBecomesOneCharacter) {
  // The two limits model an ASCII-only and a Latin-1 terminal. Byte 0x94 is U+00F6, so it becomes
  // 'o' in the first and stays itself in the second; 0x9F is U+0192, beyond both, and becomes 'f'
  // in each.
  const TerminalGlyphs ascii([](char32_t c) { return c < 0x80; });
  const TerminalGlyphs latin1([](char32_t c) { return c < 0x100; });
  const GlyphCase cases[] = {
      {'A', L'A', L'A'},  {0x00, L' ', L' '}, {0x94, L'o', L'\u00f6'}, {0x81, L'u', L'\u00fc'},
      {0xC9, L'?', L'?'}, {0x01, L'?', L'?'}, {0x84, L'a', L'\u00e4'}, {0x9F, L'f', L'f'},
  };
  for (const GlyphCase& c : cases) {
    // Cast to int, or a failure would print the byte as a character.
    EXPECT_EQ(ascii.glyph(c.byte), c.ascii_only) << int{c.byte};
    EXPECT_EQ(latin1.glyph(c.byte), c.latin1) << int{c.byte};
  }
  std::string text;
  // Where char is signed, '\x94' is negative; the cast restores table index 148.
  for (char b : std::string("h\x94r")) ascii.append(text, static_cast<std::uint8_t>(b));
  EXPECT_EQ(text, "hor");
}

TEST(CodesetIsUtf8, WhateverTheSpelling) {
  const std::pair<const char*, bool> cases[] = {
      {"UTF-8", true},           {"utf8", true},        {"UTF8", true},    {"utf_8", true},
      {"ANSI_X3.4-1968", false}, {"ISO-8859-1", false}, {"UTF-16", false}, {"", false},
  };
  for (const auto& [codeset, utf8] : cases) EXPECT_EQ(codeset_is_utf8(codeset), utf8) << codeset;
}

}  // namespace
}  // namespace zembench
