/*
 * Checks and measures UTF-8 byte by byte and rewrites text for display. printable walks a text
 * with utf8_length, which tells it how far to step and whether the bytes may be copied, and
 * make_printable applies it to the strings of a context. The two column functions do not validate:
 * they only tell bytes that start a character from continuation bytes.
 */
#include "report/model/utf8.h"

#include <cstdio>

namespace zembench::report {

// Reads text[at] without a check, so at must be less than text.size().
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned code = 0;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return 0;
  return length;
}

std::size_t display_width(std::string_view text) {
  std::size_t columns = 0;
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  return columns;
}

std::size_t bytes_of_columns(std::string_view text, std::size_t columns) {
  std::size_t at = 0;
  for (std::size_t shown = 0; at < text.size(); ++at) {
    const bool starts_character = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    // Stops at the start of the character after the last one wanted, so the continuation bytes
    // before it are counted.
    if (starts_character && shown++ == columns) break;
  }
  return at;
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char escape[8];
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = utf8_length(text, i);
    const auto lead = static_cast<unsigned char>(text[i]);
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", lead);
      out += escape;
      // Steps one byte only, so a good character right after a broken one is still found.
      ++i;
    } else if (length == 1) {
      if (lead < 0x20 || lead == 0x7F) {
        std::snprintf(escape, sizeof escape, "\\x%02X", lead);
        out += escape;
      } else {
        out += static_cast<char>(lead);
      }
      ++i;
    } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // For U+0080 to U+009F the second byte equals the code point: C2 9B is U+009B.
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(text[i + 1]));
      out += escape;
      i += 2;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

void make_printable(Context& c) {
  // Pointers let the loop change the fields in place. A string added to Context needs an entry
  // here.
  for (std::string* text :
       {&c.version, &c.machine, &c.cpu, &c.compiler, &c.flags, &c.build_type, &c.commit, &c.built,
        &c.date, &c.host, &c.measured, &c.machine_state.governor, &c.machine_state.boost,
        &c.machine_state.cpus}) {
    *text = printable(*text);
  }
}

}  // namespace zembench::report
