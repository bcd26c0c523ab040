#pragma once
// Console text between the PC's code page 437 and a Linux terminal's UTF-8.
// Typed letters arrive as UTF-8 and become the code page 437 byte of their
// glyph; bytes for the screen go out as the UTF-8 of their glyph.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/terminal_glyphs.h"

namespace zembench {

// Decodes UTF-8 a byte at a time into code page 437 bytes.  A complete
// sequence becomes the byte whose glyph it is, or nothing when code page 437
// has no such glyph or shows it on a control position (a typed "◘" is no
// Backspace); bytes that cannot be UTF-8 (a lone 94h, an overlong or
// broken sequence) pass unchanged, so that text already in code page 437
// still arrives as it was.  ASCII bytes pass unchanged.
class Utf8ToCp437 {
 public:
  Utf8ToCp437() = default;
  // A complete sequence without a usable glyph gives this byte instead of
  // nothing.
  explicit Utf8ToCp437(char stand_in) : stand_in_(stand_in) {}

  void feed(std::uint8_t byte, std::string& out);
  // Passes an unfinished sequence on as its bytes.
  void finish(std::string& out);
  bool pending() const { return have_ > 0; }

 private:
  void pass_pending(std::string& out);

  std::uint8_t bytes_[4] = {};
  int have_ = 0;
  int need_ = 0;
  char32_t code_point_ = 0;
  std::optional<char> stand_in_;
};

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
