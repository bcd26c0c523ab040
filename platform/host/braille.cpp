#include "platform/host/braille.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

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

// Eight bytes as one word, in the machine's order; only ever compared.
std::uint64_t word_at(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

PictureCells picture_cells(std::span<const std::uint8_t> mode6_buffer, int columns, int rows) {
  PictureConverter converter;
  return converter.cells(mode6_buffer, columns, rows);
}

void PictureConverter::lay_out(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  converted_ = false;
  cells_ = PictureCells{};
  if (columns <= 0 || rows <= 0) return;
  int out_rows = rows;
  int out_columns = (out_rows * kAspectColumns + kAspectRows / 2) / kAspectRows;
  if (out_columns > columns) {
    out_rows = std::max(1, columns * kAspectRows / kAspectColumns);
    out_columns = std::min(columns, (out_rows * kAspectColumns + kAspectRows / 2) / kAspectRows);
  }
  const int dots_across = out_columns * kDotsAcross;
  const int dots_down = out_rows * kDotsDown;
  cells_ = PictureCells{out_columns, out_rows,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(out_columns) *
                                                  static_cast<std::size_t>(out_rows))};

  dot_row_first_.resize(static_cast<std::size_t>(dots_down));
  dot_row_last_.resize(static_cast<std::size_t>(dots_down));
  for (int dy = 0; dy < dots_down; ++dy) {
    const Span ys = covered(dy, dots_down, kGraphicsHeight);
    dot_row_first_[static_cast<std::size_t>(dy)] = static_cast<std::uint8_t>(ys.first);
    dot_row_last_[static_cast<std::size_t>(dy)] = static_cast<std::uint8_t>(ys.last);
  }

  // Each dot column's pixels, cut at the byte boundaries: the dots of byte
  // b are listed together, in the order of the dot columns.
  std::vector<std::vector<DotInByte>> by_byte(kGraphicsBytesPerRow);
  for (int dx = 0; dx < dots_across; ++dx) {
    const Span xs = covered(dx, dots_across, kGraphicsWidth);
    for (int x = xs.first; x < xs.last;) {
      const int byte = x / 8;
      const int end = std::min(xs.last, (byte + 1) * 8);
      const auto mask = static_cast<std::uint8_t>((0xFFu >> (x & 7)) & (0xFFu << (byte * 8 + 8 - end)));
      by_byte[static_cast<std::size_t>(byte)].push_back(
          DotInByte{static_cast<std::uint16_t>(dx / kDotsAcross),
                    static_cast<std::uint8_t>(dx % kDotsAcross), mask});
      x = end;
    }
  }
  dots_.clear();
  dots_start_.assign(1, 0);
  for (const std::vector<DotInByte>& dots : by_byte) {
    dots_.insert(dots_.end(), dots.begin(), dots.end());
    dots_start_.push_back(static_cast<std::uint32_t>(dots_.size()));
  }
  constexpr std::size_t kPixelBytes = kGraphicsBytesPerRow * kGraphicsHeight;
  pixels_.assign(kPixelBytes, 0);
  last_pixels_.assign(kPixelBytes, 0);
  row_changed_.assign(kGraphicsHeight, 1);
}

void PictureConverter::convert_row(int out_row) {
  const auto width = static_cast<std::size_t>(cells_.columns);
  std::uint8_t* const cells = cells_.dots.data() + static_cast<std::size_t>(out_row) * width;
  std::fill(cells, cells + width, 0);
  std::array<std::uint8_t, kGraphicsBytesPerRow> dot_row{};
  for (int sub_row = 0; sub_row < kDotsDown; ++sub_row) {
    // The pixel rows of this dot row ORed together, 8 pixels a byte as in
    // the buffer.
    const auto dy = static_cast<std::size_t>(out_row * kDotsDown + sub_row);
    dot_row.fill(0);
    for (int y = dot_row_first_[dy]; y < dot_row_last_[dy]; ++y) {
      const std::uint8_t* const row = pixels_.data() + static_cast<std::size_t>(y) * kGraphicsBytesPerRow;
      for (std::size_t b = 0; b < kGraphicsBytesPerRow; ++b) dot_row[b] |= row[b];
    }
    std::array<std::uint8_t, kDotsAcross> bits{};
    for (std::size_t side = 0; side < kDotsAcross; ++side) {
      bits[side] = kDotBits[side][static_cast<std::size_t>(sub_row)];
    }
    for (std::size_t w = 0; w < kGraphicsBytesPerRow; w += sizeof(std::uint64_t)) {
      if (word_at(dot_row.data() + w) == 0) continue;
      for (std::size_t b = w; b < w + sizeof(std::uint64_t); ++b) {
        const std::uint8_t pixels = dot_row[b];
        if (pixels == 0) continue;
        for (std::size_t d = dots_start_[b]; d < dots_start_[b + 1]; ++d) {
          const DotInByte dot = dots_[d];
          if ((pixels & dot.mask) != 0) cells[dot.cell] |= bits[dot.side];
        }
      }
    }
  }
}

const PictureCells& PictureConverter::cells(std::span<const std::uint8_t> mode6_buffer,
                                            int columns, int rows) {
  if (columns != columns_ || rows != rows_) lay_out(columns, rows);
  if (cells_.dots.empty()) return cells_;
  // The pixel rows in screen order; a pixel row beyond the end of a short
  // buffer is clear.
  std::swap(pixels_, last_pixels_);
  for (int y = 0; y < kGraphicsHeight; ++y) {
    std::uint8_t* const row = pixels_.data() + static_cast<std::size_t>(y) * kGraphicsBytesPerRow;
    const std::size_t start = pixel_offset(0, y);
    const std::size_t count =
        start < mode6_buffer.size() ? std::min(kGraphicsBytesPerRow, mode6_buffer.size() - start) : 0;
    if (count > 0) std::memcpy(row, mode6_buffer.data() + start, count);
    std::fill(row + count, row + kGraphicsBytesPerRow, 0);
    row_changed_[static_cast<std::size_t>(y)] =
        !converted_ || std::memcmp(row, last_pixels_.data() + static_cast<std::size_t>(y) * kGraphicsBytesPerRow,
                                   kGraphicsBytesPerRow) != 0;
  }
  converted_ = true;
  for (int out_row = 0; out_row < cells_.rows; ++out_row) {
    const auto first_dot_row = static_cast<std::size_t>(out_row * kDotsDown);
    const int first = dot_row_first_[first_dot_row];
    const int last = dot_row_last_[first_dot_row + kDotsDown - 1];
    if (std::any_of(row_changed_.begin() + first, row_changed_.begin() + last,
                    [](std::uint8_t changed) { return changed != 0; })) {
      convert_row(out_row);
    }
  }
  return cells_;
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
  const auto append_number = [&out](int value) {
    std::array<char, 12> digits{};
    out.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
  };
  out += "\x1b[";
  append_number(row + 1);
  out += ';';
  append_number(column + 1);
  out += 'H';
}

std::string picture_update(const PictureCells& shown, const PictureCells& next,
                           const PictureGlyphs& glyphs, const PlaceCursor& place) {
  const bool cleared = shown.columns != next.columns || shown.rows != next.rows;
  const std::vector<std::uint8_t> blank(cleared ? static_cast<std::size_t>(next.columns) : 0);
  const auto width = static_cast<std::size_t>(next.columns);
  std::string out;
  for (int r = 0; r < next.rows; ++r) {
    const std::uint8_t* const now = next.dots.data() + static_cast<std::size_t>(r) * width;
    const std::uint8_t* const before =
        cleared ? blank.data() : shown.dots.data() + static_cast<std::size_t>(r) * width;
    // The column the terminal's cursor stands in after the last cell
    // written in this row; -1 before the first.  Eight cells that are
    // unchanged are passed over at once.
    std::size_t cursor_column = SIZE_MAX;
    for (std::size_t c = 0; c < width;) {
      if (c + sizeof(std::uint64_t) <= width && word_at(now + c) == word_at(before + c)) {
        c += sizeof(std::uint64_t);
        continue;
      }
      const std::size_t end = std::min(width, c + sizeof(std::uint64_t));
      for (; c < end; ++c) {
        if (now[c] == before[c]) continue;
        if (cursor_column != c) place(out, r, static_cast<int>(c));
        out += glyphs.bytes(now[c]);
        cursor_column = c + 1;
      }
    }
  }
  return out;
}

std::vector<std::string> braille_picture(std::span<const std::uint8_t> mode6_buffer, int columns,
                                         int rows) {
  return picture_rows(picture_cells(mode6_buffer, columns, rows), PictureGlyphs::braille());
}

}  // namespace zembench
