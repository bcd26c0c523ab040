#pragma once
// Terminal types without a terminfo entry on this machine.  A terminal
// emulator often names a type of its own (xterm-kitty, alacritty, foot)
// that only newer terminfo collections know; such terminals understand the
// common xterm, screen or VT100 controls, so a standard entry that is
// installed does the work.
#include <string>
#include <string_view>
#include <vector>

namespace zembench {

// The standard types to try, in order, for a type that has no entry: the
// entries of its family first (xterm-256color and xterm for xterm-*, the
// screen and tmux entries for those multiplexers), then xterm-256color and
// vt100 for any type.
std::vector<std::string> compatible_terminal_types(std::string_view type);

// The type as a message may show it: control characters and bytes above
// 7Eh written as \xHH, so that a crafted TERM cannot drive the terminal
// that reads the message.
std::string printable_terminal_type(std::string_view type);

// A terminfo string without its delays ("$<2>", "$<50/>", "$<5*>"), for
// writing it directly: terminals that emulate these types need no padding,
// and written as it is a delay shows as text.
std::string without_delays(std::string_view sequence);

// Whether what a full-screen program drew stays on the terminal after it
// ends: the type has no alternate screen to leave (no exit_ca_mode, as
// vt100), or the program runs inside GNU screen (`sty`, its STY variable,
// set), which ignores the alternate screen unless its user turns it on.
bool drawing_stays_after_exit(bool has_exit_ca_mode, const char* sty);

// Whether the terminfo collection has an entry for the type.
bool terminal_type_known(const std::string& type);

// Whether a terminal of the type can place its cursor: its entry has
// cursor addressing.  A type without an entry here (TERM unset or unknown)
// is taken to be one of the common terminals, which all can.
bool terminal_type_places_cursor(const std::string& type);

}  // namespace zembench
