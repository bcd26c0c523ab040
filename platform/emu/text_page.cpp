/*
 * Turns the character bytes of a text page into lines of text and skips the attribute bytes. All
 * three functions read cells through one bounds-checked lookup, so a short or empty page reads as
 * blanks. They differ in where a row ends: at a given column, at its last cell with content, or at
 * the full width.
 */
#include "platform/emu/text_page.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/emu/cp437.h"

namespace zembench {

namespace {

constexpr std::size_t kBytesPerCell = 2;
constexpr std::uint8_t kBlank = 0x20;

// Row 2, column 3 of an 80-column page is at (2 * 80 + 3) * 2 = 326.
std::uint8_t char_at(std::span<const std::uint8_t> page, int columns, int row, int column) {
  const std::size_t offset = (static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                              static_cast<std::size_t>(column)) *
                             kBytesPerCell;
  return offset < page.size() ? page[offset] : kBlank;
}

bool is_blank(std::uint8_t ch) { return ch == kBlank || ch == 0; }

}  // namespace

std::string transcript_line(std::span<const std::uint8_t> text_page, int columns, int row,
                            int column, const GlyphAppender& append) {
  std::string line;
  // A negative column gives a bare "\n".
  const int end = std::clamp(column, 0, columns);
  for (int c = 0; c < end; ++c) append(line, char_at(text_page, columns, row, c));
  line.push_back('\n');
  return line;
}

std::string plain_screen_text(std::span<const std::uint8_t> text_page, int columns,
                              const GlyphAppender& append) {
  std::string text;
  std::size_t kept = 0;  // the length of text up to the last line with content
  for (int row = 0; row < kTextRows; ++row) {
    int end = columns;
    while (end > 0 && is_blank(char_at(text_page, columns, row, end - 1))) --end;
    for (int c = 0; c < end; ++c) append(text, char_at(text_page, columns, row, c));
    text.push_back('\n');
    // Blank rows between lines with content survive, because the next such line moves the mark
    // past them; those after the last one are cut off below.
    if (end > 0) kept = text.size();
  }
  text.resize(kept);
  return text;
}

std::vector<std::string> text_page_rows(std::span<const std::uint8_t> text_page, int columns) {
  std::vector<std::string> rows;
  rows.reserve(kTextRows);
  for (int row = 0; row < kTextRows; ++row) {
    std::string text;
    for (int c = 0; c < columns; ++c) append_glyph_utf8(text, char_at(text_page, columns, row, c));
    rows.push_back(std::move(text));
  }
  return rows;
}

}  // namespace zembench
