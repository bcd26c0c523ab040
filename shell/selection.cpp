#include "shell/selection.h"

namespace zembench::basic {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kLastPrintable = 126;
// An extended key (arrows, function keys) arrives with character code 0, or
// E0h from the keys of the enhanced keyboard's separate cursor block.
constexpr std::uint8_t kExtendedKey = 0x00;
constexpr std::uint8_t kEnhancedExtendedKey = 0xE0;

}  // namespace

KeyAction classify_key(const Key& key) {
  if (key.end_of_input) return KeyAction::kEndOfInput;
  if (key.ascii == kExtendedKey || key.ascii == kEnhancedExtendedKey) {
    return key.scan == scan::kLeft ? KeyAction::kEraseLast : KeyAction::kIgnore;
  }
  if (key.ascii >= kFirstPrintable && key.ascii <= kLastPrintable) return KeyAction::kAppend;
  switch (key.ascii) {
    case kBackspace: return KeyAction::kEraseLast;
    case kEscape: return KeyAction::kEraseLine;
    case kEnter: return KeyAction::kEnter;
    default: return KeyAction::kIgnore;
  }
}

std::string_view selection_item(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  if (line.front() == '"') {
    line.remove_prefix(1);
    return line.substr(0, line.find('"'));
  }
  return line.substr(0, line.find(','));
}

// Edition 1 compares the whole item with each menu letter in upper and
// in lower case; the letters are the menu's own.
std::optional<MenuChoice> choice_for_selection(std::string_view selection) {
  if (selection.size() != 1) return std::nullopt;
  const char typed = selection.front();
  for (const MenuEntry& entry : kMenuEntries) {
    const char lower = static_cast<char>(entry.letter - 'A' + 'a');
    if (typed == entry.letter || typed == lower) return entry.choice;
  }
  return std::nullopt;
}

}  // namespace zembench::basic

namespace zembench::crt {

char upper_case(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

std::optional<MenuChoice> choice_for_character(char c) {
  for (const MenuEntry& entry : kMenuEntries) {
    if (entry.letter == c) return entry.choice;
  }
  return std::nullopt;
}

}  // namespace zembench::crt
