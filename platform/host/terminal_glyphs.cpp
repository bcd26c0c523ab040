#include "platform/host/terminal_glyphs.h"

#include <langinfo.h>

#include <cctype>
#include <climits>
#include <cwchar>
#include <string_view>

#include "platform/emu/cp437.h"

namespace zembench {

namespace {

// U+00C0 to U+00FF, the accented Latin letters of Latin-1, without their
// accents; the signs among them (multiplication, division, thorn) have none.
constexpr std::string_view kLatin1Letters =
    "AAAAAAACEEEEIIIIDNOOOOO?OUUUUY?s"
    "aaaaaaaceeeeiiiidnooooo?ouuuuy?y";
constexpr char32_t kLatin1LettersFirst = 0xC0;
constexpr char32_t kSmallFWithHook = 0x0192;  // code page 437's florin sign

}  // namespace

char ascii_stand_in(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<char>(code_point);
  if (code_point >= kLatin1LettersFirst &&
      code_point < kLatin1LettersFirst + kLatin1Letters.size()) {
    // U+00F6 gives index 0xF6 - 0xC0 = 54, which holds 'o'.
    return kLatin1Letters[code_point - kLatin1LettersFirst];
  }
  if (code_point == kSmallFWithHook) return 'f';
  return '?';
}

bool codeset_is_utf8(std::string_view codeset) {
  std::string letters;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    // tolower() is undefined for a negative char, hence the cast.
    letters.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return letters == "utf8";
}

bool locale_is_utf8() { return codeset_is_utf8(::nl_langinfo(CODESET)); }

TerminalGlyphs::TerminalGlyphs(const CanShow& can_show) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t code_point = byte == 0 ? U' ' : kCp437[static_cast<std::size_t>(byte)];
    glyphs_[static_cast<std::size_t>(byte)] =
        can_show(code_point) ? static_cast<wchar_t>(code_point)
                             : static_cast<wchar_t>(ascii_stand_in(code_point));
  }
}

bool locale_can_show(char32_t code_point) {
  // ASCII is accepted unasked, control characters included, for which wcwidth() would answer -1.
  if (code_point < 0x80) return true;
  const auto wide = static_cast<wchar_t>(code_point);
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  // Being encodable is not enough: a glyph two columns wide would shift the rest of its row.
  return std::wcrtomb(bytes, wide, &state) != static_cast<std::size_t>(-1) && ::wcwidth(wide) == 1;
}

std::string locale_bytes(char32_t code_point) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  // wcrtomb() adds no terminator here, so its count has to give the string's length.
  const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(code_point), &state);
  return n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, n);
}

TerminalGlyphs TerminalGlyphs::for_current_locale() { return TerminalGlyphs(locale_can_show); }

void TerminalGlyphs::append(std::string& out, std::uint8_t byte) const {
  out += locale_bytes(static_cast<char32_t>(glyphs_[byte]));
}

}  // namespace zembench
