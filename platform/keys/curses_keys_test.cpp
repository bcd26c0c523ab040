/*
 * Runs curses answers and escape sequences through the translation to PC keys and compares the
 * results with tables of expected keys. The first test calls key_for_curses directly. The second
 * looks up a sequence in cursor_key_definitions and passes the code it finds on to key_for_curses,
 * so a sequence and its code are checked as a pair. The third sorts the definitions to find a
 * sequence listed twice.
 */
#include "platform/keys/curses_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/curses/curses_wide.h"
#include "platform/keys/pc_keys.h"

namespace zembench {
namespace {

// function_key says how code is read, as in key_for_curses; std::nullopt in key means that the
// answer must give no key at all.
struct CursesCase {
  const char* name;
  bool function_key;
  std::uint32_t code;
  std::optional<Key> key;
};

// With twelve function keys to a bank, Shift+F1 is KEY_F(13) (1 + 12) and Ctrl+F1 is KEY_F(25) (1
// + 24). The Ctrl+left code is 2000h + 73h = 2073h, from which the scan code 73h must come back. A
// glyph such as 25D8h gives nothing because it sits on a control position of code page 437, 08h,
// and its bare position would read as Backspace.
const CursesCase kCases[] = {
    {"DEL from the Backspace key", false, 0x7F, kBackspaceKey},
    {"BS from the Backspace key", false, 0x08, kBackspaceKey},
    {"the keypad's backspace code", true, static_cast<std::uint32_t>(KEY_BACKSPACE), kBackspaceKey},
    {"CR", false, 0x0D, kEnterKey},
    {"LF is Ctrl+J, not Enter", false, 0x0A, Key{0x0A, 0x24}},
    {"keypad Enter", true, static_cast<std::uint32_t>(KEY_ENTER), kEnterKey},
    {"a lone Esc", false, 0x1B, kEscKey},
    {"left arrow", true, static_cast<std::uint32_t>(KEY_LEFT), extended_key(0x4B)},
    {"right arrow", true, static_cast<std::uint32_t>(KEY_RIGHT), extended_key(0x4D)},
    {"up arrow", true, static_cast<std::uint32_t>(KEY_UP), extended_key(0x48)},
    {"delete", true, static_cast<std::uint32_t>(KEY_DC), extended_key(0x53)},
    {"F1", true, static_cast<std::uint32_t>(KEY_F(1)), extended_key(0x3B)},
    {"F10", true, static_cast<std::uint32_t>(KEY_F(10)), extended_key(0x44)},
    {"F12", true, static_cast<std::uint32_t>(KEY_F(12)), extended_key(0x86)},
    {"Shift+F1", true, static_cast<std::uint32_t>(KEY_F(13)), extended_key(0x54)},
    {"Ctrl+F1", true, static_cast<std::uint32_t>(KEY_F(25)), extended_key(0x5E)},
    {"Ctrl+left from a definition", true, kScanKeyBase + 0x73, extended_key(0x73)},
    {"a lower-case letter", false, 'i', Key{'i', 0x17}},
    {"an upper-case letter", false, 'I', Key{'I', 0x17}},
    {"a digit", false, '1', Key{'1', 0x02}},
    {"Ctrl+C is a character, not a break", false, 0x03, Key{0x03, 0x2E}},
    {"o with diaeresis", false, 0xF6, Key{0x94, 0}},
    {"a box-drawing glyph", false, 0x2500, Key{0xC4, 0}},
    {"a character without a glyph", false, 0x20AC, std::nullopt},
    {"the inverse bullet is no Backspace", false, 0x25D8, std::nullopt},
    {"the inverse circle is no Enter", false, 0x25D9, std::nullopt},
    {"the eighth note is no Enter", false, 0x266A, std::nullopt},
    {"the left arrow glyph is no Esc", false, 0x2190, std::nullopt},
    {"the house is no Backspace", false, 0x2302, std::nullopt},
    {"the smiling face", false, 0x263A, std::nullopt},
    {"a resize", true, static_cast<std::uint32_t>(KEY_RESIZE), std::nullopt},
    {"a mouse event", true, static_cast<std::uint32_t>(KEY_MOUSE), std::nullopt},
};

TEST(CursesKeys, TerminalKeysBecomePcKeys) {
  for (const CursesCase& c : kCases) {
    EXPECT_EQ(key_for_curses(c.function_key, c.code), c.key) << c.name;
  }
}

struct DefinitionCase {
  const char* sequence;
  std::optional<Key> key;
};

// The number after the semicolon is 1 plus the modifiers, Shift 1, Alt 2 and Ctrl 4: 5 is Ctrl, 3
// is Alt, and 7 is 1 + 2 + 4, Alt with Ctrl.
const DefinitionCase kDefinitions[] = {
    {"\x1b[D", extended_key(0x4B)},  // left arrow, normal cursor keys
    {"\x1bOD", extended_key(0x4B)},  // left arrow, application cursor keys
    {"\x1b[A", extended_key(0x48)},    {"\x1bOH", extended_key(0x47)},
    {"\x1b[1;5D", extended_key(0x73)},  // Ctrl+left
    {"\x1b[1;3C", extended_key(0x9D)},  // Alt+right
    {"\x1b[1;2D", extended_key(0x4B)},  // Shift+left is the left arrow
    {"\x1b[1;7F", extended_key(0x75)},  // Ctrl+Alt+End counts as Ctrl+End
};

TEST(CursesKeys, CursorKeySequencesAreDefinedInBothForms) {
  const std::vector<KeyDefinition> definitions = cursor_key_definitions();
  for (const DefinitionCase& c : kDefinitions) {
    const auto found =
        std::find_if(definitions.begin(), definitions.end(),
                     [&](const KeyDefinition& d) { return d.sequence == c.sequence; });
    // A failure here ends the test, because the next check dereferences found. The message starts
    // after the Esc byte, which would not print.
    ASSERT_NE(found, definitions.end()) << c.sequence + 1;
    EXPECT_EQ(key_for_curses(true, static_cast<std::uint32_t>(found->code)), c.key)
        << c.sequence + 1;
  }
}

TEST(CursesKeys, NoSequenceIsDefinedTwice) {
  std::vector<KeyDefinition> definitions = cursor_key_definitions();
  std::sort(definitions.begin(), definitions.end(),
            [](const KeyDefinition& a, const KeyDefinition& b) { return a.sequence < b.sequence; });
  // adjacent_find compares neighbours alone, so it relies on the sort above to bring equal
  // sequences together.
  const auto twice = std::adjacent_find(
      definitions.begin(), definitions.end(),
      [](const KeyDefinition& a, const KeyDefinition& b) { return a.sequence == b.sequence; });
  EXPECT_EQ(twice, definitions.end());
}

}  // namespace
}  // namespace zembench
