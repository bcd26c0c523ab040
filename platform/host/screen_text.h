#pragma once
// Text of the emulated screen for places without curses: the finished lines
// of a transcript and the last screen left in the terminal at the end.
#include <cstdint>
#include <span>
#include <string>

namespace zembench {

// The cells of one row from column 0 up to (not including) `column`, as
// UTF-8 glyphs followed by "\n".  The cells are (character, attribute)
// pairs of a text page `columns` wide; a column beyond the row's width is
// taken as its width.
std::string transcript_line(std::span<const std::uint8_t> text_page, int columns, int row,
                            int column);

// The whole text page as lines of UTF-8 without their trailing blanks, each
// ended by "\n", up to the last line that holds anything but blanks.
std::string plain_screen_text(std::span<const std::uint8_t> text_page, int columns);

}  // namespace zembench
