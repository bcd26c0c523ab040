/*
 * Checks the three conversions of a text page to text on pages built in memory, without an
 * adapter. A helper lays strings into a page of 25 rows, and the expected strings then show which
 * blanks each function keeps and which it drops. The pages hold code page 437 bytes, the results
 * UTF-8.
 */
#include "platform/emu/text_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembench {
namespace {

// A text page of blanks in the normal attribute with the given rows written
// from column 0.
std::vector<std::uint8_t> page_with(int columns, const std::vector<std::string>& rows) {
  // Two bytes a cell make 4000 bytes at 80 columns. There is room for 25 rows; a string longer
  // than a row would run on into the next one.
  std::vector<std::uint8_t> page(static_cast<std::size_t>(columns) * 25 * 2);
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = ' ';
    page[i + 1] = 0x07;
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      page[(r * static_cast<std::size_t>(columns) + c) * 2] = static_cast<std::uint8_t>(rows[r][c]);
    }
  }
  return page;
}

struct LineCase {
  const char* name;
  int columns;
  int row, column;
  std::string line;
};

TEST(TranscriptLine, TheCellsUpToThePrintColumnMakeOneLine) {
  const std::vector<std::string> rows80 = {"Finish 20000 ", "", " (A)ufh\x94ren"};
  const std::vector<std::uint8_t> page80 = page_with(80, rows80);
  const std::vector<std::uint8_t> page40 = page_with(40, {std::string(40, 'x')});
  // "Finish 20000 " fills 13 cells, so column 15 takes in two more blanks from the page.
  const LineCase cases[] = {
      {"a number keeps its trailing blank", 80, 0, 13, "Finish 20000 \n"},
      {"an empty line", 80, 1, 0, "\n"},
      {"code page 437 as UTF-8", 80, 2, 11, " (A)ufh\xc3\xb6ren\n"},
      {"blanks written before the print column stay", 80, 0, 15, "Finish 20000   \n"},
      {"a full 40-column row", 40, 0, 40, std::string(40, 'x') + "\n"},
      {"a column past the row's end is the row's end", 40, 0, 80, std::string(40, 'x') + "\n"},
  };
  for (const LineCase& c : cases) {
    const std::vector<std::uint8_t>& page = c.columns == 80 ? page80 : page40;
    EXPECT_EQ(transcript_line(page, c.columns, c.row, c.column), c.line) << c.name;
  }
}

TEST(PlainScreenText, LinesLoseTheirTrailingBlanksAndEndAtTheLastContent) {
  const std::vector<std::uint8_t> page =
      page_with(80, {"ZEM-Benchmarks in Turbo-BASIC", "", " (A)ufh\x94ren   ", "", ""});
  EXPECT_EQ(plain_screen_text(page, 80), "ZEM-Benchmarks in Turbo-BASIC\n\n (A)ufh\xc3\xb6ren\n");
}

TEST(PlainScreenText, TheBottomRowCounts) {
  // The 24 empty rows above the text each keep their "\n", since content follows them.
  std::vector<std::string> rows(25);
  rows[24] = "last";
  EXPECT_EQ(plain_screen_text(page_with(40, rows), 40), std::string(24, '\n') + "last\n");
}

TEST(PlainScreenText, ABlankScreenLeavesNothing) {
  EXPECT_EQ(plain_screen_text(page_with(80, {}), 80), "");
  // Zero bytes count as blanks too, so a page that was zeroed and not filled with spaces gives the
  // same empty text.
  std::vector<std::uint8_t> zeros(80 * 25 * 2, 0);
  EXPECT_EQ(plain_screen_text(zeros, 80), "");
}

// Each row whole, trailing blanks kept; a byte 0x00 shows as a blank and
// an empty page (a graphics mode) as blank rows.
TEST(TextPageRows, EveryRowIsItsCellsAsGlyphs) {
  std::vector<std::uint8_t> page = page_with(40, {"\x01 ok", "", "\xDB"});
  // Byte (2 * 40 + 1) * 2 = 162 is the character of row 2, column 1, the cell right after the
  // block glyph.
  page[(2 * 40 + 1) * 2] = 0x00;
  const std::vector<std::string> rows = text_page_rows(page, 40);
  ASSERT_EQ(rows.size(), 25u);
  // The width counts cells and not bytes: the face is three bytes of UTF-8 but one cell, so 1 + 3
  // + 36 gives 40.
  EXPECT_EQ(rows[0], "\u263a ok" + std::string(36, ' '));
  EXPECT_EQ(rows[1], std::string(40, ' '));
  EXPECT_EQ(rows[2], "\u2588" + std::string(39, ' '));
  // With an empty span every cell lies beyond the end and reads as a blank.
  EXPECT_EQ(text_page_rows({}, 80), std::vector<std::string>(25, std::string(80, ' ')));
}

}  // namespace
}  // namespace zembench
