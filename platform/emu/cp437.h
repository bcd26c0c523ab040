#pragma once
// Code page 437, the character set of the PC's text modes: every byte has a
// glyph of its own, including the control range (0x01 is a smiling face,
// 0x7F a house) and the box-drawing characters of 0xB0 to 0xDF.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembench {

// The Unicode code point of each byte's glyph.  Byte 0x00 has no glyph and
// answers U+0000; a cell holding it shows as a blank.
extern const std::array<char32_t, 256> kCp437;

// Appends a Unicode code point (at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t code_point);
// Appends the glyph of one byte as UTF-8 (byte 0x00 as a blank).
void append_glyph_utf8(std::string& out, std::uint8_t byte);
// Every byte as its glyph, in UTF-8.
std::string cp437_to_utf8(std::string_view bytes);
// The byte whose glyph is this code point.  Code points below 0x80 are the
// bytes themselves (letters, digits, and the control codes a keyboard
// sends); anything else that code page 437 cannot show answers nothing.
std::optional<std::uint8_t> cp437_from_unicode(char32_t code_point);
// The byte a typed character gives on the PC: as cp437_from_unicode, except
// for the glyphs that code page 437 shows on its control positions (01h to
// 1Fh and 7Fh: "◘" 08h, "◙" 0Ah, "♪" 0Dh, "←" 1Bh, "⌂" 7Fh, ...).  A
// keyboard types those codes as the control keys themselves (Backspace,
// Enter, Esc), so a glyph typed there answers nothing, as a character code
// page 437 lacks.
std::optional<std::uint8_t> cp437_from_typed_unicode(char32_t code_point);

}  // namespace zembench
