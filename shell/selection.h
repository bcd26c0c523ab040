#pragma once
// The rules by which the two editions turn what the user typed into a menu
// choice.  They take bytes and answer a choice, so that they can be checked
// without a keyboard or a screen.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bios.h"
#include "shell/menu.h"

namespace zembench::basic {

// The line editor holds at most this many characters.
inline constexpr std::size_t kMaxLineLength = 255;

// What the line editor does with one key.
enum class KeyAction {
  kAppend,      // 32 to 126: append and echo, while the line is not full
  kEraseLast,   // Backspace (8) or the left-arrow key
  kEraseLine,   // Esc (27)
  kEnter,       // 13
  kIgnore,      // every other key, the break keys among them
  kEndOfInput,  // the keyboard will never deliver another key
};
KeyAction classify_key(const Key& key);

// The first item of an input line: leading blanks (and tabs and line feeds)
// skipped; a quoted item runs to the next double quote or the end of the
// line; any other item runs to the first comma or the end of the line,
// blanks before the comma or at the end included.
std::string_view selection_item(std::string_view line);

// Exact, case-sensitive comparison with "I", "i", "R", "r", "T", "t", "X",
// "x", "G", "g", "F", "f", "A", "a" in that order; the first equal text
// decides.  No answer when none is equal.
std::optional<MenuChoice> choice_for_selection(std::string_view selection);

}  // namespace zembench::basic

namespace zembench::crt {

// Only the 26 letters a to z become A to Z; every other byte, those above
// 127 included, stays as it is.
char upper_case(char c);

// The menu entry whose letter is the (already upper-cased) character.
std::optional<MenuChoice> choice_for_character(char c);

}  // namespace zembench::crt
