/*
 * Renders a finished comparison as JSON, CSV, a Markdown table or an SVG chart. Ratios, intervals,
 * p-values and verdicts are taken as given; each exporter walks the series in their order and
 * looks into the two reports for what it needs beyond them, such as the runs. Markdown and SVG
 * share the helpers that round and word values for readers. The chart is laid out before it is
 * drawn: first the vertical positions, then the two axes from all the values, then the elements
 * from top to bottom.
 */
#include "report/comparison_exports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "report/exports.h"
#include "report/json.h"
#include "report/svg.h"

namespace zembench::report {
namespace {

// Borrows the formatting of times with a nameless unit of size 1, so the value itself is printed.
std::string fixed(double v, int decimals) { return in_unit(v, {"", 1}, decimals); }

// A ratio of 0.909 between 0.871 and 0.948 reads "0.909 [0.871, 0.948]".
std::string interval_text(double ratio, double low, double high) {
  return fixed(ratio, 3) + " [" + fixed(low, 3) + ", " + fixed(high, 3) + "]";
}

// A p-value that is not finite shows as a dash. A tiny one gets a bound, since 0.0004 would
// otherwise round to 0.000 and read as impossible.
std::string p_text(double p) {
  if (!std::isfinite(p)) return "-";
  if (p < 0.001) return "< 0.001";
  return fixed(p, 3);
}

// The machine state in a few words, for the Markdown and SVG contexts.
std::string machine_state_text(const MachineState& m) {
  std::string out;
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  // The load is left out only when neither of its two readings is finite.
  if (std::isfinite(m.load_start) || std::isfinite(m.load_end)) {
    add("load " + fixed(m.load_start, 2) + " to " + fixed(m.load_end, 2));
  }
  if (m.cpus_online > 0) add(std::to_string(m.cpus_online) + " CPUs online");
  if (!m.governor.empty()) add("governor " + m.governor);
  if (!m.boost.empty()) add("boost " + m.boost);
  // This part is added in either case, so the text is never empty and callers can put "; " before
  // it.
  add(m.pinned ? "pinned to CPU " + m.cpus : std::string("not pinned"));
  return out;
}

// The flags are not in this text: Markdown adds them itself as code, and the chart goes without
// them.
std::string build_text(const Context& c) {
  std::string out = c.compiler.empty() ? std::string("unknown compiler") : c.compiler;
  if (!c.build_type.empty()) out += " (" + c.build_type + ")";
  if (!c.version.empty()) out += ", version " + c.version;
  if (!c.date.empty()) out += ", " + c.date;
  return out;
}

// Used by the Markdown export; the chart has a shorter wording of its own.
const char* kDriftNote =
    "The two sides were measured in different sessions: drift of the machine between them is "
    "not in the intervals; --against measures both in one session.";

// The unit of a table: the one that suits the shortest median in it.
TimeUnit comparison_unit(const Comparison& c) {
  // One unit for the whole table keeps its medians comparable by eye, and taking it from the
  // shortest keeps that one from rounding away. With 1.1e-5 s and 0.2 s both are shown in µs. An
  // empty table or a zero median falls back on the unit for 1e-6 s.
  double shortest = std::numeric_limits<double>::infinity();
  for (const SeriesComparison& s : c.series) shortest = std::min({shortest, s.old_median, s.new_median});
  return unit_for(std::isfinite(shortest) && shortest > 0 ? shortest : 1e-6);
}

}  // namespace

// These words go into all four exports, so changing one changes the file formats too. There is no
// default case, which lets a compiler warn when a verdict is added; the return at the end also
// serves values outside the enumeration.
const char* verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFaster: return "faster";
    case Verdict::kSlower: return "slower";
    case Verdict::kNoDifference: break;
  }
  return "no difference";
}

std::string comparison_to_json(const Comparison& c) {
  std::string out = "{\n";
  // member supplies the comma after a value; passing true as its last argument marks the final
  // member of an object, which must have none.
  out += "  " + member("schema", json::quote(kJsonSchema)) + "\n";
  out += "  \"comparison\": {" + member("method", json::quote(c.method)) +
         member("one_session", c.one_session ? "true" : "false", true) + "},\n";
  // Both sides are written by the same code through pointers, so no report is copied. The comma
  // after each can be fixed because "comparisons" follows in any case.
  for (const auto& [name, side] : {std::pair{"old", &c.older}, std::pair{"new", &c.newer}}) {
    out += std::string("  \"") + name + "\": {\n";
    out += "    \"context\": " + context_json(side->context, "    ") + ",\n";
    out += "    \"results\": " + results_json(*side, "    ") + "\n  },\n";
  }
  out += "  \"comparisons\": [";
  for (std::size_t i = 0; i < c.series.size(); ++i) {
    const SeriesComparison& s = c.series[i];
    // The comma goes before each element but the first, so none is left hanging after the last.
    out += i == 0 ? "\n    {" : ",\n    {";
    out += member("benchmark", json::quote(std::string(1, info(s.benchmark).letter)));
    out += member("edition", std::to_string(s.edition));
    out += member("old_median", json::number(s.old_median));
    out += member("new_median", json::number(s.new_median));
    out += "\n     ";
    out += member("ratio", json::number(s.ratio));
    out += member("ci_low", json::number(s.ci_low));
    out += member("ci_high", json::number(s.ci_high));
    out += member("p_value", json::number(s.p_value));
    out += member("verdict", json::quote(verdict_name(s.verdict)), true) + "}";
  }
  // Without series the bracket closes on the line it was opened on, giving an empty array.
  out += c.series.empty() ? "],\n" : "\n  ],\n";
  out += "  \"geomean\": ";
  if (c.geomean) {
    out += "{" + member("ratio", json::number(c.geomean->ratio)) +
           member("ci_low", json::number(c.geomean->ci_low)) +
           member("ci_high", json::number(c.geomean->ci_high), true) + "}\n";
  } else {
    // The key stays, with null, so that the object has the same keys with and without a geometric
    // mean.
    out += "null\n";
  }
  return out + "}\n";
}

std::string comparison_to_csv(const Comparison& c) {
  std::string out =
      "benchmark,edition,command,old_median,new_median,ratio,ci_low,ci_high,p_value,verdict,"
      "old_runs,new_runs\n";
  for (const SeriesComparison& s : c.series) {
    const Series* o = c.older.find(s.benchmark, s.edition);
    const Series* n = c.newer.find(s.benchmark, s.edition);
    // Starting from a std::string makes each + join text; a char plus a char would add their
    // codes. A report that lacks the series leaves its run count empty, which keeps the row at
    // twelve fields.
    out += std::string(1, info(s.benchmark).letter) + ',' + std::to_string(s.edition) + ',' +
           csv_field(command_name(s.benchmark, s.edition)) + ',' + csv_number(s.old_median) + ',' +
           csv_number(s.new_median) + ',' + csv_number(s.ratio) + ',' + csv_number(s.ci_low) + ',' +
           csv_number(s.ci_high) + ',' + csv_number(s.p_value) + ',' + verdict_name(s.verdict) + ',' +
           (o != nullptr ? std::to_string(o->summary.runs) : "") + ',' +
           (n != nullptr ? std::to_string(n->summary.runs) : "") + '\n';
  }
  // The geometric mean over all series: a row of its own, named so.
  if (c.geomean) {
    // The empty fields put the three numbers under ratio, ci_low and ci_high and fill the row up
    // to the header's twelve fields.
    out += "geomean,,geometric mean,,," + csv_number(c.geomean->ratio) + ',' +
           csv_number(c.geomean->ci_low) + ',' + csv_number(c.geomean->ci_high) + ",,,,\n";
  }
  return out;
}

std::string comparison_to_markdown(const Comparison& c) {
  std::string out = "Comparison, new / old";
  if (!c.method.empty()) out += " (" + c.method + ")";
  out += ":\n\n";
  for (const auto& [name, side] : {std::pair{"old", &c.older}, std::pair{"new", &c.newer}}) {
    const Context& ctx = side->context;
    out += std::string("- ") + name + ": " + build_text(ctx);
    if (!ctx.flags.empty()) out += ", flags `" + ctx.flags + "`";
    out += "; " + machine_state_text(ctx.machine_state) + "\n";
  }
  if (!c.one_session) out += std::string("\n") + kDriftNote + "\n";
  const TimeUnit u = comparison_unit(c);
  const std::string unit = std::string(" [") + u.name + "]";
  // The leading newline makes a blank line after the list or the note, without which Markdown
  // would not start a table here.
  out += "\n| Benchmark | Edition | Old median" + unit + " | New median" + unit +
         " | New / old [95 % CI] | p-value | Verdict |\n";
  // Text columns are aligned left and numbers right. There are seven columns, and the rows below
  // must have as many cells.
  out += "|:---|---:|---:|---:|---:|---:|:---|\n";
  for (const SeriesComparison& s : c.series) {
    out += std::string("| ") + info(s.benchmark).letter + " " + info(s.benchmark).title + " | " +
           std::to_string(s.edition) + " | " + in_unit(s.old_median, u) + " | " +
           in_unit(s.new_median, u) + " | " + interval_text(s.ratio, s.ci_low, s.ci_high) + " | " +
           p_text(s.p_value) + " | " + verdict_name(s.verdict) + " |\n";
  }
  if (c.geomean) {
    // Three empty cells place the interval in the fifth column, under the ratios; there is no
    // p-value or verdict for the mean.
    out += "| Geometric mean | | | | " +
           interval_text(c.geomean->ratio, c.geomean->ci_low, c.geomean->ci_high) + " | | |\n";
  }
  return out;
}

namespace {

// The chart: a title with both builds, a header row, one row per series
// (its name, the forest plot of the ratio, the ratio as text, the verdict,
// and the runs of both builds divided by the old median), then the
// geometric mean and a legend.  Both plots have logarithmic axes, so that
// 0.5 and 2 lie equally far from 1.
constexpr double kFont = 11, kTitleFont = 14;
// All positions are in pixels of the chart. The columns run from left to right as label, forest
// plot, ratio, verdict and runs, and the last one ends at 900, which is kWidth less kMargin;
// widening one means moving those after it.
constexpr double kWidth = 920, kMargin = 20;
constexpr double kLabelX = 20;
constexpr double kForestLeft = 130, kForestRight = 430;
// The ratio text is not shortened, so it has to fit into the 167 pixels before the verdict.
constexpr double kRatioX = 445, kVerdictX = 612;
constexpr double kRunsLeft = 715, kRunsRight = 900;
constexpr double kRowHeight = 30;
constexpr const char* kOldColour = "#4878a8";
constexpr const char* kNewColour = "#d08030";

// Used for the rows and for the legend alike, so the two cannot disagree.
const char* verdict_colour(Verdict v) {
  switch (v) {
    case Verdict::kFaster: return "#2a8a3a";
    case Verdict::kSlower: return "#c03030";
    case Verdict::kNoDifference: break;
  }
  return "#707070";
}

// A tenth of a pixel is fine enough to draw with and keeps paths of many runs short.
std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// The content is escaped here, so callers pass it raw. The extra attributes are inserted as they
// are and must begin with a blank.
std::string text_element(double x, double y, const std::string& content, const std::string& extra = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + extra + ">" + xml_escaped(content) +
         "</text>\n";
}

// A logarithmic axis from lo to hi over [left, right].
struct LogAxis {
  // Needs 0 < lo < hi, which log_axis provides.
  double lo, hi, left, right;
  double x(double v) const {
    // Values beyond the range are drawn at its nearer end, and a zero becomes lo before its
    // logarithm is taken. With lo 0.5, hi 2 and the range 130 to 430, the value 1 falls on 280,
    // the middle.
    const double clamped = std::clamp(v, lo, hi);
    return left + (right - left) * std::log(clamped / lo) / std::log(hi / lo);
  }
};

// The range of a logarithmic axis around values, with 1 inside, a little
// room at both ends and at least [1 / (1 + least), 1 + least].
LogAxis log_axis(std::vector<double> values, double least, double left, double right) {
  // Starting both ends at 1 keeps 1 on the axis whatever the values are.
  double lo = 1, hi = 1;
  for (double v : values) {
    // Only finite positive values have a place on a logarithmic axis; others do not widen it.
    if (std::isfinite(v) && v > 0) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // The least range keeps hi above lo even without values, so the division by log(hi / lo) in
  // LogAxis::x has a divisor other than zero.
  lo = std::min(lo, 1 / (1 + least));
  hi = std::max(hi, 1 + least);
  // The room is 8 % of the logarithmic width at each end: 0.5 to 2 becomes about 0.447 to 2.235.
  const double pad = 0.08 * std::log(hi / lo);
  return {lo * std::exp(-pad), hi * std::exp(pad), left, right};
}

// Tick values on a logarithmic axis, 1 always among them, the others
// dropped when their labels would come closer than min_gap pixels.
std::vector<double> log_ticks(const LogAxis& a, double min_gap) {
  // The candidates must stay in ascending order, as the split below relies on it; 1 is not among
  // them because it is already in ticks.
  static constexpr double kCandidates[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 0.67, 0.8, 0.9, 0.95,
                                           0.98, 0.99, 1.01, 1.02, 1.05, 1.1, 1.2, 1.5, 2, 4, 5, 10, 20, 50, 100};
  std::vector<double> ticks{1};
  // Outward from 1 on each side, so that the ticks nearest 1 are kept.
  std::vector<double> below, above;
  for (double t : kCandidates) (t < 1 ? below : above).push_back(t);
  // Reversed, the values below 1 also run away from 1, beginning with 0.99.
  std::reverse(below.begin(), below.end());
  for (const std::vector<double>* side : {&below, &above}) {
    double last = a.x(1);
    for (double t : *side) {
      if (t <= a.lo || t >= a.hi) continue;
      // The distance is taken from the last tick kept on this side. On an axis from 0.447 to 2.235
      // over 300 pixels with a gap of 34, the tick 1.1 lies 18 pixels from 1 and is dropped, while
      // 0.8 at 42 pixels is kept.
      if (std::fabs(a.x(t) - last) < min_gap) continue;
      // Labels are centred on their ticks, so a tick near an end would let its label stick out
      // past the axis.
      if (std::fabs(a.x(t) - a.left) < min_gap / 2 || std::fabs(a.right - a.x(t)) < min_gap / 2) continue;
      ticks.push_back(t);
      last = a.x(t);
    }
  }
  std::sort(ticks.begin(), ticks.end());
  return ticks;
}

// The %g format drops trailing zeros, so the labels read 0.5, 1 and 20.
std::string tick_label(double t) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", t);
  return text;
}

// The times of one side divided by the old median: every run, or for a
// series read from a summary alone its minimum, median and maximum.
std::vector<double> relative_runs(const Series* s, double old_median) {
  std::vector<double> out;
  // The negated comparison also catches a median that is not a number. Both sides are divided by
  // the old median, so 1 means the same on both.
  if (s == nullptr || !(old_median > 0)) return out;
  if (s->times.empty()) {
    for (double v : {s->summary.min, s->summary.median, s->summary.max}) out.push_back(v / old_median);
  } else {
    for (double v : s->times) out.push_back(v / old_median);
  }
  return out;
}

}  // namespace

std::string comparison_to_svg(const Comparison& c) {
  const std::size_t rows = c.series.size() + (c.geomean ? 1 : 0);
  // Has to match the lines drawn below: the title, one line per build and, for two sessions, the
  // note on drift.
  const double title_lines = c.one_session ? 3 : 4;
  // Each position builds on the one before. One session with six series and the mean gives 85
  // here, 101 for the ticks, 126 for the first row, 321 for the rows' bottom, 345 for the legend
  // and 365 for the height.
  const double header_y = 24 + 17 * title_lines + 10;  // baseline of the column titles
  const double ticks_y = header_y + 16;
  const double first_row = ticks_y + 10 + kRowHeight / 2;  // centre of the first row
  const double rows_bottom = first_row - kRowHeight / 2 + kRowHeight * static_cast<double>(rows);
  const double legend_y = rows_bottom + 24;
  const double height = legend_y + kMargin;

  std::vector<double> bounds;
  // The interval ends are included with the ratios, so that no finite positive mark is cut off at
  // the axis.
  for (const SeriesComparison& s : c.series) bounds.insert(bounds.end(), {s.ci_low, s.ci_high, s.ratio});
  if (c.geomean) bounds.insert(bounds.end(), {c.geomean->ci_low, c.geomean->ci_high});
  const LogAxis forest = log_axis(bounds, 0.02, kForestLeft, kForestRight);

  // The runs' axis spans the middle 98 % of all runs, so that a few
  // preempted runs do not squeeze the rest into a corner.
  std::vector<double> all_runs;
  for (const SeriesComparison& s : c.series) {
    for (const Report* side : {&c.older, &c.newer}) {
      const std::vector<double> r = relative_runs(side->find(s.benchmark, s.edition), s.old_median);
      all_runs.insert(all_runs.end(), r.begin(), r.end());
    }
  }
  std::vector<double> run_bounds;
  // Without any runs the bounds stay empty and log_axis falls back on its least range. Runs
  // outside the finished axis are still drawn, at its ends.
  if (!all_runs.empty()) run_bounds = {quantile(all_runs, 0.01), quantile(all_runs, 0.99)};
  const LogAxis runs = log_axis(run_bounds, 0.05, kRunsLeft, kRunsRight);

  const std::string w = num(kWidth), h = num(height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  out += "<title>zembench-report: comparison of two builds, new / old</title>\n";
  // An SVG has no background of its own; the white sheet comes first so that it lies under the
  // rest.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  const double text_room = kWidth - 2 * kMargin;
  // The font size given to fitted has to agree with the element's font-size, here 14; the lines
  // below use the 11 set on the root element.
  out += text_element(kMargin, 22,
                      fitted("Ratio new / old of the medians with its 95 % confidence interval" +
                                 (c.method.empty() ? std::string() : " (" + c.method + ")"),
                             text_room, kTitleFont),
                      " font-size=\"14\"");
  double y = 22;
  for (const auto& [name, side] : {std::pair{"old", &c.older}, std::pair{"new", &c.newer}}) {
    y += 17;
    out += text_element(kMargin, y,
                        fitted(std::string(name) + ": " + build_text(side->context) + "; " +
                                   machine_state_text(side->context.machine_state),
                               text_room, kFont),
                        " fill=\"#555\"");
  }
  if (!c.one_session) {
    y += 17;
    out += text_element(kMargin, y,
                        fitted("Two sessions: the drift between them is not in the intervals "
                               "(--against measures both in one).",
                               text_room, kFont),
                        " fill=\"#a04000\"");
  }

  // Column titles and the two axes' ticks, with grid lines through the rows.
  out += text_element(kLabelX, header_y, "series", " font-weight=\"bold\"");
  out += text_element((kForestLeft + kForestRight) / 2, header_y, "new / old, 95 % interval",
                      " font-weight=\"bold\" text-anchor=\"middle\"");
  out += text_element(kRatioX, header_y, "ratio [interval]", " font-weight=\"bold\"");
  out += text_element(kVerdictX, header_y, "verdict", " font-weight=\"bold\"");
  out += text_element((kRunsLeft + kRunsRight) / 2, header_y, "runs / old median",
                      " font-weight=\"bold\" text-anchor=\"middle\"");
  const double grid_top = ticks_y + 6;
  for (const LogAxis* axis : {&forest, &runs}) {
    for (double t : log_ticks(*axis, 34)) {
      const double x = axis->x(t);
      out += text_element(x, ticks_y, tick_label(t), " text-anchor=\"middle\" fill=\"#555\"");
      // Comparing with 1 exactly works because log_ticks puts in the literal 1; that line, where
      // the builds are equal, is drawn black and thicker.
      out += "<line x1=\"" + num(x) + "\" y1=\"" + num(grid_top) + "\" x2=\"" + num(x) + "\" y2=\"" +
             num(rows_bottom) + "\" stroke=\"" + (t == 1 ? "#000" : "#ddd") + "\"" +
             (t == 1 ? " stroke-width=\"1.2\"" : "") + "/>\n";
    }
  }

  auto forest_mark = [&](double y_mid, double ratio, double low, double high, const char* colour,
                         bool diamond) {
    // A horizontal line from low to high, then an upright cap of 8 pixels at each end, centred by
    // starting 4 above the middle.
    std::string m = "<path d=\"M" + num(forest.x(low)) + " " + num(y_mid) + "H" + num(forest.x(high)) +
                    "M" + num(forest.x(low)) + " " + num(y_mid - 4) + "v8M" + num(forest.x(high)) + " " +
                    num(y_mid - 4) + "v8\" stroke=\"" + colour + "\" stroke-width=\"1.5\" fill=\"none\"/>\n";
    const double x = forest.x(ratio);
    if (diamond) {
      m += "<path d=\"M" + num(x - 6) + " " + num(y_mid) + "L" + num(x) + " " + num(y_mid - 6) + "L" +
           num(x + 6) + " " + num(y_mid) + "L" + num(x) + " " + num(y_mid + 6) + "Z\" fill=\"" + colour +
           "\"/>\n";
    } else {
      m += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y_mid) + "\" r=\"4\" fill=\"" + colour + "\"/>\n";
    }
    return m;
  };

  for (std::size_t i = 0; i < c.series.size(); ++i) {
    const SeriesComparison& s = c.series[i];
    const double mid = first_row + kRowHeight * static_cast<double>(i);
    const char* colour = verdict_colour(s.verdict);
    // Every second row gets a grey stripe, 4 pixels wider than the margins on each side. It is
    // drawn before the row's content so that it lies behind it.
    if (i % 2 == 1) {
      out += "<rect x=\"" + num(kMargin - 4) + "\" y=\"" + num(mid - kRowHeight / 2) + "\" width=\"" +
             num(kWidth - 2 * kMargin + 8) + "\" height=\"" + num(kRowHeight) +
             "\" fill=\"#f4f4f4\"/>\n";
    }
    out += "<g>\n";
    // A text's y is its baseline, so 4 pixels below the middle centres letters of this size on the
    // row.
    out += text_element(kLabelX, mid + 4, command_name(s.benchmark, s.edition));
    out += forest_mark(mid, s.ratio, s.ci_low, s.ci_high, colour, false);
    out += text_element(kRatioX, mid + 4, interval_text(s.ratio, s.ci_low, s.ci_high));
    out += text_element(kVerdictX, mid + 4, verdict_name(s.verdict),
                        std::string(" fill=\"") + colour + "\"" +
                            (s.verdict == Verdict::kNoDifference ? "" : " font-weight=\"bold\""));
    // Both builds' runs: a short stroke per run, old above new, and a
    // longer black one at each median.
    for (const auto& [side, offset, stroke] :
         {std::tuple{&c.older, -6.0, kOldColour}, std::tuple{&c.newer, 6.0, kNewColour}}) {
      const Series* series = side->find(s.benchmark, s.edition);
      const std::vector<double> r = relative_runs(series, s.old_median);
      // A missing series gives an empty list too, so past this line series is not null and its
      // summary can be read.
      if (r.empty()) continue;
      std::string d;
      // One path holds the strokes of all runs, which is shorter than an element for each. Old
      // runs span 9 to 3 pixels above the middle and new ones 3 to 9 below it, so the two never
      // touch.
      for (double v : r) d += "M" + num(runs.x(v)) + " " + num(mid + offset - 3) + "v6";
      out += "<path d=\"" + d + "\" stroke=\"" + stroke + "\" stroke-opacity=\"0.5\" fill=\"none\"/>\n";
      const double m = runs.x(series->summary.median / s.old_median);
      out += "<path d=\"M" + num(m) + " " + num(mid + offset - 5) + "v10\" stroke=\"#000\" stroke-width=\"2\"/>\n";
    }
    out += "</g>\n";
  }
  if (c.geomean) {
    const Geomean& g = *c.geomean;
    // The row after the last series, for which rows counted one more when the height was worked
    // out.
    const double mid = first_row + kRowHeight * static_cast<double>(c.series.size());
    out += "<line x1=\"" + num(kMargin) + "\" y1=\"" + num(mid - kRowHeight / 2) + "\" x2=\"" +
           num(kWidth - kMargin) + "\" y2=\"" + num(mid - kRowHeight / 2) + "\" stroke=\"#888\"/>\n";
    out += text_element(kLabelX, mid + 4, "geometric mean", " font-weight=\"bold\"");
    // Black and a diamond set the mean apart from the series, as it has no verdict to take a
    // colour from.
    out += forest_mark(mid, g.ratio, g.ci_low, g.ci_high, "#000", true);
    out += text_element(kRatioX, mid + 4, interval_text(g.ratio, g.ci_low, g.ci_high),
                        " font-weight=\"bold\"");
  }

  // The legend: the verdicts' colours and the two builds' runs.
  double x = kMargin;
  auto swatch = [&](const char* colour, const std::string& label) {
    out += "<rect x=\"" + num(x) + "\" y=\"" + num(legend_y - 9) + "\" width=\"10\" height=\"10\" fill=\"" +
           colour + "\"/>\n";
    out += text_element(x + 14, legend_y, label);
    // Moves on by the box with its gap, the label and 18 pixels of space, so the order of the
    // calls is the order from left to right.
    x += 14 + text_width(label, kFont) + 18;
  };
  for (Verdict v : {Verdict::kFaster, Verdict::kSlower, Verdict::kNoDifference}) {
    // The verdict's own name would read "new is no difference", so that one gets other words.
    swatch(verdict_colour(v), std::string("new is ") + (v == Verdict::kNoDifference ? "not different" : verdict_name(v)));
  }
  swatch(kOldColour, "runs of old");
  swatch(kNewColour, "runs of new");
  out += "</svg>\n";
  return out;
}

}  // namespace zembench::report
