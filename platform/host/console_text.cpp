/*
 * Converts console text byte by byte in both directions. Typed bytes pass through a decoder that
 * keeps its state between reads, so finish() has to follow the last convert() to release a cut
 * sequence. Screen bytes need no state.
 */
#include "platform/host/console_text.h"

#include "platform/emu/cp437.h"

namespace zembench {

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;

bool is_console_control(std::uint8_t b) {
  return b == 0x07 || b == 0x08 || b == 0x09 || b == kLineFeed || b == kCarriageReturn;
}

}  // namespace

std::string TerminalInput::convert(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + 1);
  for (char c : raw) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == kLineFeed) {
      // What is left of a broken sequence has to come out before the line end: C3 0A gives C3 0D
      // 0A.
      decoder_.finish(out);
      out.push_back(static_cast<char>(kCarriageReturn));
      out.push_back(static_cast<char>(kLineFeed));
    } else {
      decoder_.feed(b, out);
    }
  }
  return out;
}

std::string TerminalInput::finish() {
  std::string out;
  decoder_.finish(out);
  return out;
}

std::string console_bytes_for_terminal(std::string_view bytes, const TerminalGlyphs* glyphs) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    // Tested before the glyphs, or a line feed would show as a picture instead of ending the line.
    if (is_console_control(b)) {
      out.push_back(c);
    } else if (glyphs != nullptr) {
      glyphs->append(out, b);
    } else {
      append_glyph_utf8(out, b);
    }
  }
  return out;
}

}  // namespace zembench
