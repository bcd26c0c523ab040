#pragma once
// What the keys a terminal sends become on the PC keyboard.  Curses decodes
// the terminal's escape sequences with the keypad on; these functions turn
// its answer (a character or a key code) into the key int 16h reports.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios.h"

namespace zembench {

// How long curses waits after an Esc for the rest of an escape sequence
// before it answers the Esc key alone; the terminal's byte decoder waits as
// long.
inline constexpr int kEscDelay_ms = 50;

// Key codes this host defines for sequences that the terminal description
// may lack (the modified arrows): the base plus the PC scan code.
inline constexpr int kScanKeyBase = 0x2000;

// The PC key for what get_wch answered: a character (function_key false)
// or a curses key code (function_key true, get_wch's KEY_CODE_YES).
// Backspace as 7Fh, 08h or the backspace key -> 08h with scan 0Eh; Enter
// (CR or the keypad's Enter) -> 0Dh with scan 1Ch; LF -> Ctrl+J (0Ah with
// scan 24h), no Enter; a lone Esc -> 1Bh; arrows, function keys and the cursor block -> extended
// keys (character 0 and the key's scan code); a letter -> its code page 437 character. Nothing for
// what the PC keyboard cannot type (a character without a glyph in code page 437, a mouse event, a
// terminal resize).
std::optional<Key> key_for_curses(bool function_key, std::uint32_t code);

// An escape sequence and the key code curses should answer for it.
struct KeyDefinition {
  std::string sequence;
  int code;
};
// The cursor keys in both the normal (CSI) and the application (SS3) form,
// and with Ctrl or Alt held (CSI 1;m), for terminals whose description does
// not name them all: without a definition the sequence would arrive as an
// Esc followed by letters.
std::vector<KeyDefinition> cursor_key_definitions();

}  // namespace zembench
