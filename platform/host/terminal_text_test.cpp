// The pure decisions about what a terminal shows: which rows fit, how long
// a picture stays, which glyphs a locale can show, which terminal types to
// try, and how a typed row is brought up to date.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/host/curses_presenter.h"
#include "platform/host/terminal_glyphs.h"
#include "platform/host/terminal_types.h"
#include "platform/host/typed_row.h"

namespace zembench {
namespace {

// An empty message stands for a terminal that is large enough.
struct SizeCase {
  int columns, lines;
  std::string message;
};

// Each failing case misses one limit by one: 23 lines or 79 columns. The width 80 is passed in,
// while the 24 lines are the function's own limit, one fewer than the 25 rows of the page.
TEST(TooSmallMessage, OnlyBelowTheColumnsOrThePrintWindow) {
  const SizeCase cases[] = {
      {80, 25, ""},
      {80, 24, ""},
      {120, 40, ""},
      {80, 23, "Terminal 80x23 is too small: please enlarge it to 80x24"},
      {79, 30, "Terminal 79x30 is too small: please enlarge it to 80x24"},
  };
  for (const SizeCase& c : cases) {
    EXPECT_EQ(too_small_message(c.columns, c.lines, 80), c.message) << c.columns << "x" << c.lines;
  }
}

// Rows count from 0, so cursor_row 24 is the twenty-fifth row; first is the page row expected at
// the top of the terminal.
struct ViewCase {
  const char* name;
  int shown_rows, cursor_row;
  bool cursor_hidden, last_row_has_text;
  int first;
};

// A visible cursor decides alone: in row 24 with 24 rows shown the view starts at 24 - 24 + 1 = 1,
// and in row 23 with 20 shown at 4. Text in the last row counts only while the cursor is hidden,
// and a hidden cursor's own position does not count. With no rows shown the answer is 0, not a row
// past the cursor.
TEST(FirstShownRow, FollowsTheCursorIntoTheTwentyFifthRow) {
  const ViewCase cases[] = {
      {"all 25 rows fit", 25, 24, false, true, 0},
      {"the prompt in the print window", 24, 23, false, false, 0},
      {"the cursor in row 24", 24, 24, false, false, 1},
      {"the cursor at the top, row 24 written", 24, 0, false, true, 0},
      {"no cursor, row 24 written", 24, 3, true, true, 1},
      {"no cursor, row 24 blank", 24, 24, true, false, 0},
      {"a terminal too small, cursor low", 20, 23, false, false, 4},
      {"no rows at all", 0, 10, false, false, 0},
  };
  for (const ViewCase& c : cases) {
    EXPECT_EQ(first_shown_row(c.shown_rows, c.cursor_row, c.cursor_hidden, c.last_row_has_text),
              c.first)
        << c.name;
  }
}

// 10000 is the largest value accepted, so 10001 gives the default hold, as do unset, empty,
// negative, fractional and non-numeric values. "0" is valid and means no hold at all.
TEST(PictureHold, FromTheEnvironmentInMilliseconds) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {nullptr, kPictureHold_ns}, {"", kPictureHold_ns},     {"0", 0},
      {"250", 250'000'000},       {"10000", 10'000'000'000}, {"10001", kPictureHold_ns},
      {"-5", kPictureHold_ns},    {"1.5", kPictureHold_ns},  {"x", kPictureHold_ns},
  };
  for (const auto& [value, hold_ns] : cases) {
    EXPECT_EQ(picture_hold_ns(value), hold_ns) << (value != nullptr ? value : "(unset)");
  }
}

// U+00F7 lies among the Latin-1 letters but is a sign, so it gives "?"; U+0192 lies outside them
// and still has a letter.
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

// The glyph expected for one byte from each of the two tables built below.
struct GlyphCase {
  std::uint8_t byte;
  wchar_t ascii_only, latin1;
};

// The predicates replace the locale, so the result does not depend on the machine's settings. The
// box corner 0xC9 is beyond both limits and has no letter, so both tables give "?".
TEST(TerminalGlyphs, WhatALocaleCannotShowBecomesOneCharacter) {
  const TerminalGlyphs ascii([](char32_t c) { return c < 0x80; });
  const TerminalGlyphs latin1([](char32_t c) { return c < 0x100; });
  const GlyphCase cases[] = {
      {'A', L'A', L'A'},  {0x00, L' ', L' '}, {0x94, L'o', L'\u00f6'}, {0x81, L'u', L'\u00fc'},
      {0xC9, L'?', L'?'}, {0x01, L'?', L'?'}, {0x84, L'a', L'\u00e4'}, {0x9F, L'f', L'f'},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(ascii.glyph(c.byte), c.ascii_only) << int{c.byte};
    EXPECT_EQ(latin1.glyph(c.byte), c.latin1) << int{c.byte};
  }
  std::string text;
  // The cast keeps 0x94 from arriving as a negative number where char is signed.
  for (char b : std::string("h\x94r")) ascii.append(text, static_cast<std::uint8_t>(b));
  EXPECT_EQ(text, "hor");
}

// Case, hyphen and underscore are ignored, but the rest must match whole: "UTF-16" is refused, and
// so is the empty name.
TEST(CodesetIsUtf8, WhateverTheSpelling) {
  const std::pair<const char*, bool> cases[] = {
      {"UTF-8", true},           {"utf8", true},        {"UTF8", true},    {"utf_8", true},
      {"ANSI_X3.4-1968", false}, {"ISO-8859-1", false}, {"UTF-16", false}, {"", false},
  };
  for (const auto& [codeset, utf8] : cases) EXPECT_EQ(codeset_is_utf8(codeset), utf8) << codeset;
}

// The vectors are compared element by element, so the order of the attempts is part of what is
// expected.
struct TypeCase {
  const char* type;
  std::vector<std::string> tried;
};

// The asked type is left out of its own list: "xterm-256color" leaves only "xterm" and "vt100".
// The family is recognised by its prefix, so "tmux-direct" and "screen.xterm-new" find theirs; an
// unknown or empty type gets the common ones alone.
TEST(CompatibleTerminalTypes, TheFamilyFirstThenTheCommonOnes) {
  const TypeCase cases[] = {
      {"xterm-kitty", {"xterm-256color", "xterm", "vt100"}},
      {"xterm-256color", {"xterm", "vt100"}},
      {"tmux-direct",
       {"tmux-256color", "screen-256color", "screen", "xterm-256color", "xterm", "vt100"}},
      {"screen.xterm-new", {"screen-256color", "screen", "xterm-256color", "xterm", "vt100"}},
      {"alacritty", {"xterm-256color", "xterm", "vt100"}},
      {"", {"xterm-256color", "xterm", "vt100"}},
  };
  for (const TypeCase& c : cases) EXPECT_EQ(compatible_terminal_types(c.type), c.tried) << c.type;
}

// The length 3 is given because a plain literal would end at its zero byte. The two bytes of a
// UTF-8 letter are escaped one by one.
TEST(PrintableTerminalType, ControlCharactersAndHighBytesAreEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"xterm-kitty", "xterm-kitty"},
      {"x\x1b[2Jy", "x\\x1B[2Jy"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\xc3\xb6", "\\x7F\\xC3\\xB6"},
  };
  for (const auto& [type, shown] : cases) EXPECT_EQ(printable_terminal_type(type), shown) << shown;
}

// A delay is removed only when it is closed and holds nothing but digits, ".", "*" and "/". An
// unclosed, empty or lettered one is ordinary text and must survive unchanged.
TEST(WithoutDelays, TheDelaysGoAndEverythingElseStays) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"a$<5*/>b$<1.5>c", "abc"},
      {"$<", "$<"},
      {"$<x>", "$<x>"},
      {"$<>", "$<>"},
      {"$<12", "$<12"},
      {"\x1b[?1049l", "\x1b[?1049l"},
  };
  for (const auto& [sequence, written] : cases) EXPECT_EQ(without_delays(sequence), written);
}

// An empty sty counts as unset. Either reason is enough by itself, so the last case, which has
// both, stays as well.
TEST(DrawingStaysAfterExit, WithoutAnAlternateScreenOrInsideGnuScreen) {
  struct Case {
    bool has_exit_ca_mode;
    const char* sty;
    bool stays;
  };
  const Case cases[] = {
      {true, nullptr, false},           {true, "", false},
      {false, nullptr, true},           {true, "1234.pts-0.host", true},
      {false, "1234.pts-0.host", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawing_stays_after_exit(c.has_exit_ca_mode, c.sty), c.stays)
        << c.has_exit_ca_mode << " " << (c.sty != nullptr ? c.sty : "(unset)");
  }
}

// Needs the entries for vt100 and dumb to be installed where the test runs.
TEST(TerminalTypeKnown, AnsweredFromTheTerminfoCollection) {
  EXPECT_TRUE(terminal_type_known("vt100"));
  EXPECT_TRUE(terminal_type_known("dumb"));
  EXPECT_FALSE(terminal_type_known("zembench-no-such-terminal"));
}

// A type without an entry is given the benefit of the doubt, so the unknown and the empty name
// expect true. The xterm-256color case therefore passes even where that entry is not installed.
TEST(TerminalTypePlacesCursor, OnlyAKnownTypeWithoutCursorAddressingCannot) {
  const std::pair<const char*, bool> cases[] = {
      {"vt100", true}, {"xterm-256color", true},
      {"dumb", false}, {"zembench-no-such-terminal", true},
      {"", true},
  };
  for (const auto& [type, places] : cases) {
    EXPECT_EQ(terminal_type_places_cursor(type), places) << "'" << type << "'";
  }
}

// shown and now hold code page 437 bytes; update holds the bytes to send to the terminal.
struct UpdateCase {
  const char* name;
  std::string shown, now, update;
};

// What both rows share at the start is left alone, and the rest is stepped over and rewritten.
// Wiping "ab" takes two steps back, two blanks over the old letters and two steps back again, so
// the cursor ends where the text ends. A replaced letter needs no blank, since the new one covers
// it. The glyph 0x94 is one byte in the row but two in UTF-8.
TEST(TypedRowUpdate, AppendsStepsBackAndBlanksOut) {
  const UpdateCase cases[] = {
      {"the prompt", "", "Wahl: ", "Wahl: "},
      {"a typed letter", "Wahl: ", "Wahl: i", "i"},
      {"nothing new", "Wahl: i", "Wahl: i", ""},
      {"a letter taken back", "Wahl: ix", "Wahl: i", "\b \b"},
      {"a letter replaced", "Wahl: x", "Wahl: i", "\bi"},
      {"the row wiped", "ab", "", "\b\b  \b\b"},
      {"a glyph", "", "\x94", "\xc3\xb6"},
  };
  for (const UpdateCase& c : cases) {
    EXPECT_EQ(typed_row_update(c.shown, c.now), c.update) << c.name;
  }
}

}  // namespace
}  // namespace zembench
