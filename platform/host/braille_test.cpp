#include "platform/host/braille.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"

namespace zembench {
namespace {

// A cell without a dot is a blank, not the empty braille pattern.
const std::string kBlank = " ";
const std::string kFull = "\u28ff";

std::string repeat(const std::string& glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

std::vector<std::uint8_t> mode6_buffer() { return std::vector<std::uint8_t>(kColourVideoBytes, 0); }

void set_pixel(std::vector<std::uint8_t>& buffer, int x, int y) {
  buffer[pixel_offset(x, y)] |= pixel_mask(x);
}

struct SizeCase {
  int columns, rows;
  int picture_columns, picture_rows;
};

class BrailleSize : public ::testing::TestWithParam<SizeCase> {};

// An empty screen gives rows of blanks, sized to keep the 4:3 shape:
// a dot is about square, so 8 cells across for every 3 down, limited by the
// terminal's width when it is narrow.
TEST_P(BrailleSize, EmptyBufferGivesBlankRowsOfTheShapeOfTheScreen) {
  const SizeCase c = GetParam();
  const std::vector<std::uint8_t> buffer = mode6_buffer();
  const std::vector<std::string> picture = braille_picture(buffer, c.columns, c.rows);
  ASSERT_EQ(static_cast<int>(picture.size()), c.picture_rows);
  for (const std::string& row : picture) EXPECT_EQ(row, repeat(kBlank, c.picture_columns));
}

TEST_P(BrailleSize, BufferTooShortReadsAsClearPixels) {
  const SizeCase c = GetParam();
  const std::vector<std::uint8_t> short_buffer(40, 0xFF);
  const std::vector<std::string> picture = braille_picture(short_buffer, c.columns, c.rows);
  ASSERT_EQ(static_cast<int>(picture.size()), c.picture_rows);
  // The 40 bytes are the left half of pixel row 0, the top row of the
  // picture; everything below the top row of characters stays blank.
  for (std::size_t r = 1; r < picture.size(); ++r) {
    EXPECT_EQ(picture[r], repeat(kBlank, c.picture_columns)) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalSizes, BrailleSize,
                         ::testing::Values(SizeCase{80, 25, 67, 25}, SizeCase{100, 30, 80, 30},
                                           SizeCase{40, 25, 40, 15}, SizeCase{200, 10, 27, 10},
                                           SizeCase{1, 1, 1, 1}, SizeCase{300, 100, 267, 100}));

TEST(Braille, NoRoomGivesNoPicture) {
  const std::vector<std::uint8_t> buffer = mode6_buffer();
  EXPECT_TRUE(braille_picture(buffer, 0, 25).empty());
  EXPECT_TRUE(braille_picture(buffer, 80, 0).empty());
  EXPECT_TRUE(braille_picture(buffer, -1, -1).empty());
}

// The benchmark's square, pixels (1, 1) to (100, 100).
struct SquareCase {
  int columns, rows;
  int picture_columns, picture_rows;
  int square_columns;      // characters the square covers across
  int edge_row;            // the character row of the square's bottom edge
  std::string top_row;     // the glyph of the square's top row of characters
  std::string inner_row;   // between top and bottom edge
  std::string bottom_row;  // the glyph of the bottom edge
};

class BrailleSquare : public ::testing::TestWithParam<SquareCase> {};

TEST_P(BrailleSquare, SquareAppearsAtItsPlaceAndSize) {
  const SquareCase c = GetParam();
  std::vector<std::uint8_t> buffer = mode6_buffer();
  for (int x = 1; x <= 100; ++x) {
    for (int y = 1; y <= 100; ++y) set_pixel(buffer, x, y);
  }
  const std::vector<std::string> picture = braille_picture(buffer, c.columns, c.rows);
  ASSERT_EQ(static_cast<int>(picture.size()), c.picture_rows);
  const std::string blank_rest = repeat(kBlank, c.picture_columns - c.square_columns);
  for (int r = 0; r < c.picture_rows; ++r) {
    std::string expected;
    if (r == 0) {
      expected = repeat(c.top_row, c.square_columns) + blank_rest;
    } else if (r < c.edge_row) {
      expected = repeat(c.inner_row, c.square_columns) + blank_rest;
    } else if (r == c.edge_row) {
      expected = repeat(c.bottom_row, c.square_columns) + blank_rest;
    } else {
      expected = repeat(kBlank, c.picture_columns);
    }
    EXPECT_EQ(picture[static_cast<std::size_t>(r)], expected) << "row " << r;
  }
}

// 80 x 25: 134 x 100 dots.  A dot is 2 pixels high, so rows 1 to 100 are
// dots 0 to 50: 12 full rows and three dots of row 12.  Across, a dot is
// 640/134 pixels, and pixel 100 falls into dot 21, the right half of
// character 10.
// 100 x 30: 160 x 120 dots.  A dot is 4 pixels wide, so columns 1 to 100
// are dots 0 to 25, characters 0 to 12.  Down, a dot is 5/3 pixels: dot 0
// covers only pixel row 0, which the square leaves clear, and pixel row 100
// falls into dot row 60, the top dots of character row 15.
INSTANTIATE_TEST_SUITE_P(
    TerminalSizes, BrailleSquare,
    ::testing::Values(SquareCase{80, 25, 67, 25, 11, 12, kFull, kFull, "\u283f"},
                      SquareCase{100, 30, 80, 30, 13, 15, "\u28f6", kFull, "\u2809"}));

struct PixelCase {
  int x, y;
  int columns, rows;                  // the terminal
  int picture_columns, picture_rows;  // the picture in it
  int row, column;                    // the character that shows the pixel
  std::string glyph;                  // with exactly this dot
};

class BraillePixel : public ::testing::TestWithParam<PixelCase> {};

// A single pixel stays visible and lands on the dot of its corner.
TEST_P(BraillePixel, SinglePixelMapsToOneDot) {
  const PixelCase c = GetParam();
  std::vector<std::uint8_t> buffer = mode6_buffer();
  set_pixel(buffer, c.x, c.y);
  const std::vector<std::string> picture = braille_picture(buffer, c.columns, c.rows);
  ASSERT_EQ(static_cast<int>(picture.size()), c.picture_rows);
  for (int r = 0; r < c.picture_rows; ++r) {
    std::string expected;
    for (int col = 0; col < c.picture_columns; ++col) {
      expected += (r == c.row && col == c.column) ? c.glyph : kBlank;
    }
    EXPECT_EQ(picture[static_cast<std::size_t>(r)], expected) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, BraillePixel,
    ::testing::Values(PixelCase{0, 0, 80, 25, 67, 25, 0, 0, "\u2801"},        // dot 1, top left
                      PixelCase{639, 0, 80, 25, 67, 25, 0, 66, "\u2808"},     // dot 4, top right
                      PixelCase{0, 199, 80, 25, 67, 25, 24, 0, "\u2840"},     // dot 7, bottom left
                      PixelCase{639, 199, 80, 25, 67, 25, 24, 66, "\u2880"},  // dot 8, bottom right
                      // Pixel 320 starts dot 67 (67 * 640 / 134 = 320), the
                      // right half of character 33; row 101 is dot row 50,
                      // the third dot of character row 12.
                      PixelCase{320, 101, 80, 25, 67, 25, 12, 33, "\u2820"},
                      // A terminal 10 columns wide: 8 x 3 characters, a dot
                      // 40 pixels wide and 16 or 17 high.
                      PixelCase{20, 0, 10, 25, 8, 3, 0, 0, "\u2801"},
                      PixelCase{639, 199, 10, 25, 8, 3, 2, 7, "\u2880"},
                      // Pixel 359 is the last of dot 8; row 100 starts dot row 6
                      // (6 * 200 / 12 = 100), the third of character row 1.
                      PixelCase{359, 100, 10, 25, 8, 3, 1, 4, "\u2804"}));

// The cells by the definition, one pixel at a time: a dot of the picture
// covers the pixels from dot * pixels / dots up to (dot + 1) * pixels /
// dots, at least one, and is set when any of them is.
PictureCells cells_by_definition(const std::vector<std::uint8_t>& buffer, int picture_columns,
                                 int picture_rows) {
  const auto span = [](int dot, int dots, int pixels) {
    const int first = dot * pixels / dots;
    return std::pair{first, std::min(pixels, std::max(first + 1, (dot + 1) * pixels / dots))};
  };
  constexpr std::uint8_t kBits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  PictureCells cells{picture_columns, picture_rows,
                     std::vector<std::uint8_t>(
                         static_cast<std::size_t>(picture_columns * picture_rows))};
  for (int dy = 0; dy < picture_rows * 4; ++dy) {
    for (int dx = 0; dx < picture_columns * 2; ++dx) {
      const auto [x0, x1] = span(dx, picture_columns * 2, kGraphicsWidth);
      const auto [y0, y1] = span(dy, picture_rows * 4, kGraphicsHeight);
      bool set = false;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) set = set || (buffer[pixel_offset(x, y)] & pixel_mask(x)) != 0;
      }
      if (set) {
        cells.dots[static_cast<std::size_t>((dy / 4) * picture_columns + dx / 2)] |=
            kBits[dx % 2][dy % 4];
      }
    }
  }
  return cells;
}

// Frame after frame at one size, then at another, the converter that
// converts only the rows whose pixels changed gives the cells of the
// definition: pixels set and cleared here and there, a frame without a
// change, a filled screen and an empty one.
TEST_P(BrailleSize, EachFrameGivesTheCellsOfTheDefinition) {
  const SizeCase c = GetParam();
  std::vector<std::uint8_t> buffer = mode6_buffer();
  PictureConverter converter;
  std::uint32_t random = 12345;
  const auto next_random = [&random] {
    random = random * 1103515245u + 12345u;
    return random >> 8;
  };
  for (int frame = 0; frame < 12; ++frame) {
    if (frame == 9) std::fill(buffer.begin(), buffer.end(), 0xFF);
    if (frame == 10) std::fill(buffer.begin(), buffer.end(), 0);
    if (frame < 9 && frame % 3 != 2) {
      for (int i = 0; i < 40; ++i) {
        const int x = static_cast<int>(next_random() % kGraphicsWidth);
        const int y = static_cast<int>(next_random() % kGraphicsHeight);
        buffer[pixel_offset(x, y)] ^= pixel_mask(x);
      }
    }
    const int columns = frame < 6 ? c.columns : c.columns + 7;
    const int rows = frame < 6 ? c.rows : c.rows + 3;
    const PictureCells expected = picture_cells(buffer, columns, rows);
    ASSERT_EQ(converter.cells(buffer, columns, rows), expected) << "frame " << frame;
    ASSERT_EQ(expected, cells_by_definition(buffer, expected.columns, expected.rows))
        << "frame " << frame;
  }
}

// Where the character set lacks braille each cell shows one plain
// character: the half and full blocks for the dots of its upper half, its
// lower half or both where the set has all three, else "#" for any dot;
// a cell without a dot is a blank either way.
TEST(PictureGlyphs, PlainCharactersStandForTheDots) {
  const auto encode = [](char32_t code_point) { return "<" + std::to_string(code_point) + ">"; };
  const PictureGlyphs ascii = PictureGlyphs::plain([](char32_t) { return false; }, encode);
  const PictureGlyphs blocks = PictureGlyphs::plain(
      [](char32_t c) { return c == 0x2580 || c == 0x2584 || c == 0x2588; }, encode);
  struct Case {
    std::uint8_t dots;
    wchar_t ascii, blocks;
  };
  const Case cases[] = {
      {0x00, L' ', L' '},      {0x01, L'#', L'\u2580'},  // dot 1: upper half
      {0x40, L'#', L'\u2584'},                           // dot 7: lower half
      {0x09, L'#', L'\u2580'}, {0x24, L'#', L'\u2584'},  // the upper, the lower pair
      {0x41, L'#', L'\u2588'}, {0xFF, L'#', L'\u2588'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dots));
    EXPECT_EQ(ascii.glyph(c.dots), c.ascii);
    EXPECT_EQ(blocks.glyph(c.dots), c.blocks);
    EXPECT_EQ(ascii.bytes(c.dots), std::string(1, static_cast<char>(c.ascii)));
  }
  EXPECT_EQ(blocks.bytes(0xFF), "<9608>") << "in the character set's encoding";
  EXPECT_EQ(blocks.bytes(0x00), " ");
}

TEST(PictureGlyphs, BrailleShowsEachPatternAndABlankForNone) {
  const PictureGlyphs braille = PictureGlyphs::braille();
  EXPECT_EQ(braille.glyph(0), L' ');
  EXPECT_EQ(braille.bytes(0), " ");
  EXPECT_EQ(braille.glyph(0x41), L'\u2841');
  EXPECT_EQ(braille.bytes(0xFF), kFull);
}

}  // namespace
}  // namespace zembench
