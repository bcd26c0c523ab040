/*
 * Builds the chart as one string of SVG, appended from top to bottom: the heading, the legend,
 * then a group for each benchmark. A group first looks at both editions to fix its axis maximum
 * and unit and only then draws, because y_of() scales bars, whiskers and ticks by that maximum.
 * Bar heights can therefore be compared within a panel but not across panels. Context text,
 * benchmark titles and command names go through xml_escaped() before they enter the markup.
 */
#include "report/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zembench::report {
namespace {

// The plot runs from y = 60 + 50 = 110 down to 270; the labels below it have their baselines at
// 284 and 298, inside the total height of 340.
constexpr int kPanelWidth = 200, kPanelHeight = 260;
constexpr int kMargin = 20, kTitleHeight = 60;
constexpr int kPlotTop = 50, kPlotHeight = 160, kAxisLeft = 50;
constexpr int kBarWidth = 46, kBarGap = 18;
constexpr const char* kEditionColour[] = {"#4878a8", "#d08030"};

std::string fmt(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

std::string px(double v) { return fmt("%.1f", v); }

// An axis maximum of 1, 2 or 5 times a power of ten at or above the value.
double nice_ceiling(double v) {
  // Written this way round, the test catches NaN as well as zero, for which the logarithm gives no
  // usable power. The result stays positive, since y_of() divides by it.
  if (!(v > 0)) return 1e-6;
  // For 0.0032 the power is 0.001; the steps 1 and 2 fall short, so the answer is 0.005.
  const double power = std::pow(10.0, std::floor(std::log10(v)));
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    // The small tolerance keeps a value that rounding put just above a step from jumping to the
    // next one.
    if (step * power >= v * (1 - 1e-12)) return step * power;
  }
  return 10 * power;
}

}  // namespace

// Single quotes pass unchanged, so an attribute holding this text must be written in double
// quotes.
std::string xml_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string to_svg(const Report& report) {
  const std::vector<Benchmark> benchmarks = benchmarks_of(report);
  // A report without benchmarks still gets the width of one panel, which leaves room for the
  // legend.
  const int panels = std::max<int>(1, static_cast<int>(benchmarks.size()));
  const int width = 2 * kMargin + panels * kPanelWidth;
  const int height = kTitleHeight + kPanelHeight + kMargin;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  out += "<title>zembench-report: median times of edition 1 and edition 2</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  const Context& c = report.context;
  out += "<text x=\"" + std::to_string(kMargin) + "\" y=\"22\" font-size=\"14\">" +
         xml_escaped("Median time per run, whiskers from first to third quartile — " + c.compiler +
                     (c.build_type.empty() ? "" : " (" + c.build_type + ")")) +
         "</text>\n";
  out += "<text x=\"" + std::to_string(kMargin) + "\" y=\"40\" fill=\"#555\">" +
         xml_escaped(c.cpu + (c.date.empty() ? "" : ", " + c.date)) + "</text>\n";
  for (int e = 0; e < 2; ++e) {
    // The legend is placed from the right edge: with two panels the width is 440 and the entries
    // start at 240 and 330.
    const int x = width - kMargin - 180 + e * 90;
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"30\" width=\"12\" height=\"12\" fill=\"" +
           kEditionColour[e] + "\"/>\n";
    out += "<text x=\"" + std::to_string(x + 16) + "\" y=\"40\">edition " + std::to_string(e + 1) +
           "</text>\n";
  }

  for (std::size_t p = 0; p < benchmarks.size(); ++p) {
    const Benchmark b = benchmarks[p];
    double top = 0;
    for (int edition : {1, 2}) {
      // The third quartile is included so that the whisker's upper end stays inside the plot;
      // slower runs do not stretch the axis.
      if (const Series* s = report.find(b, edition)) top = std::max({top, s->summary.q3, s->summary.median});
    }
    const double axis_max = nice_ceiling(top);
    const TimeUnit unit = unit_for(axis_max);
    const double left = kMargin + static_cast<double>(p) * kPanelWidth;
    const double plot_top = kTitleHeight + kPlotTop;
    const double plot_bottom = plot_top + kPlotHeight;
    // SVG's y grows downwards, so times are subtracted from the bottom: half of axis_max lies at
    // 270 - 80 = 190.
    auto y_of = [&](double seconds) { return plot_bottom - kPlotHeight * seconds / axis_max; };

    out += "<g>\n";
    out += "<text x=\"" + px(left + kAxisLeft) + "\" y=\"" + px(kTitleHeight + 20) +
           "\" font-weight=\"bold\">" + info(b).letter + "</text>\n";
    out += "<text x=\"" + px(left + kAxisLeft) + "\" y=\"" + px(kTitleHeight + 34) +
           "\" fill=\"#555\">" + xml_escaped(info(b).title) + "</text>\n";
    // The axis with its two labels.
    const double axis_x = left + kAxisLeft - 6;
    out += "<line x1=\"" + px(axis_x) + "\" y1=\"" + px(plot_top) + "\" x2=\"" + px(axis_x) +
           "\" y2=\"" + px(plot_bottom) + "\" stroke=\"#888\"/>\n";
    out += "<line x1=\"" + px(axis_x) + "\" y1=\"" + px(plot_bottom) + "\" x2=\"" +
           px(left + kPanelWidth - 10) + "\" y2=\"" + px(plot_bottom) + "\" stroke=\"#888\"/>\n";
    for (double tick : {0.0, axis_max}) {
      out += "<text x=\"" + px(axis_x - 4) + "\" y=\"" + px(y_of(tick) + 4) +
             "\" text-anchor=\"end\">" + xml_escaped(in_unit(tick, unit, tick == 0 ? 0 : 1) + " " + unit.name) +
             "</text>\n";
    }
    for (int edition : {1, 2}) {
      const Series* s = report.find(b, edition);
      if (s == nullptr) continue;
      const Summary& m = s->summary;
      // The place depends on the edition, not on what was found, so a missing series leaves its
      // slot empty. The bars start 56 and 120 units into the panel.
      const double x = left + kAxisLeft + 6 + (edition - 1) * (kBarWidth + kBarGap);
      const double mid = x + kBarWidth / 2.0;
      // A rect hangs from its upper edge, so it starts at the median and its height reaches down
      // to the axis.
      out += "<rect x=\"" + px(x) + "\" y=\"" + px(y_of(m.median)) + "\" width=\"" +
             std::to_string(kBarWidth) + "\" height=\"" + px(plot_bottom - y_of(m.median)) +
             "\" fill=\"" + kEditionColour[edition - 1] + "\"><title>" +
             xml_escaped(command_name(b, edition) + ": median " + in_unit(m.median, unit_for(m.median)) +
                         " " + unit_for(m.median).name + ", " + std::to_string(m.runs) + " runs") +
             "</title></rect>\n";
      // The whisker: the middle half of the runs.
      out += "<path d=\"M" + px(mid) + " " + px(y_of(m.q1)) + "V" + px(y_of(m.q3)) + "M" +
             px(mid - 8) + " " + px(y_of(m.q1)) + "h16M" + px(mid - 8) + " " + px(y_of(m.q3)) +
             "h16\" stroke=\"black\" fill=\"none\"/>\n";
      out += "<text x=\"" + px(mid) + "\" y=\"" + px(plot_bottom + 14) +
             "\" text-anchor=\"middle\">edition " + std::to_string(edition) + "</text>\n";
      out += "<text x=\"" + px(mid) + "\" y=\"" + px(plot_bottom + 28) +
             "\" text-anchor=\"middle\" fill=\"#555\">" +
             xml_escaped(in_unit(m.median, unit_for(m.median), 2) + " " + unit_for(m.median).name) +
             "</text>\n";
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace zembench::report
