#include "platform/keys/curses_keys.h"

#include "platform/curses/curses_wide.h"
#include "platform/emu/cp437.h"
#include "platform/keys/pc_keys.h"

namespace zembench {

namespace {

constexpr std::uint32_t kCarriageReturn = 0x0D;
constexpr std::uint32_t kBackspace = 0x08;
constexpr std::uint32_t kDelete = 0x7F;
constexpr std::uint32_t kEscape = 0x1B;
constexpr std::uint32_t kNul = 0x00;
constexpr std::uint8_t kScanTwo = 0x03;  // Ctrl+2 types the NUL character

struct CodeScan {
  int code;
  std::uint8_t scan;
};

// Curses key codes of the cursor block, the keypad and the function keys.
// Shift+F1 to F10 arrive as F13 to F22, Ctrl+F1 to F10 as F25 to F34.
constexpr CodeScan kExtendedKeys[] = {
    {KEY_LEFT, scan::kLeft},
    {KEY_RIGHT, scan::kRight},
    {KEY_UP, scan::kUp},
    {KEY_DOWN, scan::kDown},
    {KEY_HOME, scan::kHome},
    {KEY_END, scan::kEnd},
    {KEY_PPAGE, scan::kPageUp},
    {KEY_NPAGE, scan::kPageDown},
    {KEY_IC, scan::kInsert},
    {KEY_DC, scan::kDelete},
    {KEY_A1, scan::kHome},
    {KEY_A3, scan::kPageUp},
    {KEY_B2, 0x4C},
    {KEY_C1, scan::kEnd},
    {KEY_C3, scan::kPageDown},
    {KEY_BTAB, 0x0F},
    {KEY_F(11), 0x85},
    {KEY_F(12), 0x86},
};
constexpr int kFunctionKeys = 10;
constexpr int kShiftFunctionOffset = 12;
constexpr int kCtrlFunctionOffset = 24;
constexpr std::uint8_t kShiftF1Scan = 0x54;
constexpr std::uint8_t kCtrlF1Scan = 0x5E;

std::optional<Key> function_key_for(std::uint32_t code) {
  const int c = static_cast<int>(code);
  if (c == KEY_BACKSPACE) return kBackspaceKey;
  if (c == KEY_ENTER) return kEnterKey;
  for (const CodeScan& entry : kExtendedKeys) {
    if (entry.code == c) return extended_key(entry.scan);
  }
  for (int n = 1; n <= kFunctionKeys; ++n) {
    if (c == KEY_F(n)) return extended_key(static_cast<std::uint8_t>(scan::kF1 + n - 1));
    if (c == KEY_F(n + kShiftFunctionOffset)) {
      return extended_key(static_cast<std::uint8_t>(kShiftF1Scan + n - 1));
    }
    if (c == KEY_F(n + kCtrlFunctionOffset)) {
      return extended_key(static_cast<std::uint8_t>(kCtrlF1Scan + n - 1));
    }
  }
  if (c > kScanKeyBase && c <= kScanKeyBase + 0xFF) {
    return extended_key(static_cast<std::uint8_t>(c - kScanKeyBase));
  }
  return std::nullopt;
}

// The cursor keys that the CSI and SS3 forms name by their final letter,
// with their scan codes plain, with Ctrl and with Alt (the enhanced
// keyboard's codes).
struct CursorKey {
  char final_letter;
  int curses_code;
  std::uint8_t plain, ctrl, alt;
};
constexpr CursorKey kCursorKeys[] = {
    {'A', KEY_UP, scan::kUp, 0x8D, 0x98},       {'B', KEY_DOWN, scan::kDown, 0x91, 0xA0},
    {'C', KEY_RIGHT, scan::kRight, 0x74, 0x9D}, {'D', KEY_LEFT, scan::kLeft, 0x73, 0x9B},
    {'H', KEY_HOME, scan::kHome, 0x77, 0x97},   {'F', KEY_END, scan::kEnd, 0x75, 0x9F},
};

// The modifier parameter m of CSI 1;m: 1 + Shift (1) + Alt (2) + Ctrl (4).
constexpr int kFirstModifier = 2;
constexpr int kLastModifier = 8;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;

}  // namespace

std::optional<Key> key_for_curses(bool function_key, std::uint32_t code) {
  if (function_key) return function_key_for(code);
  switch (code) {
    // The terminal's Enter key sends CR (the screen runs without the line
    // feed translation).  LF is Ctrl+J, a control code like the others,
    // which the line editor ignores.
    case kCarriageReturn: return kEnterKey;
    case kBackspace:
    case kDelete: return kBackspaceKey;
    case kEscape: return kEscKey;
    case kNul: return character_key(0, kScanTwo);
    default: break;
  }
  if (code < 0x80) return character_key(static_cast<std::uint8_t>(code));
  if (const std::optional<std::uint8_t> byte =
          cp437_from_typed_unicode(static_cast<char32_t>(code))) {
    return character_key(*byte, 0);
  }
  return std::nullopt;
}

std::vector<KeyDefinition> cursor_key_definitions() {
  std::vector<KeyDefinition> definitions;
  for (const CursorKey& key : kCursorKeys) {
    definitions.push_back({std::string("\x1b[") + key.final_letter, key.curses_code});
    definitions.push_back({std::string("\x1bO") + key.final_letter, key.curses_code});
    for (int m = kFirstModifier; m <= kLastModifier; ++m) {
      const int held = m - 1;
      const std::uint8_t scan_code = (held & kCtrlBit) != 0  ? key.ctrl
                                     : (held & kAltBit) != 0 ? key.alt
                                                             : key.plain;
      definitions.push_back(
          {"\x1b[1;" + std::to_string(m) + key.final_letter, kScanKeyBase + scan_code});
    }
  }
  return definitions;
}

}  // namespace zembench
