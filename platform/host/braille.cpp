#include "platform/host/braille.h"

#include <algorithm>
#include <array>

#include "platform/display.h"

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

void append_braille(std::string& out, std::uint8_t dots) {
  // U+2800 + dots in UTF-8: E2, A0 + the top two bits, 80 + the low six.
  out.push_back(static_cast<char>(0xE2));
  out.push_back(static_cast<char>(0xA0 | (dots >> 6)));
  out.push_back(static_cast<char>(0x80 | (dots & 0x3F)));
}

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

}  // namespace

std::vector<std::string> braille_picture(std::span<const std::uint8_t> mode6_buffer, int columns,
                                         int rows) {
  if (columns <= 0 || rows <= 0) return {};
  int out_rows = rows;
  int out_columns = (out_rows * kAspectColumns + kAspectRows / 2) / kAspectRows;
  if (out_columns > columns) {
    out_rows = std::max(1, columns * kAspectRows / kAspectColumns);
    out_columns = std::min(columns, (out_rows * kAspectColumns + kAspectRows / 2) / kAspectRows);
  }
  const int dots_across = out_columns * kDotsAcross;
  const int dots_down = out_rows * kDotsDown;

  // Which pixel columns of each dot row hold a set pixel: the pixel rows a
  // dot row covers ORed together, one byte for 8 pixels as in the buffer.
  auto pixel_byte = [&](int y, std::size_t x_byte) -> std::uint8_t {
    const std::size_t offset = pixel_offset(0, y) + x_byte;
    return offset < mode6_buffer.size() ? mode6_buffer[offset] : 0;
  };
  std::vector<std::string> picture(static_cast<std::size_t>(out_rows));
  for (auto& line : picture) line.reserve(static_cast<std::size_t>(out_columns) * 3);
  std::vector<std::uint8_t> dot_row_bytes(kGraphicsBytesPerRow);
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(out_columns));

  for (int out_row = 0; out_row < out_rows; ++out_row) {
    std::fill(cells.begin(), cells.end(), 0);
    for (int sub_row = 0; sub_row < kDotsDown; ++sub_row) {
      const Span ys = covered(out_row * kDotsDown + sub_row, dots_down, kGraphicsHeight);
      std::fill(dot_row_bytes.begin(), dot_row_bytes.end(), 0);
      bool any = false;
      for (int y = ys.first; y < ys.last; ++y) {
        for (std::size_t b = 0; b < kGraphicsBytesPerRow; ++b) {
          const std::uint8_t byte = pixel_byte(y, b);
          dot_row_bytes[b] |= byte;
          any = any || byte != 0;
        }
      }
      if (!any) continue;
      for (int dx = 0; dx < dots_across; ++dx) {
        const Span xs = covered(dx, dots_across, kGraphicsWidth);
        bool set = false;
        for (int x = xs.first; x < xs.last && !set; ++x) {
          set = (dot_row_bytes[static_cast<std::size_t>(x / 8)] & pixel_mask(x)) != 0;
        }
        if (set) {
          cells[static_cast<std::size_t>(dx / kDotsAcross)] |=
              kDotBits[static_cast<std::size_t>(dx % kDotsAcross)][static_cast<std::size_t>(sub_row)];
        }
      }
    }
    for (const std::uint8_t dots : cells) {
      append_braille(picture[static_cast<std::size_t>(out_row)], dots);
    }
  }
  return picture;
}

}  // namespace zembench
