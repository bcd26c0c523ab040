#pragma once
// A bar chart of the medians: one panel per benchmark with its own time
// axis, the two editions side by side, a whisker from the first to the
// third quartile of each series.
#include <string>
#include <vector>

#include "report/model/results.h"

namespace zembench::report {

std::string to_svg(const Report& report);

// Text for XML character data and attribute values: the markup characters
// escaped, and control characters and bytes that are not UTF-8, which XML
// cannot hold, each replaced by U+FFFD.
std::string xml_escaped(const std::string& text);

// The width a text takes in a sans-serif font of font_px, estimated on the
// generous side (0.6 em a character), so that texts placed by it do not
// run into each other; and the text cut to fit width_px, with an ellipsis.
inline constexpr double kCharWidthEm = 0.6;
double text_width(const std::string& text, double font_px);
std::string fitted(const std::string& text, double width_px, double font_px);
// The text broken at spaces into lines of at most width_px, as text_width
// estimates them; a word longer than a line is broken between its
// characters, so that nothing of the text is lost.  At least one line.
std::vector<std::string> wrapped(const std::string& text, double width_px, double font_px);

}  // namespace zembench::report
