// The trend chart of a history: small multiples, one panel per series with
// its own logarithmic axis, each build's ratio to the oldest as a line over
// the builds, its 95 % interval as a band around it, and a mark on every
// build whose step from the one before was called a change (or drift).
// Panels of their own keep twelve series and ten builds legible where one
// plot of twelve lines would not be.
#include "report/output/svg/svg.h"

#include <algorithm>
#include <cmath>

#include "report/output/svg/chart_parts.h"
#include "report/output/texts.h"

namespace zembench::report {
namespace {

constexpr double kFont = 11, kTitleFont = 14;
constexpr double kWidth = 1180, kMargin = 20;
constexpr double kHeadY = 22, kHeadLine = 17;
constexpr std::size_t kColumns = 4;
constexpr double kPanelGap = 14, kPanelHeight = 190;
// Within a panel: the title line, room for the axis labels on the left and
// the build numbers below.
constexpr double kPanelTitle = 18, kAxisRoom = 38, kBuildsRoom = 18, kPlotPad = 8;
constexpr const char* kLineColour = "#4878a8";

// The mark of a step: a triangle pointing up for slower, down for faster,
// a ring for drift; nothing for no difference.
std::string step_mark(double x, double y, Verdict v) {
  const char* colour = verdict_colour(v);
  if (v == Verdict::kSlower || v == Verdict::kFaster) {
    const double tip = v == Verdict::kSlower ? -7 : 7;
    return "<path d=\"M" + num(x - 6) + " " + num(y - tip / 2) + "L" + num(x) + " " + num(y + tip) +
           "L" + num(x + 6) + " " + num(y - tip / 2) + "Z\" fill=\"" + colour + "\"/>\n";
  }
  if (v == Verdict::kDrift) {
    return "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"5.5\" fill=\"none\" stroke=\"" +
           colour + "\" stroke-width=\"2\"/>\n";
  }
  return "";
}

}  // namespace

std::string history_svg(const History& h) {
  const std::size_t n = h.reports.size();
  const double text_room = kWidth - 2 * kMargin;
  std::vector<HeadLine> head;
  auto add = [&](const std::string& text, double font, const std::string& extra) {
    add_head_lines(head, text, text_room, font, extra);
  };
  add("Each series across " + std::to_string(n) +
          " builds, oldest first: the ratio of each build to build 1 with its 95 % interval",
      kTitleFont, " font-size=\"14\"");
  for (std::size_t i = 0; i < n; ++i) {
    std::string id = build_identity(h.reports[i].context);
    if (id.empty()) id = "no commit named";
    const std::string name = i < h.labels.size() ? h.labels[i] : "export " + std::to_string(i + 1);
    add(std::to_string(i + 1) + ": " + name + ", " + id, kFont, " fill=\"#555\"");
  }
  add("A mark shows a step from the build before called slower or faster; a ring, one that "
      "exports from different sessions could not tell from drift.",
      kFont, " fill=\"#555\"");
  const double last_head_y = kHeadY + kHeadLine * static_cast<double>(head.size() - 1);

  const std::vector<Series>& series = h.reports.front().series;
  const std::size_t rows = (series.size() + kColumns - 1) / kColumns;
  const double panel_width =
      (kWidth - 2 * kMargin - kPanelGap * static_cast<double>(kColumns - 1)) / kColumns;
  const double panels_top = last_head_y + 16;
  const double legend_y = panels_top + (kPanelHeight + kPanelGap) * static_cast<double>(rows) + 10;
  const double height = legend_y + kMargin;

  const std::string w = num(kWidth), ht = num(height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + ht +
         "\" viewBox=\"0 0 " + w + " " + ht + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  out += "<title>zembench-report: history of " + std::to_string(n) + " builds</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (std::size_t l = 0; l < head.size(); ++l)
    out += text_element(kMargin, kHeadY + kHeadLine * static_cast<double>(l), head[l].text,
                        head[l].extra);

  for (std::size_t p = 0; p < series.size(); ++p) {
    const Series& s = series[p];
    const double left = kMargin + (panel_width + kPanelGap) * static_cast<double>(p % kColumns);
    const double top = panels_top + (kPanelHeight + kPanelGap) * static_cast<double>(p / kColumns);
    const double plot_left = left + kAxisRoom, plot_right = left + panel_width - kPlotPad;
    // Room above the highest point for the mark of a change.
    const double plot_top = top + kPanelTitle + kPlotPad + 4;
    const double plot_bottom = top + kPanelHeight - kBuildsRoom;

    // Build 1 is the scale's 1; every later build its comparison with it.
    std::vector<const SeriesComparison*> level(n, nullptr);
    std::vector<double> bounds;
    for (std::size_t k = 1; k < n; ++k) {
      level[k] = find_series(h.from_oldest[k - 1], s.benchmark, s.edition);
      if (level[k] != nullptr) bounds.insert(bounds.end(), {level[k]->ci_low, level[k]->ci_high});
    }
    const LogAxis axis = log_axis(bounds, 0.02, plot_bottom, plot_top);
    auto x_of = [&](std::size_t k) {
      return n < 2 ? plot_left
                   : plot_left + (plot_right - plot_left) * static_cast<double>(k) /
                                     static_cast<double>(n - 1);
    };

    out += "<g>\n";
    out += "<rect x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" + num(panel_width) +
           "\" height=\"" + num(kPanelHeight) + "\" fill=\"#fafafa\" stroke=\"#ccc\"/>\n";
    out += text_element(left + 6, top + 14, command_name(s.benchmark, s.edition),
                        " font-weight=\"bold\"");
    if (const SeriesComparison* o = find_series(h.overall, s.benchmark, s.edition)) {
      out += text_element(left + panel_width - 6, top + 14,
                          std::to_string(n) + " / 1: " +
                              interval_text(o->ratio, o->ci_low, o->ci_high, o->has_interval),
                          std::string(" font-size=\"10\" text-anchor=\"end\" fill=\"") +
                              verdict_colour(o->verdict) + "\"");
    }
    for (double t : log_ticks(axis, 14)) {
      const double y = axis.x(t);
      out += text_element(plot_left - 4, y + 3.5, tick_label(t),
                          " font-size=\"10\" text-anchor=\"end\" fill=\"#555\"");
      out += "<line x1=\"" + num(plot_left) + "\" y1=\"" + num(y) + "\" x2=\"" + num(plot_right) +
             "\" y2=\"" + num(y) + "\" stroke=\"" + (t == 1 ? "#000" : "#ddd") + "\"/>\n";
    }
    for (std::size_t k = 0; k < n; ++k) {
      out += text_element(x_of(k), plot_bottom + 13, std::to_string(k + 1),
                          " font-size=\"10\" text-anchor=\"middle\" fill=\"#555\"");
    }

    // The band: up along the upper ends of the intervals, back along the
    // lower ones; build 1 has no interval against itself.
    std::string upper = "M" + num(x_of(0)) + " " + num(axis.x(1)), lower, line = upper;
    for (std::size_t k = 1; k < n; ++k) {
      if (level[k] == nullptr) continue;
      upper += "L" + num(x_of(k)) + " " + num(axis.x(level[k]->ci_high));
      lower = "L" + num(x_of(k)) + " " + num(axis.x(level[k]->ci_low)) + lower;
      line += "L" + num(x_of(k)) + " " + num(axis.x(level[k]->ratio));
    }
    out += "<path class=\"band\" d=\"" + upper + lower + "Z\" fill=\"" + kLineColour +
           "\" fill-opacity=\"0.22\" stroke=\"none\"/>\n";
    out += "<path class=\"trend\" d=\"" + line + "\" fill=\"none\" stroke=\"" + kLineColour +
           "\" stroke-width=\"1.8\"/>\n";
    for (std::size_t k = 0; k < n; ++k) {
      const double y = k == 0 ? axis.x(1) : level[k] ? axis.x(level[k]->ratio) : -1;
      if (y < 0) continue;
      out += "<circle cx=\"" + num(x_of(k)) + "\" cy=\"" + num(y) + "\" r=\"2.5\" fill=\"" +
             kLineColour + "\"/>\n";
      if (k == 0) continue;
      const SeriesComparison* step = find_series(h.steps[k - 1], s.benchmark, s.edition);
      if (step == nullptr) continue;
      const std::string mark = step_mark(x_of(k), y, step->verdict);
      if (!mark.empty()) {
        out +=
            "<g class=\"change\" data-step=\"" + std::to_string(k + 1) + "\">\n" + mark + "</g>\n";
      }
    }
    out += "</g>\n";
  }

  // The legend: the marks and the band.
  double x = kMargin;
  auto item = [&](const std::string& mark, double width, const std::string& label) {
    out += mark;
    out += text_element(x + width + 6, legend_y + 4, label);
    x += width + 6 + text_width(label, kFont) + 22;
  };
  item(step_mark(x + 6, legend_y, Verdict::kSlower), 12, "step called slower");
  item(step_mark(x + 6, legend_y, Verdict::kFaster), 12, "step called faster");
  item(step_mark(x + 6, legend_y, Verdict::kDrift), 12, "drift? (between sessions)");
  item("<rect x=\"" + num(x) + "\" y=\"" + num(legend_y - 6) +
           "\" width=\"24\" height=\"12\" fill=\"" + kLineColour +
           "\" fill-opacity=\"0.22\"/>\n<path d=\"M" + num(x) + " " + num(legend_y) +
           "h24\" stroke=\"" + kLineColour + "\" stroke-width=\"1.8\"/>\n",
       24, "each build against build 1, with its 95 % interval");
  out += "</svg>\n";
  return out;
}

}  // namespace zembench::report
