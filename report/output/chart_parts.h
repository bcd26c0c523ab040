#pragma once
// What the SVG charts of comparisons share: the colour of each verdict,
// numbers and texts as SVG writes them, and logarithmic axes with their
// ticks, so that 0.5 and 2 lie equally far from 1.
#include <string>
#include <vector>

#include "report/stats/comparison.h"

namespace zembench::report {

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
