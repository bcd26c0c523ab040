#pragma once
// The 640 x 200 mode-6 picture in a terminal: two dots across and four down
// per character cell, scaled so that the picture keeps roughly the 4:3
// shape the monitor gave it.  Where the terminal's character set has the
// Unicode braille patterns each cell shows its dots; elsewhere each cell
// shows a plain character for the dots it has.  A cell without a dot is a
// blank, so that copied text holds no invisible characters and a font
// without braille shows an empty picture as empty.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zembench {

// The dots of each character cell, row by row; bit n is dot n + 1 of the
// braille pattern U+2800 + dots.
struct PictureCells {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> dots;

  std::uint8_t at(int row, int column) const {
    return dots[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                static_cast<std::size_t>(column)];
  }
  friend bool operator==(const PictureCells&, const PictureCells&) = default;
};

// The cells that show the mode-6 buffer (B800h layout) in a terminal of the
// given size: at most `rows` rows of at most `columns` cells.  A dot is set
// when any pixel it covers is set.  No room gives no cells.
PictureCells picture_cells(std::span<const std::uint8_t> mode6_buffer, int columns, int rows);

// picture_cells for frame after frame.  What a terminal size needs (the
// pixel rows of each dot row, the dots each byte of a pixel row touches) is
// worked out when the size changes, and a frame converts only the rows of
// cells whose pixel rows differ from the frame before; a row's bytes are
// read a word at a time, and only its bytes with pixels set touch dots.
class PictureConverter {
 public:
  const PictureCells& cells(std::span<const std::uint8_t> mode6_buffer, int columns, int rows);

 private:
  // A dot column's share of one byte of a pixel row: the cell it lies in,
  // its side of the cell (0 left, 1 right) and the byte's bits it covers.
  struct DotInByte {
    std::uint16_t cell;
    std::uint8_t side;
    std::uint8_t mask;
  };
  void lay_out(int columns, int rows);
  void convert_row(int out_row);

  int columns_ = -1;
  int rows_ = -1;
  bool converted_ = false;
  PictureCells cells_;
  // The first and one past the last pixel row of each dot row.
  std::vector<std::uint8_t> dot_row_first_;
  std::vector<std::uint8_t> dot_row_last_;
  // For each byte of a pixel row, its dots: dots_[dots_start_[b]] up to
  // dots_[dots_start_[b + 1]].
  std::vector<std::uint32_t> dots_start_;
  std::vector<DotInByte> dots_;
  // The 200 pixel rows in screen order, of this frame and of the last.
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> last_pixels_;
  std::vector<std::uint8_t> row_changed_;
};

// What a cell shows for each pattern of dots, as a wide character and in
// the terminal's encoding.
class PictureGlyphs {
 public:
  // Whether the terminal's character set holds a code point as one column;
  // and its bytes in that character set.
  using CanShow = std::function<bool(char32_t)>;
  using Encode = std::function<std::string(char32_t)>;

  // Every pattern as its braille character in UTF-8, no dot as a blank.
  static PictureGlyphs braille();
  // A character set without braille: the upper half block, the lower half
  // block or the full block for the dots of a cell's upper half, lower half
  // or both, where the set has those three; otherwise "#" for any dot.
  static PictureGlyphs plain(const CanShow& can_show, const Encode& encode);
  // For the locale in effect (LC_CTYPE): braille in UTF-8, plain otherwise.
  static PictureGlyphs for_current_locale();

  wchar_t glyph(std::uint8_t dots) const { return glyphs_[dots]; }
  const std::string& bytes(std::uint8_t dots) const { return bytes_[dots]; }

 private:
  std::array<wchar_t, 256> glyphs_{};
  std::array<std::string, 256> bytes_{};
};

// The rows of text that show the buffer with these glyphs.
std::vector<std::string> picture_rows(const PictureCells& cells, const PictureGlyphs& glyphs);

// Appends the terminal's sequence that puts the cursor at a row and column
// (from 0).
using PlaceCursor = std::function<void(std::string& out, int row, int column)>;
// The ANSI sequence, CSI row;column H.
void place_cursor_ansi(std::string& out, int row, int column);

// The terminal text that turns the picture `shown` into `next`: each run of
// changed cells written after a cursor placement.  A `shown` of another
// size than `next` is taken as a cleared terminal.
std::string picture_update(const PictureCells& shown, const PictureCells& next,
                           const PictureGlyphs& glyphs,
                           const PlaceCursor& place = place_cursor_ansi);

// The picture in braille as rows of UTF-8 text, as picture_cells sizes it.
std::vector<std::string> braille_picture(std::span<const std::uint8_t> mode6_buffer, int columns,
                                         int rows);

}  // namespace zembench
