#pragma once
// The glyphs of code page 437 as the terminal can show them in the
// process's locale.  In a UTF-8 locale that is every glyph; in another
// (LANG=C, a Latin-1 locale) a glyph that the locale's character set lacks,
// or that would not take exactly one column, is replaced by one ASCII
// character, so that every cell of a row keeps its column.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zembench {

// The character shown for a glyph the terminal cannot show: the letter
// without its accent for the Latin letters ("o" for "ö", "C" for "Ç"),
// otherwise "?".
char ascii_stand_in(char32_t code_point);

// Whether the character set that nl_langinfo(CODESET) names is UTF-8.
bool codeset_is_utf8(std::string_view codeset);
// Whether the locale in effect (LC_CTYPE) writes UTF-8.
bool locale_is_utf8();
// Whether the locale's character set holds the code point as one column.
bool locale_can_show(char32_t code_point);
// The code point in the locale's multibyte encoding; "?" where it has none.
std::string locale_bytes(char32_t code_point);

class TerminalGlyphs {
 public:
  // Whether the terminal's character set holds a code point as one column.
  using CanShow = std::function<bool(char32_t)>;

  explicit TerminalGlyphs(const CanShow& can_show);
  // For the locale in effect (LC_CTYPE).
  static TerminalGlyphs for_current_locale();

  // What a cell holding this byte shows (byte 0x00 as a blank).
  wchar_t glyph(std::uint8_t byte) const { return glyphs_[byte]; }
  // Appends that glyph in the locale's multibyte encoding.
  void append(std::string& out, std::uint8_t byte) const;

 private:
  std::array<wchar_t, 256> glyphs_{};
};

}  // namespace zembench
