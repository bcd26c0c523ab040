#include "platform/host/braille.h"

#include <algorithm>
#include <array>

#include "platform/display.h"
#include "platform/host/terminal_glyphs.h"

namespace zembench {

namespace {

// A braille character is two dots across and four down.  A terminal cell is
// about twice as tall as it is wide, so each dot is about square, and a
// picture of 4:3 needs 8 cells across for every 3 down.
constexpr int kDotsAcross = 2;
constexpr int kDotsDown = 4;
constexpr int kAspectColumns = 8;
constexpr int kAspectRows = 3;

// Bits of U+2800 + n for the dot in column c (0, 1) and row r (0 to 3):
// dots 1 to 3 and 7 down the left side, 4 to 6 and 8 down the right.
constexpr std::array<std::array<std::uint8_t, kDotsDown>, kDotsAcross> kDotBits = {{
    {0x01, 0x02, 0x04, 0x40},
    {0x08, 0x10, 0x20, 0x80},
}};

constexpr char32_t kBrailleBlank = 0x2800;
// U+2800 + dots in UTF-8: E2, A0 + the top two bits, 80 + the low six.
std::string braille_utf8(std::uint8_t dots) {
  return {static_cast<char>(0xE2), static_cast<char>(0xA0 | (dots >> 6)),
          static_cast<char>(0x80 | (dots & 0x3F))};
}

// The dots of a cell's upper two rows (dots 1, 2, 4, 5) and of its lower
// two (3, 6, 7, 8).
constexpr std::uint8_t kUpperDots = 0x1B;
constexpr std::uint8_t kLowerDots = 0xE4;
constexpr char32_t kUpperHalfBlock = 0x2580;
constexpr char32_t kLowerHalfBlock = 0x2584;
constexpr char32_t kFullBlock = 0x2588;

// The pixels [first, last) that dot number `dot` of `dots` covers along an
// axis of `pixels`; at least one pixel, so that a picture larger than the
// screen repeats pixels rather than leaving gaps.
struct Span {
  int first, last;
};
Span covered(int dot, int dots, int pixels) {
  const int first = static_cast<int>(static_cast<long>(dot) * pixels / dots);
  int last = static_cast<int>(static_cast<long>(dot + 1) * pixels / dots);
  if (last <= first) last = first + 1;
  return {first, std::min(last, pixels)};
}

// The pixels of a dot column as bytes of a pixel row: the first and the last
// byte with the bits of the dot in them, and whole bytes between.
struct ByteSpan {
  std::size_t first, last;
  std::uint8_t first_mask, last_mask;
};
ByteSpan byte_span(Span xs) {
  const int last_pixel = xs.last - 1;
  ByteSpan b{static_cast<std::size_t>(xs.first / 8), static_cast<std::size_t>(last_pixel / 8),
             static_cast<std::uint8_t>(0xFF >> (xs.first & 7)),
             static_cast<std::uint8_t>(0xFF << (7 - (last_pixel & 7)))};
  if (b.first == b.last) b.first_mask = b.last_mask = b.first_mask & b.last_mask;
  return b;
}

bool any_pixel(const std::vector<std::uint8_t>& row, const ByteSpan& b) {
  if ((row[b.first] & b.first_mask) != 0 || (row[b.last] & b.last_mask) != 0) return true;
  for (std::size_t i = b.first + 1; i < b.last; ++i) {
    if (row[i] != 0) return true;
  }
  return false;
}

}  // namespace

PictureCells picture_cells(std::span<const std::uint8_t> mode6_buffer, int columns, int rows) {
  if (columns <= 0 || rows <= 0) return {};
  int out_rows = rows;
  int out_columns = (out_rows * kAspectColumns + kAspectRows / 2) / kAspectRows;
  if (out_columns > columns) {
    out_rows = std::max(1, columns * kAspectRows / kAspectColumns);
    out_columns = std::min(columns, (out_rows * kAspectColumns + kAspectRows / 2) / kAspectRows);
  }
  const int dots_across = out_columns * kDotsAcross;
  const int dots_down = out_rows * kDotsDown;

  // The pixels each dot column and each dot row covers, worked out once.
  std::vector<ByteSpan> x_spans(static_cast<std::size_t>(dots_across));
  for (int dx = 0; dx < dots_across; ++dx) {
    x_spans[static_cast<std::size_t>(dx)] = byte_span(covered(dx, dots_across, kGraphicsWidth));
  }

  PictureCells picture{out_columns, out_rows,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(out_columns) *
                                                 static_cast<std::size_t>(out_rows))};
  std::vector<std::uint8_t> dot_row_bytes(kGraphicsBytesPerRow);

  for (int out_row = 0; out_row < out_rows; ++out_row) {
    std::uint8_t* const cells = picture.dots.data() + static_cast<std::size_t>(out_row) *
                                                          static_cast<std::size_t>(out_columns);
    for (int sub_row = 0; sub_row < kDotsDown; ++sub_row) {
      // The pixel rows of this dot row ORed together, 8 pixels a byte as in
      // the buffer; a pixel row beyond the end of a short buffer is clear.
      const Span ys = covered(out_row * kDotsDown + sub_row, dots_down, kGraphicsHeight);
      std::fill(dot_row_bytes.begin(), dot_row_bytes.end(), 0);
      for (int y = ys.first; y < ys.last; ++y) {
        const std::size_t start = pixel_offset(0, y);
        if (start >= mode6_buffer.size()) continue;
        const std::size_t count = std::min(kGraphicsBytesPerRow, mode6_buffer.size() - start);
        const std::uint8_t* row = mode6_buffer.data() + start;
        for (std::size_t b = 0; b < count; ++b) dot_row_bytes[b] |= row[b];
      }
      if (std::all_of(dot_row_bytes.begin(), dot_row_bytes.end(),
                      [](std::uint8_t byte) { return byte == 0; })) {
        continue;
      }
      for (int dx = 0; dx < dots_across; ++dx) {
        if (any_pixel(dot_row_bytes, x_spans[static_cast<std::size_t>(dx)])) {
          cells[static_cast<std::size_t>(dx / kDotsAcross)] |=
              kDotBits[static_cast<std::size_t>(dx % kDotsAcross)]
                      [static_cast<std::size_t>(sub_row)];
        }
      }
    }
  }
  return picture;
}

PictureGlyphs PictureGlyphs::braille() {
  PictureGlyphs g;
  for (int dots = 0; dots < 256; ++dots) {
    const auto d = static_cast<std::uint8_t>(dots);
    g.glyphs_[d] = d == 0 ? L' ' : static_cast<wchar_t>(kBrailleBlank + d);
    g.bytes_[d] = d == 0 ? std::string(" ") : braille_utf8(d);
  }
  return g;
}

PictureGlyphs PictureGlyphs::plain(const CanShow& can_show, const Encode& encode) {
  const bool blocks =
      can_show(kUpperHalfBlock) && can_show(kLowerHalfBlock) && can_show(kFullBlock);
  PictureGlyphs g;
  for (int dots = 0; dots < 256; ++dots) {
    const auto d = static_cast<std::uint8_t>(dots);
    const bool upper = (d & kUpperDots) != 0;
    const bool lower = (d & kLowerDots) != 0;
    char32_t shown = U' ';
    if (blocks) {
      shown = upper && lower ? kFullBlock
              : upper        ? kUpperHalfBlock
              : lower        ? kLowerHalfBlock
                             : U' ';
    } else if (d != 0) {
      shown = U'#';
    }
    g.glyphs_[d] = static_cast<wchar_t>(shown);
    g.bytes_[d] = shown < 0x80 ? std::string(1, static_cast<char>(shown)) : encode(shown);
  }
  return g;
}

PictureGlyphs PictureGlyphs::for_current_locale() {
  return locale_is_utf8() ? braille() : plain(locale_can_show, locale_bytes);
}

std::vector<std::string> picture_rows(const PictureCells& cells, const PictureGlyphs& glyphs) {
  std::vector<std::string> rows(static_cast<std::size_t>(cells.rows));
  for (int r = 0; r < cells.rows; ++r) {
    std::string& row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < cells.columns; ++c) row += glyphs.bytes(cells.at(r, c));
  }
  return rows;
}

void place_cursor_ansi(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

std::string picture_update(const PictureCells& shown, const PictureCells& next,
                           const PictureGlyphs& glyphs, const PlaceCursor& place) {
  const bool cleared = shown.columns != next.columns || shown.rows != next.rows;
  std::string out;
  for (int r = 0; r < next.rows; ++r) {
    // The column the terminal's cursor stands in after the last cell
    // written in this row; -1 before the first.
    int cursor_column = -1;
    for (int c = 0; c < next.columns; ++c) {
      const std::uint8_t dots = next.at(r, c);
      const std::uint8_t before = cleared ? 0 : shown.at(r, c);
      if (dots == before) continue;
      if (cursor_column != c) place(out, r, c);
      out += glyphs.bytes(dots);
      cursor_column = c + 1;
    }
  }
  return out;
}

std::vector<std::string> braille_picture(std::span<const std::uint8_t> mode6_buffer, int columns,
                                         int rows) {
  return picture_rows(picture_cells(mode6_buffer, columns, rows), PictureGlyphs::braille());
}

}  // namespace zembench
