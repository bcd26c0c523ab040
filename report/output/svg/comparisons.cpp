// The SVG chart of a comparison: a title with both builds, a header row,
// one row per series (its name, the forest plot of the ratio, the ratio as
// text, the verdict, and the runs of both builds divided by the old
// median), then the geometric mean and a legend.  Both plots have
// logarithmic axes, so that 0.5 and 2 lie equally far from 1.
#include "report/output/svg/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "report/output/svg/chart_parts.h"
#include "report/output/texts.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

// These sizes only feed the width estimates. They must agree with the font-size=\"11\" on the svg
// element and the font-size=\"14\" given to the title, or lines would be wrapped for another size
// than the one drawn.
constexpr double kFont = 11, kTitleFont = 14;
constexpr double kWidth = 920, kMargin = 20;
constexpr double kLabelX = 20;
// The columns stand at fixed positions from left to right, so text in one must end before the next
// begins: a series name has the 110 pixels from 20 to 130.
constexpr double kForestLeft = 130, kForestRight = 430;
constexpr double kRatioX = 445, kVerdictX = 612;
constexpr double kRunsLeft = 715, kRunsRight = 900;
constexpr double kRowHeight = 30;
// The baseline of the chart's first line and the step to each next one.
constexpr double kHeadY = 22, kHeadLine = 17;
// Used for the runs in the rows and for the legend's swatches, which keeps the two in step.
constexpr const char* kOldColour = "#4878a8";
constexpr const char* kNewColour = "#d08030";

// The times of one side divided by the old median: every run, or for a
// series read from a summary alone its minimum, median and maximum.
std::vector<double> relative_runs(const Series* s, double old_median) {
  std::vector<double> out;
  // Written as a negation so that a NaN median is refused together with zero and negative ones.
  // The empty result tells callers that there is nothing to draw or to count.
  if (s == nullptr || !(old_median > 0)) return out;
  if (s->times.empty()) {
    for (double v : {s->summary.min, s->summary.median, s->summary.max})
      out.push_back(v / old_median);
  } else {
    for (double v : s->times) out.push_back(v / old_median);
  }
  return out;
}

}  // namespace

namespace {

// The title, the method, both builds with their machine state and, for
// two sessions, the drift warning: each wrapped to the width, never cut.
std::vector<HeadLine> comparison_head(const Comparison& c) {
  // 920 less 20 at each side leaves 880 pixels for a heading line.
  const double text_room = kWidth - 2 * kMargin;
  std::vector<HeadLine> head;
  auto add = [&](const std::string& text, double font, const std::string& extra) {
    add_head_lines(head, text, text_room, font, extra);
  };
  add("Ratio new / old of the medians with its 95 % confidence interval", kTitleFont,
      " font-size=\"14\"");
  // Without this check an empty method would leave a bare \"method:\" in the heading.
  if (!c.method.empty()) add("method: " + c.method, kFont, " fill=\"#555\"");
  for (const auto& [name, side] : {std::pair{"old", &c.older}, std::pair{"new", &c.newer}}) {
    add(std::string(name) + ": " + build_text(side->context) + "; " +
            machine_state_text(side->context.machine_state),
        kFont, " fill=\"#555\"");
  }
  if (!c.one_session) {
    add("Two sessions: the drift between them is not in the intervals (--against measures both "
        "in one).",
        kFont, " fill=\"#a04000\"");
  }
  return head;
}

// The runs' axis spans the middle 98 % of all runs, so that a few
// preempted runs do not squeeze the rest into a corner.
LogAxis runs_axis(const Comparison& c) {
  std::vector<double> all_runs;
  for (const SeriesComparison& s : c.series) {
    for (const Report* side : {&c.older, &c.newer}) {
      // Both sides are divided by the same old median, so a run of the new build at 0.5 took half
      // the time of the old build's median run.
      const std::vector<double> r = relative_runs(side->find(s.benchmark, s.edition), s.old_median);
      all_runs.insert(all_runs.end(), r.begin(), r.end());
    }
  }
  std::vector<double> run_bounds;
  // quantile is asked only when there are runs; otherwise the empty bounds give the smallest axis
  // around 1. If 5 of 1000 runs are far too slow, the 0.99 quantile stays below them and they are
  // drawn at the right end, where LogAxis::x clamps them.
  if (!all_runs.empty()) run_bounds = {quantile(all_runs, 0.01), quantile(all_runs, 0.99)};
  // The axis covers at least 1 / 1.05 to 1.05, so that very steady runs are not spread over the
  // whole column.
  return log_axis(run_bounds, 0.05, kRunsLeft, kRunsRight);
}

// Column titles and the two axes' ticks, with grid lines through the rows.
std::string comparison_columns(const LogAxis& forest, const LogAxis& runs, double header_y,
                               double ticks_y, double rows_bottom) {
  std::string out;
  out += text_element(kLabelX, header_y, "series", " font-weight=\"bold\"");
  out += text_element((kForestLeft + kForestRight) / 2, header_y, "new / old, 95 % interval",
                      " font-weight=\"bold\" text-anchor=\"middle\"");
  out += text_element(kRatioX, header_y, "ratio [interval]", " font-weight=\"bold\"");
  out += text_element(kVerdictX, header_y, "verdict", " font-weight=\"bold\"");
  out += text_element((kRunsLeft + kRunsRight) / 2, header_y, "runs / old median",
                      " font-weight=\"bold\" text-anchor=\"middle\"");
  // Grid lines start 6 pixels below the baseline of the tick labels, clear of their digits.
  const double grid_top = ticks_y + 6;
  for (const LogAxis* axis : {&forest, &runs}) {
    // Ticks closer than 34 pixels are dropped, which leaves room for the labels centred on them.
    for (double t : log_ticks(*axis, 34)) {
      const double x = axis->x(t);
      out += text_element(x, ticks_y, tick_label(t), " text-anchor=\"middle\" fill=\"#555\"");
      // The exact comparison with 1 works because log_ticks puts the literal 1 into its list. That
      // line, where both builds are equal, is black and thicker than the others.
      out += "<line x1=\"" + num(x) + "\" y1=\"" + num(grid_top) + "\" x2=\"" + num(x) +
             "\" y2=\"" + num(rows_bottom) + "\" stroke=\"" + (t == 1 ? "#000" : "#ddd") + "\"" +
             (t == 1 ? " stroke-width=\"1.2\"" : "") + "/>\n";
    }
  }
  return out;
}

// A ratio on the forest plot: its interval as a bar, the ratio as a dot or,
// for the geometric mean, a diamond.
std::string forest_mark(const LogAxis& forest, double y_mid, double ratio, double low, double high,
                        const char* colour, bool diamond) {
  // One path draws the bar and a cap at each end: M moves the pen, H draws across to the upper
  // bound, and each v8 draws a cap from 4 pixels above the middle to 4 below. Bounds beyond the
  // axis are clamped to its ends by LogAxis::x.
  std::string m = "<path d=\"M" + num(forest.x(low)) + " " + num(y_mid) + "H" +
                  num(forest.x(high)) + "M" + num(forest.x(low)) + " " + num(y_mid - 4) + "v8M" +
                  num(forest.x(high)) + " " + num(y_mid - 4) + "v8\" stroke=\"" + colour +
                  "\" stroke-width=\"1.5\" fill=\"none\"/>\n";
  const double x = forest.x(ratio);
  if (diamond) {
    // The diamond's four corners lie 6 pixels from its centre, and Z closes the outline for the
    // fill.
    m += "<path d=\"M" + num(x - 6) + " " + num(y_mid) + "L" + num(x) + " " + num(y_mid - 6) + "L" +
         num(x + 6) + " " + num(y_mid) + "L" + num(x) + " " + num(y_mid + 6) + "Z\" fill=\"" +
         colour + "\"/>\n";
  } else {
    m += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y_mid) + "\" r=\"4\" fill=\"" + colour +
         "\"/>\n";
  }
  return m;
}

// The row of series i, centred on mid: its name, the ratio on the forest
// plot and as text, the verdict, and both builds' runs.
std::string comparison_row(const Comparison& c, std::size_t i, double mid, const LogAxis& forest,
                           const LogAxis& runs) {
  const SeriesComparison& s = c.series[i];
  const char* colour = verdict_colour(s.verdict);
  std::string out;
  // Every second row gets a grey band, drawn before the row's own marks because later SVG elements
  // paint over earlier ones. It reaches 4 pixels past the margins on both sides.
  if (i % 2 == 1) {
    out += "<rect x=\"" + num(kMargin - 4) + "\" y=\"" + num(mid - kRowHeight / 2) + "\" width=\"" +
           num(kWidth - 2 * kMargin + 8) + "\" height=\"" + num(kRowHeight) +
           "\" fill=\"#f4f4f4\"/>\n";
  }
  out += "<g>\n";
  // y is the baseline of the text, so 4 pixels below the row's centre makes 11 px letters look
  // centred.
  out += text_element(kLabelX, mid + 4, command_name(s.benchmark, s.edition));
  out += forest_mark(forest, mid, s.ratio, s.ci_low, s.ci_high, colour, false);
  out +=
      text_element(kRatioX, mid + 4, interval_text(s.ratio, s.ci_low, s.ci_high, s.has_interval));
  // The verdict has the colour of the dot and interval in the same row; all verdicts but no
  // difference are also bold, so they stand out without colour.
  out += text_element(kVerdictX, mid + 4, verdict_word(s.verdict),
                      std::string(" fill=\"") + colour + "\"" +
                          (s.verdict == Verdict::kNoDifference ? "" : " font-weight=\"bold\""));
  // Both builds' runs: a short stroke per run, old above new, and a
  // longer black one at each median.
  for (const auto& [side, offset, stroke] :
       {std::tuple{&c.older, -6.0, kOldColour}, std::tuple{&c.newer, 6.0, kNewColour}}) {
    // The series may be absent on one side. relative_runs then returns an empty list and the loop
    // moves on before series is dereferenced for the median below.
    const Series* series = side->find(s.benchmark, s.edition);
    const std::vector<double> r = relative_runs(series, s.old_median);
    if (r.empty()) continue;
    std::string d;
    // All strokes of one build go into a single path, however many runs there are. Around a centre
    // of 100 the old runs reach from 91 to 97 and the new ones from 103 to 109, so the builds do
    // not overlap.
    for (double v : r) d += "M" + num(runs.x(v)) + " " + num(mid + offset - 3) + "v6";
    out +=
        "<path d=\"" + d + "\" stroke=\"" + stroke + "\" stroke-opacity=\"0.5\" fill=\"none\"/>\n";
    // The division needs no check of its own: r is empty when old_median is not positive, and that
    // case has already been left. The median stroke is 10 pixels high against 6 for a run, so it
    // shows among them.
    const double m = runs.x(series->summary.median / s.old_median);
    out += "<path d=\"M" + num(m) + " " + num(mid + offset - 5) +
           "v10\" stroke=\"#000\" stroke-width=\"2\"/>\n";
  }
  out += "</g>\n";
  return out;
}

// The row of the geometric mean, centred on mid, below a rule.
std::string geomean_row(const Geomean& g, double mid, const LogAxis& forest) {
  std::string out;
  // The rule lies on the upper edge of this row, half a row above its centre, and separates the
  // mean from the series.
  out += "<line x1=\"" + num(kMargin) + "\" y1=\"" + num(mid - kRowHeight / 2) + "\" x2=\"" +
         num(kWidth - kMargin) + "\" y2=\"" + num(mid - kRowHeight / 2) + "\" stroke=\"#888\"/>\n";
  out += text_element(kLabelX, mid + 4, "geometric mean", " font-weight=\"bold\"");
  // A black diamond instead of a coloured dot, since the mean has no verdict in this chart.
  out += forest_mark(forest, mid, g.ratio, g.ci_low, g.ci_high, "#000", true);
  out += text_element(kRatioX, mid + 4, interval_text(g.ratio, g.ci_low, g.ci_high, g.has_interval),
                      " font-weight=\"bold\"");
  return out;
}

// The legend: the verdicts' colours and the two builds' runs.
std::string comparison_legend(double legend_y) {
  std::string out;
  double x = kMargin;
  // Each call draws one entry and moves x, captured by reference, to where the next begins. The
  // order of the calls below is therefore the order on the page.
  auto swatch = [&](const char* colour, const std::string& label) {
    // The square starts 9 pixels above the baseline and ends 1 below it, level with its label.
    out += "<rect x=\"" + num(x) + "\" y=\"" + num(legend_y - 9) +
           "\" width=\"10\" height=\"10\" fill=\"" + colour + "\"/>\n";
    out += text_element(x + 14, legend_y, label);
    // The step is the label's offset, its estimated width and a gap of 18. An 11-character label
    // such as \"runs of old\" takes 72.6 pixels at 11 px, so the next entry starts 104.6 further
    // right.
    x += 14 + text_width(label, kFont) + 18;
  };
  for (Verdict v : {Verdict::kFaster, Verdict::kSlower, Verdict::kNoDifference}) {
    swatch(
        verdict_colour(v),
        std::string("new is ") + (v == Verdict::kNoDifference ? "not different" : verdict_name(v)));
  }
  swatch(kOldColour, "runs of old");
  swatch(kNewColour, "runs of new");
  return out;
}

}  // namespace

// Lays the chart out from top to bottom before writing it. The heading is wrapped first, because
// its number of lines moves everything below; the two axes are then fixed once and shared by the
// column grid and the rows, so that marks and grid lines agree.
std::string comparison_to_svg(const Comparison& c) {
  const std::vector<HeadLine> head = comparison_head(c);
  // The subtraction cannot wrap around: the title is always added, and wrapped returns at least
  // one line.
  const double last_head_y = kHeadY + kHeadLine * static_cast<double>(head.size() - 1);

  const std::size_t rows = c.series.size() + (c.geomean ? 1 : 0);
  // With 6 heading lines the last baseline is 22 + 5 * 17 = 107, the column titles stand at 136,
  // the ticks at 152 and the first row's centre at 177. Twelve series and the mean then end at
  // 552, the legend stands at 576 and the chart is 596 high.
  const double header_y = last_head_y + 29;  // baseline of the column titles
  const double ticks_y = header_y + 16;
  const double first_row = ticks_y + 10 + kRowHeight / 2;  // centre of the first row
  const double rows_bottom = first_row - kRowHeight / 2 + kRowHeight * static_cast<double>(rows);
  const double legend_y = rows_bottom + 24;
  const double height = legend_y + kMargin;

  // The ends of the intervals count as well as the ratios, so that the widest bar fits on the
  // axis. log_axis passes over bounds that are not positive and finite.
  std::vector<double> bounds;
  for (const SeriesComparison& s : c.series)
    bounds.insert(bounds.end(), {s.ci_low, s.ci_high, s.ratio});
  if (c.geomean) bounds.insert(bounds.end(), {c.geomean->ci_low, c.geomean->ci_high});
  // At least 1 / 1.02 to 1.02 is shown, so tiny differences do not fill the plot.
  const LogAxis forest = log_axis(bounds, 0.02, kForestLeft, kForestRight);
  const LogAxis runs = runs_axis(c);

  const std::string w = num(kWidth), h = num(height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  out += "<title>zembench-report: comparison of two builds, new / old</title>\n";
  // The white ground comes before all other shapes, as it would cover whatever was drawn earlier.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (std::size_t l = 0; l < head.size(); ++l)
    out += text_element(kMargin, kHeadY + kHeadLine * static_cast<double>(l), head[l].text,
                        head[l].extra);
  out += comparison_columns(forest, runs, header_y, ticks_y, rows_bottom);
  for (std::size_t i = 0; i < c.series.size(); ++i)
    out += comparison_row(c, i, first_row + kRowHeight * static_cast<double>(i), forest, runs);
  // The mean takes the place after the last series, the one that rows counted for it above.
  if (c.geomean) {
    out += geomean_row(*c.geomean, first_row + kRowHeight * static_cast<double>(c.series.size()),
                       forest);
  }
  out += comparison_legend(legend_y);
  out += "</svg>\n";
  return out;
}

namespace {

// One colour per build other than the baseline, told apart in print too.
constexpr const char* kBuildColours[] = {"#d08030", "#4878a8", "#7a4aa0", "#2a8a8a", "#a0522d",
                                         "#c03080", "#607020", "#505050", "#b08000"};
constexpr double kSubRow = 15;  // one build's line within a series' row
// There is no column for runs in this chart, so the forest plot can be wider than in the
// comparison of two builds.
constexpr double kBuildsForestLeft = 130, kBuildsForestRight = 540;
constexpr double kBuildNumberX = 556, kBuildRatioX = 575, kBuildVerdictX = 760;

const char* build_colour(std::size_t i) {
  // The colours repeat after the ninth: index 9 gets the colour of index 0 again.
  return kBuildColours[i % (sizeof kBuildColours / sizeof kBuildColours[0])];
}

}  // namespace

// The chart of a session of several builds: per series a row with a line
// for every build other than the baseline (its ratio with the interval, in
// the build's colour, the ratio as text and the verdict), then the
// geometric means, on one logarithmic axis around the baseline's 1.
std::string builds_to_svg(const BuildsComparison& c) {
  const double text_room = kWidth - 2 * kMargin;
  std::vector<HeadLine> head;
  auto add = [&](const std::string& text, double font, const std::string& extra) {
    add_head_lines(head, text, text_room, font, extra);
  };
  // Builds are counted from 0 in the data and from 1 on the page; the labels below add 1 in the
  // same way.
  const std::string base = std::to_string(c.baseline + 1);
  add("Ratio of each build to build " + base + " with its 95 % confidence interval", kTitleFont,
      " font-size=\"14\"");
  add("method: " + c.method, kFont, " fill=\"#555\"");
  for (std::size_t b = 0; b < c.reports.size(); ++b) {
    // Finds the place of report b in build_of, since a build's colour goes by its place among the
    // others, as it does in the rows. With build 0 as baseline and build_of {1, 2}, report 2 has k
    // = 1 and so the second colour. For the baseline k is not used: its line is black.
    std::size_t k = 0;
    while (k < c.build_of.size() && c.build_of[k] != b) ++k;
    const std::string colour = b == c.baseline ? "#000" : build_colour(k);
    add(std::to_string(b + 1) + (b == c.baseline ? " (baseline)" : "") + ": " + c.labels[b] +
            ", " + build_text(c.reports[b].context),
        kFont, " fill=\"" + colour + "\"");
  }
  const double last_head_y = kHeadY + kHeadLine * static_cast<double>(head.size() - 1);
  const std::size_t others = c.against_baseline.size();
  // One line of 15 pixels per other build and 10 for the space around them: three builds give 55.
  // The minimum of one keeps a sensible height when there are none.
  const double row_height = kSubRow * static_cast<double>(std::max<std::size_t>(others, 1)) + 10;
  // The baseline's report decides which series have a row, and in which order.
  const std::vector<Series>& series = c.reports[c.baseline].series;
  const double header_y = last_head_y + 29;
  const double ticks_y = header_y + 16;
  const double first_top = ticks_y + 10;
  // The extra row is for the geometric means.
  const double rows_bottom = first_top + row_height * static_cast<double>(series.size() + 1);
  const double height = rows_bottom + kMargin;

  // All builds share one axis, so equal ratios lie under each other across the whole chart.
  std::vector<double> bounds;
  for (const Comparison& one : c.against_baseline) {
    for (const SeriesComparison& s : one.series)
      bounds.insert(bounds.end(), {s.ci_low, s.ci_high, s.ratio});
    if (one.geomean) bounds.insert(bounds.end(), {one.geomean->ci_low, one.geomean->ci_high});
  }
  const LogAxis forest = log_axis(bounds, 0.02, kBuildsForestLeft, kBuildsForestRight);

  const std::string w = num(kWidth), h = num(height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  out += "<title>zembench-report: comparison of " + std::to_string(c.reports.size()) +
         " builds</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (std::size_t l = 0; l < head.size(); ++l)
    out += text_element(kMargin, kHeadY + kHeadLine * static_cast<double>(l), head[l].text,
                        head[l].extra);
  out += text_element(kLabelX, header_y, "series", " font-weight=\"bold\"");
  out += text_element((kBuildsForestLeft + kBuildsForestRight) / 2, header_y,
                      "build / build " + base + ", 95 % interval",
                      " font-weight=\"bold\" text-anchor=\"middle\"");
  out += text_element(kBuildNumberX, header_y, "build", " font-weight=\"bold\"");
  out += text_element(kBuildRatioX + 30, header_y, "ratio [interval]", " font-weight=\"bold\"");
  out += text_element(kBuildVerdictX, header_y, "verdict", " font-weight=\"bold\"");
  for (double t : log_ticks(forest, 34)) {
    const double x = forest.x(t);
    out += text_element(x, ticks_y, tick_label(t), " text-anchor=\"middle\" fill=\"#555\"");
    out += "<line x1=\"" + num(x) + "\" y1=\"" + num(first_top - 4) + "\" x2=\"" + num(x) +
           "\" y2=\"" + num(rows_bottom) + "\" stroke=\"" + (t == 1 ? "#000" : "#ddd") + "\"" +
           (t == 1 ? " stroke-width=\"1.2\"" : "") + "/>\n";
  }
  // The same interval and mark as forest_mark draws, but with smaller symbols: a diamond is 10
  // pixels high, which fits the 15 of a build's line.
  auto mark = [&](double y, double ratio, double low, double high, const char* colour,
                  bool diamond) {
    std::string m = "<path d=\"M" + num(forest.x(low)) + " " + num(y) + "H" +
                    num(forest.x(high)) + "M" + num(forest.x(low)) + " " + num(y - 4) + "v8M" +
                    num(forest.x(high)) + " " + num(y - 4) + "v8\" stroke=\"" + colour +
                    "\" stroke-width=\"1.5\" fill=\"none\"/>\n";
    const double x = forest.x(ratio);
    m += diamond ? "<path d=\"M" + num(x - 5) + " " + num(y) + "L" + num(x) + " " + num(y - 5) +
                       "L" + num(x + 5) + " " + num(y) + "L" + num(x) + " " + num(y + 5) +
                       "Z\" fill=\"" + colour + "\"/>\n"
                 : "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"3.5\" fill=\"" +
                       colour + "\"/>\n";
    return m;
  };
  // Draws one banded row with a line for each entry of lines. Entry k belongs to build_of[k], and
  // at most one of its two pointers is set; with neither, only the build's number appears. lines
  // must not be empty, because front() is read for the name's weight, and both callers check this.
  auto row = [&](std::size_t index, const std::string& name,
                 const std::vector<std::pair<const SeriesComparison*, const Geomean*>>& lines) {
    const double top = first_top + row_height * static_cast<double>(index);
    if (index % 2 == 1) {
      out += "<rect x=\"" + num(kMargin - 4) + "\" y=\"" + num(top) + "\" width=\"" +
             num(kWidth - 2 * kMargin + 8) + "\" height=\"" + num(row_height) +
             "\" fill=\"#f4f4f4\"/>\n";
    }
    out += "<g>\n";
    out += text_element(kLabelX, top + row_height / 2 + 4, name,
                        lines.front().second != nullptr ? " font-weight=\"bold\"" : "");
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // The centre of line k: 12.5 pixels below the row's top for the first, 27.5 for the second.
      // With two lines the row is 40 high, which leaves 5 free above and below.
      const double y = top + 5 + kSubRow * (static_cast<double>(k) + 0.5);
      const char* colour = build_colour(k);
      out += text_element(kBuildNumberX, y + 4, std::to_string(c.build_of[k] + 1),
                          std::string(" fill=\"") + colour + "\" font-weight=\"bold\"");
      if (const SeriesComparison* s = lines[k].first) {
        out += mark(y, s->ratio, s->ci_low, s->ci_high, colour, false);
        out += text_element(kBuildRatioX, y + 4,
                            interval_text(s->ratio, s->ci_low, s->ci_high, s->has_interval));
        // The verdict has its own colour here, while number, bar and mark keep the build's, as
        // several builds share a row.
        out += text_element(kBuildVerdictX, y + 4, verdict_word(s->verdict),
                            std::string(" fill=\"") + verdict_colour(s->verdict) + "\"" +
                                (s->verdict == Verdict::kNoDifference ? ""
                                                                      : " font-weight=\"bold\""));
      } else if (const Geomean* g = lines[k].second) {
        out += mark(y, g->ratio, g->ci_low, g->ci_high, colour, true);
        out += text_element(kBuildRatioX, y + 4,
                            interval_text(g->ratio, g->ci_low, g->ci_high, g->has_interval),
                            " font-weight=\"bold\"");
      }
    }
    out += "</g>\n";
  };
  for (std::size_t i = 0; i < series.size(); ++i) {
    std::vector<std::pair<const SeriesComparison*, const Geomean*>> lines;
    for (const Comparison& one : c.against_baseline) {
      // Stays null when this build did not measure the series. The null is still added to lines,
      // as leaving it out would shift later builds to a wrong number and colour.
      const SeriesComparison* found = nullptr;
      for (const SeriesComparison& s : one.series) {
        if (s.benchmark == series[i].benchmark && s.edition == series[i].edition) found = &s;
      }
      lines.emplace_back(found, nullptr);
    }
    if (!lines.empty()) row(i, command_name(series[i].benchmark, series[i].edition), lines);
  }
  // The pointers refer into c, which outlives this list, so no means are copied. A comparison
  // without a mean adds a null to keep its place.
  std::vector<std::pair<const SeriesComparison*, const Geomean*>> means;
  for (const Comparison& one : c.against_baseline)
    means.emplace_back(nullptr, one.geomean ? &*one.geomean : nullptr);
  if (!means.empty()) {
    const double top = first_top + row_height * static_cast<double>(series.size());
    out += "<line x1=\"" + num(kMargin) + "\" y1=\"" + num(top) + "\" x2=\"" +
           num(kWidth - kMargin) + "\" y2=\"" + num(top) + "\" stroke=\"#888\"/>\n";
    // The index after the last series puts the means into the extra row reserved in rows_bottom.
    row(series.size(), "geometric mean", means);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace zembench::report
