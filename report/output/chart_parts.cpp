/*
 * Turns ratios into pixel positions, ticks, labels and escaped SVG text for charts. log_axis fixes
 * the range, log_ticks picks ticks by their pixel distance through LogAxis::x, and tick_label
 * writes them. The functions share no state; a LogAxis carries the range from one to the next.
 */
#include "report/output/chart_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/output/svg.h"

namespace zembench::report {

const char* verdict_colour(Verdict v) {
  switch (v) {
    case Verdict::kFaster: return "#2a8a3a";
    case Verdict::kSlower: return "#c03030";
    case Verdict::kDrift: return "#c08a20";
    // Differences within the threshold share the neutral grey of no difference.
    case Verdict::kFasterWithin:
    case Verdict::kSlowerWithin:
    case Verdict::kNoDifference: break;
  }
  return "#707070";
}

std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// extra is pasted in unescaped right after a quote, so it must begin with a space.
std::string text_element(double x, double y, const std::string& content, const std::string& extra) {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + extra + ">" + xml_escaped(content) +
         "</text>\n";
}

// Needs 0 < lo < hi. From 0.5 to 2 over pixels 0 to 100, 1 lands at 50; values outside stop at the
// ends.
double LogAxis::x(double v) const {
  const double clamped = std::clamp(v, lo, hi);
  return left + (right - left) * std::log(clamped / lo) / std::log(hi / lo);
}

LogAxis log_axis(std::vector<double> values, double least, double left, double right) {
  double lo = 1, hi = 1;
  for (double v : values) {
    if (std::isfinite(v) && v > 0) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  lo = std::min(lo, 1 / (1 + least));
  hi = std::max(hi, 1 + least);
  // The room is 8 % of the logarithmic width: 0.5 to 2 becomes about 0.447 to 2.235.
  const double pad = 0.08 * std::log(hi / lo);
  return {lo * std::exp(-pad), hi * std::exp(pad), left, right};
}

std::vector<double> log_ticks(const LogAxis& a, double min_gap) {
  static constexpr double kCandidates[] = {0.01, 0.02, 0.05, 0.1,  0.2,  0.25, 0.5,  0.67, 0.8,
                                           0.9,  0.95, 0.98, 0.99, 1.01, 1.02, 1.05, 1.1,  1.2,
                                           1.5,  2,    4,    5,    10,   20,   50,   100};
  std::vector<double> ticks{1};
  // Outward from 1 on each side, so that the ticks nearest 1 are kept.
  std::vector<double> below, above;
  for (double t : kCandidates) (t < 1 ? below : above).push_back(t);
  std::reverse(below.begin(), below.end());
  for (const std::vector<double>* side : {&below, &above}) {
    double last = a.x(1);
    for (double t : *side) {
      // x() clamps, so a tick outside the range would otherwise be drawn at an end.
      if (t <= a.lo || t >= a.hi) continue;
      if (std::fabs(a.x(t) - last) < min_gap) continue;
      if (std::fabs(a.x(t) - a.left) < min_gap / 2 || std::fabs(a.right - a.x(t)) < min_gap / 2)
        continue;
      ticks.push_back(t);
      last = a.x(t);
    }
  }
  std::sort(ticks.begin(), ticks.end());
  return ticks;
}

std::string tick_label(double t) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", t);
  return text;
}

void add_head_lines(std::vector<HeadLine>& head, const std::string& text, double width_px,
                    double font_px, const std::string& extra) {
  for (std::string& l : wrapped(text, width_px, font_px)) head.push_back({std::move(l), extra});
}

}  // namespace zembench::report
