#pragma once
// Console text between the PC's code page 437 and a Linux terminal's UTF-8.
// Typed letters arrive as UTF-8 and become the code page 437 byte of their
// glyph; bytes for the screen go out as the UTF-8 of their glyph.
#include <string>
#include <string_view>

#include "platform/host/terminal_glyphs.h"
#include "platform/keys/utf8_to_cp437.h"

namespace zembench {

// What a console read from a terminal delivers for the bytes the terminal
// gave: letters in code page 437, and each LF as CR LF, as the PC console
// ends a typed line.  A typed character that code page 437 lacks ("€"), or
// shows on a control position, arrives as "?": a character still, which
// the program takes as one, never a control.  A sequence cut at the end of
// one read continues with the next.
class TerminalInput {
 public:
  std::string convert(std::string_view raw);
  // The end of input: an unfinished sequence as its bytes.
  std::string finish();

 private:
  Utf8ToCp437 decoder_{'?'};
};

// Bytes written to the console as a terminal shows them: each code page 437
// byte as the UTF-8 of its glyph, or, given the glyphs of a locale without
// UTF-8, as the locale shows it (one column each); the controls that the PC
// console acts on (bell, backspace, tab, line feed, carriage return) pass
// as they are.
std::string console_bytes_for_terminal(std::string_view bytes,
                                       const TerminalGlyphs* glyphs = nullptr);

}  // namespace zembench
