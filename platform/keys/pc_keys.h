#pragma once
// The keys of the PC keyboard as int 16h reports them, for the keyboard
// readers of the host and the test double's typed keys: the scan code that
// goes with a character typed on the keyboard's US layout, and the few keys
// the readers name.
#include <cstdint>

#include "platform/bios.h"

namespace zembench {

// The scan code of the key that types this character (with Shift or Ctrl
// where needed), or 0 for a character no key types, as for a character
// entered as its code on the numeric pad.
std::uint8_t scan_code_for_character(std::uint8_t ascii);

// A character key: the character and its key's scan code.
constexpr Key character_key(std::uint8_t ascii, std::uint8_t scan_code) {
  return Key{ascii, scan_code};
}
Key character_key(std::uint8_t ascii);

inline constexpr Key kEnterKey{13, scan::kEnter};
inline constexpr Key kBackspaceKey{8, scan::kBackspace};
inline constexpr Key kEscKey{27, scan::kEsc};
inline constexpr Key kEndOfInputKey{0, 0, true};
// An extended key: character code 0, the key's scan code.
constexpr Key extended_key(std::uint8_t scan_code) { return Key{0, scan_code}; }

}  // namespace zembench
