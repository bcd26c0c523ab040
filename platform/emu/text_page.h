#pragma once
// A text page as text, for the host's places without curses (the finished
// lines of a transcript, the last screen left in the terminal at the end)
// and for the test double's screen rows.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/emu/cp437.h"

namespace zembench {

// Appends the text of one cell's byte.
using GlyphAppender = std::function<void(std::string&, std::uint8_t)>;

// The cells of one row from column 0 up to (not including) `column`, as
// UTF-8 glyphs (or as `append` writes them) followed by "\n".  The cells
// are (character, attribute) pairs of a text page `columns` wide; a column
// beyond the row's width is taken as its width.
std::string transcript_line(std::span<const std::uint8_t> text_page, int columns, int row,
                            int column, const GlyphAppender& append = append_glyph_utf8);

// The whole text page as lines without their trailing blanks, each ended by
// "\n", up to the last line that holds anything but blanks; each cell as
// its glyph in UTF-8, or as `append` writes it.
std::string plain_screen_text(std::span<const std::uint8_t> text_page, int columns,
                              const GlyphAppender& append = append_glyph_utf8);

// Every row of the text page, `columns` cells wide with nothing trimmed,
// each cell as its glyph in UTF-8.  An empty page (a graphics mode shows
// none) gives rows of blanks.
std::vector<std::string> text_page_rows(std::span<const std::uint8_t> text_page, int columns);

}  // namespace zembench
