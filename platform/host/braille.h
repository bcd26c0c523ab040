#pragma once
// The 640 x 200 mode-6 picture in a terminal: Unicode braille patterns, two
// dots across and four down per character cell, scaled so that the picture
// keeps roughly the 4:3 shape the monitor gave it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zembench {

// The rows of UTF-8 text that show the mode-6 buffer (B800h layout) in a
// terminal of the given size: at most `rows` rows of at most `columns`
// braille characters.  A dot is set when any pixel it covers is set.
std::vector<std::string> braille_picture(std::span<const std::uint8_t> mode6_buffer, int columns,
                                         int rows);

}  // namespace zembench
