#pragma once
// What the SVG charts share: texts escaped for XML and their estimated
// widths; and for the charts of comparisons the colour of each verdict,
// numbers and texts as SVG writes them, and logarithmic axes with their
// ticks, so that 0.5 and 2 lie equally far from 1.
#include <string>
#include <vector>

#include "report/stats/comparison.h"

namespace zembench::report {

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

const char* verdict_colour(Verdict v);

// A coordinate with one decimal.
std::string num(double v);

// A <text> element at x, y with its content escaped and extra attributes.
std::string text_element(double x, double y, const std::string& content,
                         const std::string& extra = "");

// A logarithmic axis from lo to hi over the pixels [left, right]; right may
// lie below left, for a vertical axis that grows upwards.
struct LogAxis {
  double lo, hi, left, right;
  double x(double v) const;
};

// The range of a logarithmic axis around values, with 1 inside, a little
// room at both ends and at least [1 / (1 + least), 1 + least].
LogAxis log_axis(std::vector<double> values, double least, double left, double right);

// Tick values on a logarithmic axis, 1 always among them, the others
// dropped when their labels would come closer than min_gap pixels.
std::vector<double> log_ticks(const LogAxis& a, double min_gap);

std::string tick_label(double t);

// The lines above a chart: each text broken at spaces into lines of at most
// width_px at font_px, each line with the attributes extra.
struct HeadLine {
  std::string text, extra;
};
void add_head_lines(std::vector<HeadLine>& head, const std::string& text, double width_px,
                    double font_px, const std::string& extra);

}  // namespace zembench::report
