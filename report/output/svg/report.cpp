/*
 * Builds one report's bar chart as a single SVG string. The heading comes first: it is wrapped to
 * the chart's width, and its line count decides where the panels start and how tall the canvas is.
 * Each benchmark then gets a panel with its own scale, found from the figures of both editions
 * before anything is drawn. The closure that maps seconds to a y coordinate on that scale is
 * shared by bars, whiskers, axis labels and process marks, so they agree. Elements are appended in
 * paint order, so later ones lie on top.
 */
#include "report/output/svg/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "report/model/utf8.h"
#include "report/output/svg/chart_parts.h"
#include "report/stats/blocks.h"

namespace zembench::report {
namespace {

// A panel's height is the 60 above the plot, the 160 of the plot and 40 for the captions below it.
constexpr int kPanelWidth = 200, kPanelHeight = 260;
// kTitleHeight is where the panels start when title and subtitle take one line each; longer
// headings push them down.
constexpr int kMargin = 20, kTitleHeight = 60;
constexpr int kPlotTop = 60, kPlotHeight = 160, kAxisLeft = 50;
constexpr int kBarWidth = 46, kBarGap = 18, kCaptionLeft = 10;
constexpr int kNarrowest = 560;
// The sizes the wrapping measures with. They must match the font sizes written literally in the
// markup, 11 on the root element and 14 on the title lines, or lines would break at the wrong
// width.
constexpr double kFont = 11, kTitleFont = 14;
// Baselines of the title's first line and the step to its next lines and
// to the subtitle's; a legend entry's width and its gap to the subtitle.
constexpr double kTitleY = 22, kTitleLine = 18, kSubtitleLine = 14;
constexpr double kLegendEntryWidth = 90, kLegendGap = 10;
constexpr const char* kEditionColour[] = {"#4878a8", "#d08030"};

// The format must take exactly one double. Output beyond 63 characters is cut by snprintf rather
// than overrunning the buffer.
std::string fmt(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

// One decimal is a tenth of a pixel, enough for placement, and keeps the markup short.
std::string px(double v) { return fmt("%.1f", v); }

// An axis maximum of 1, 2 or 5 times a power of ten at or above the value.
double nice_ceiling(double v) {
  // Zero, negative and NaN all fail this test. The tiny positive result keeps the scale's division
  // by the axis maximum defined.
  if (!(v > 0)) return 1e-6;
  const double power = std::pow(10.0, std::floor(std::log10(v)));
  // For 0.00035 the power is 0.0001; steps 1 and 2 fall short, so 5 gives 0.0005. The tolerance
  // keeps a value that is a step but for rounding, such as a hair over 0.0002, from jumping to the
  // next one.
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * power >= v * (1 - 1e-12)) return step * power;
  }
  // Reached only if rounding in the logarithm left the power too small for every step.
  return 10 * power;
}

}  // namespace

namespace {

// A series' figures as the chart draws them: over its processes when it
// was measured in blocks, else over its runs.
Summary figures_of(const Series& s) { return s.blocks.empty() ? s.summary : process_summary(s); }

// Each process's median as a dot on the bar, and where the processes fall
// into two speeds, a line across the bar at each, named in its title, and
// "two speeds" in the line's colour under the bar at caption_y.
template <typename YOf>
std::string process_marks(const Series& s, double x, double caption_y, const YOf& y_of) {
  std::string out;
  const double mid = x + kBarWidth / 2.0;
  for (const Block& b : s.blocks) {
    out += "<circle cx=\"" + px(mid) + "\" cy=\"" + px(y_of(b.median)) +
           "\" r=\"1.5\" fill=\"#222\" fill-opacity=\"0.6\"/>\n";
  }
  if (const std::optional<TwoSpeeds> t = two_speeds(block_medians(s))) {
    // Both speeds are given in the fast one's unit, so the two numbers can be compared directly.
    const TimeUnit u = unit_for(t->fast);
    const std::string what = command_name(s.benchmark, s.edition) + ": two speeds, " +
                             in_unit(t->fast, u) + " and " + in_unit(t->slow, u) + " " + u.name +
                             ", " + std::to_string(t->slow_processes) + " of " +
                             std::to_string(t->processes) + " processes slow";
    // The lines stick out 3 pixels on either side of the bar, which keeps them apart from the
    // bar's own top edge.
    for (double level : {t->fast, t->slow}) {
      out += "<line x1=\"" + px(x - 3) + "\" y1=\"" + px(y_of(level)) + "\" x2=\"" +
             px(x + kBarWidth + 3) + "\" y2=\"" + px(y_of(level)) +
             "\" stroke=\"#c08a20\" stroke-width=\"2\"><title>" + xml_escaped(what) +
             "</title></line>\n";
    }
    out += "<text x=\"" + px(mid) + "\" y=\"" + px(caption_y) +
           "\" text-anchor=\"middle\" font-size=\"10\" fill=\"#a07010\">two speeds<title>" +
           xml_escaped(what) + "</title></text>\n";
  }
  return out;
}

// One series with blocks is enough to switch the heading of the whole chart.
bool measured_in_blocks(const Report& report) {
  for (const Series& s : report.series) {
    if (!s.blocks.empty()) return true;
  }
  return false;
}

}  // namespace

std::string to_svg(const Report& report) {
  const std::vector<Benchmark> benchmarks = benchmarks_of(report);
  // A report without series still gets the width of one panel. Three panels give 40 + 600 = 640;
  // one or two fall below the minimum and take 560.
  const int panels = std::max<int>(1, static_cast<int>(benchmarks.size()));
  // Wide enough for the title, the context line and the legend beside it.
  const int width = std::max(2 * kMargin + panels * kPanelWidth, kNarrowest);
  // The editions present, for the legend.
  std::vector<int> editions;
  // Each edition enters at most once, in ascending order, and its place in the list becomes its
  // place in the legend.
  for (int edition : {1, 2}) {
    for (const Series& s : report.series) {
      if (s.edition == edition) {
        editions.push_back(edition);
        break;
      }
    }
  }
  // The title with the build, then the processor and date beside the
  // legend, each wrapped rather than cut; the panels start below them.
  const Context& c = report.context;
  const std::vector<std::string> title =
      wrapped(std::string(measured_in_blocks(report)
                              ? "Medians of processes (dots), median and quartiles — "
                              : "Median time per run, whiskers from first to third quartile — ") +
                  c.compiler +
                  (c.build_type.empty() ? "" : " (" + c.build_type + ")"),
              width - 2 * kMargin, kTitleFont);
  const double legend_width = kLegendEntryWidth * static_cast<double>(editions.size());
  // The subtitle shares its rows with the legend, so the legend's width is taken off first: at
  // width 560 with two editions, 560 - 40 - 180 - 10 leaves 330.
  const std::vector<std::string> subtitle =
      wrapped(c.cpu + (c.cpu.empty() || c.date.empty() ? "" : ", ") + c.date,
              width - 2 * kMargin - legend_width - kLegendGap, kFont);
  const double subtitle_y = kTitleY + kTitleLine * static_cast<double>(title.size());
  const double panels_top = subtitle_y + kSubtitleLine * static_cast<double>(subtitle.size() - 1) +
                            (kTitleHeight - kTitleY - kTitleLine);
  const long height = std::lround(panels_top + kPanelHeight + kMargin);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  std::string editions_text;
  for (int edition : editions)
    editions_text +=
        (editions_text.empty() ? " of edition " : " and edition ") + std::to_string(edition);
  out += "<title>zembench-report: median times" + editions_text + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (std::size_t l = 0; l < title.size(); ++l) {
    out += "<text x=\"" + std::to_string(kMargin) + "\" y=\"" +
           px(kTitleY + kTitleLine * static_cast<double>(l)) + "\" font-size=\"14\">" +
           xml_escaped(title[l]) + "</text>\n";
  }
  for (std::size_t l = 0; l < subtitle.size(); ++l) {
    out += "<text x=\"" + std::to_string(kMargin) + "\" y=\"" +
           px(subtitle_y + kSubtitleLine * static_cast<double>(l)) + "\" fill=\"#555\">" +
           xml_escaped(subtitle[l]) + "</text>\n";
  }
  for (std::size_t e = 0; e < editions.size(); ++e) {
    // The legend is aligned to the right margin: at width 560 two entries start at 360 and 450.
    const double x = width - kMargin - legend_width + kLegendEntryWidth * static_cast<double>(e);
    out += "<rect x=\"" + px(x) + "\" y=\"" + px(subtitle_y - 10) +
           "\" width=\"12\" height=\"12\" fill=\"" + kEditionColour[editions[e] - 1] + "\"/>\n";
    out += "<text x=\"" + px(x + 16) + "\" y=\"" + px(subtitle_y) + "\">edition " +
           std::to_string(editions[e]) + "</text>\n";
  }

  for (std::size_t p = 0; p < benchmarks.size(); ++p) {
    const Benchmark b = benchmarks[p];
    double top = 0;
    for (int edition : {1, 2}) {
      if (const Series* s = report.find(b, edition)) {
        const Summary m = figures_of(*s);
        // Both editions feed one maximum so that their bars share a scale. A series in blocks adds
        // its maximum, because every process is drawn as a dot and the slowest has to fit in the
        // plot.
        top = std::max({top, m.q3, m.median, s->blocks.empty() ? 0.0 : m.max});
      }
    }
    const double axis_max = nice_ceiling(top);
    const TimeUnit unit = unit_for(axis_max);
    const double left = kMargin + static_cast<double>(p) * kPanelWidth;
    const double plot_top = panels_top + kPlotTop;
    const double plot_bottom = plot_top + kPlotHeight;
    // SVG's y grows downwards, so times are subtracted from the bottom: 0 lands on plot_bottom,
    // axis_max on plot_top, and 0.00035 on an axis to 0.0005 lies 112 of 160 pixels up.
    auto y_of = [&](double seconds) { return plot_bottom - kPlotHeight * seconds / axis_max; };

    out += "<g>\n";
    // The letter, then the title on two lines ("transcendental functions",
    // "1000 passes"), so that it stays inside its panel.
    const double caption_x = left + kCaptionLeft;
    out += "<text x=\"" + px(caption_x) + "\" y=\"" + px(panels_top + 16) +
           "\" font-weight=\"bold\">" + info(b).letter + "</text>\n";
    const std::string title = info(b).title;
    const std::size_t comma = title.find(", ");
    // Without a comma, substr takes the whole title as the first line and the second stays empty,
    // which the loop below skips.
    const std::string lines[] = {title.substr(0, comma), comma == std::string::npos
                                                             ? std::string()
                                                             : title.substr(comma + 2)};
    for (int l = 0; l < 2; ++l) {
      if (lines[l].empty()) continue;
      out += "<text x=\"" + px(caption_x) + "\" y=\"" + px(panels_top + 30 + 14 * l) +
             "\" fill=\"#555\">" +
             xml_escaped(fitted(lines[l], kPanelWidth - kCaptionLeft - 4, kFont)) + "</text>\n";
    }
    // The axis with its two labels.
    const double axis_x = left + kAxisLeft - 6;
    out += "<line x1=\"" + px(axis_x) + "\" y1=\"" + px(plot_top) + "\" x2=\"" + px(axis_x) +
           "\" y2=\"" + px(plot_bottom) + "\" stroke=\"#888\"/>\n";
    out += "<line x1=\"" + px(axis_x) + "\" y1=\"" + px(plot_bottom) + "\" x2=\"" +
           px(left + kPanelWidth - 10) + "\" y2=\"" + px(plot_bottom) + "\" stroke=\"#888\"/>\n";
    // Only the two ends of the axis are labelled, both in the unit chosen for its maximum.
    for (double tick : {0.0, axis_max}) {
      out += "<text x=\"" + px(axis_x - 4) + "\" y=\"" + px(y_of(tick) + 4) +
             "\" text-anchor=\"end\">" +
             xml_escaped(in_unit(tick, unit, tick == 0 ? 0 : 1) + " " + unit.name) + "</text>\n";
    }
    for (int edition : {1, 2}) {
      const Series* s = report.find(b, edition);
      if (s == nullptr) continue;
      const Summary m = figures_of(*s);
      // The slot depends on the edition alone: offsets 56 and 120 from the panel's left edge. An
      // edition without a series leaves its slot empty, and the other keeps its place and colour.
      const double x = left + kAxisLeft + 6 + (edition - 1) * (kBarWidth + kBarGap);
      const double mid = x + kBarWidth / 2.0;
      // The height is measured from the median's y down to the baseline, so the bar stands on the
      // axis. The tooltip picks the unit from the median, which may differ from the axis's.
      out += "<rect x=\"" + px(x) + "\" y=\"" + px(y_of(m.median)) + "\" width=\"" +
             std::to_string(kBarWidth) + "\" height=\"" + px(plot_bottom - y_of(m.median)) +
             "\" fill=\"" + kEditionColour[edition - 1] + "\"><title>" +
             xml_escaped(
                 command_name(b, edition) + ": median " + in_unit(m.median, unit_for(m.median)) +
                 " " + unit_for(m.median).name + ", " + std::to_string(s->times.size()) + " runs" +
                 (s->blocks.empty() ? std::string()
                                    : " in " + std::to_string(s->blocks.size()) + " processes")) +
             "</title></rect>\n";
      // The whisker: the middle half of the runs.
      out += "<path d=\"M" + px(mid) + " " + px(y_of(m.q1)) + "V" + px(y_of(m.q3)) + "M" +
             px(mid - 8) + " " + px(y_of(m.q1)) + "h16M" + px(mid - 8) + " " + px(y_of(m.q3)) +
             "h16\" stroke=\"black\" fill=\"none\"/>\n";
      // Drawn after bar and whisker so that the dots and lines stay visible on them. The caption
      // takes the third row under the bar, below the edition at 14 and the median at 28.
      if (!s->blocks.empty()) out += process_marks(*s, x, plot_bottom + 42, y_of);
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
