/*
 * Lays out a report as text: a header of labelled fields, then one table per benchmark with a row
 * for each edition and, where both ran, their ratio. Columns are counted as displayed characters,
 * not bytes, since "±" and "µ" take two bytes but one column. Free text goes through
 * wrapped_field, which breaks it at the line width, while table rows are built from padded cells.
 * The tables come in two forms, one over runs and one over processes, and a single series with
 * blocks switches the whole report to the second.
 */
#include "report/output/text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/model/utf8.h"
#include "report/output/texts.h"
#include "report/stats/blocks.h"
#include "report/stats/series_figures.h"

namespace zembench::report {

// Fills text with blanks up to width and never cuts it. At least "least" blanks are added even
// when the text already fills the column: "abcde" in a width of 5 with a least of 1 becomes six
// columns wide.
std::string padded(const std::string& text, std::size_t width, Align align, std::size_t least) {
  const std::size_t shown = display_width(text);
  // The widths are unsigned, so the comparison has to come before the subtraction; a text wider
  // than its column would otherwise ask for a huge fill.
  const std::string fill(std::max(shown < width ? width - shown : 0, least), ' ');
  return align == Align::kRight ? fill + text : text + fill;
}
namespace {

// The label column of the header: "  processor  ".
constexpr std::size_t kLabelWidth = 11;

}  // namespace

// Places the words one after another and starts a new line when the next would pass kTextWidth.
// Later lines are indented to where the text began: 13 columns after a label shorter than 11
// characters, 2 without a label. The result always ends in a newline, even for empty text.
std::string wrapped_field(const std::string& label, const std::string& text) {
  const std::string first =
      label.empty()
          ? "  "
          : "  " + label +
                std::string(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' ');
  const std::string indent(label.empty() ? 2 : display_width(first), ' ');
  std::string out = first;
  std::size_t column = display_width(first);
  std::size_t pos = 0;
  bool at_start = true;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    // After the last word this is one past the end of the text, which ends the loop.
    pos = end + 1;
    // Runs of blanks give empty words. Skipping them prints one blank between words, however many
    // the text had.
    if (word.empty()) continue;
    // The 1 is the blank that would go before the word. The first word of a line is exempt, as a
    // new line would give it no more room.
    if (!at_start && column + 1 + display_width(word) > kTextWidth) {
      out += "\n" + indent;
      column = indent.size();
      at_start = true;
    }
    if (!at_start) {
      out += ' ';
      ++column;
    }
    // A word wider than a whole line (a long path) is cut where the line
    // ends, after its last slash on the line when it has one there.
    while (column + display_width(word) > kTextWidth) {
      // The word stands first on its line here, because one that did not fit after another word
      // was moved down above. After a label column of 13, a line of 80 leaves a room of 67. The
      // indent must be narrower than the line, or this unsigned difference wraps.
      const std::size_t room = kTextWidth - column;
      std::size_t cut = bytes_of_columns(word, room);
      // Searching back from the last byte that fits keeps the slash itself on this line. A slash
      // at position 0 does not count, since cutting there would leave a line holding nothing but
      // "/".
      const std::size_t slash = word.rfind('/', cut - 1);
      if (slash != std::string::npos && slash > 0) cut = slash + 1;
      out += word.substr(0, cut) + "\n" + indent;
      word.erase(0, cut);
      column = indent.size();
    }
    out += word;
    column += display_width(word);
    at_start = false;
  }
  return out + "\n";
}

std::string header_text(const Context& c, bool in_blocks) {
  std::string out = "zembench-report " + c.version + "\n";
  out += wrapped_field("processor", c.cpu + (c.machine.empty() ? "" : " (" + c.machine + ")"));
  out += wrapped_field("compiler",
                       c.compiler + (c.build_type.empty() ? "" : ", " + c.build_type + " build"));
  out += wrapped_field("flags", c.flags.empty() ? std::string("(none)") : c.flags);
  // The build line is left out altogether when the context names no build.
  if (const std::string b = build_identity(c); !b.empty()) out += wrapped_field("build", b);
  out += wrapped_field("date", c.date + (c.host.empty() ? "" : " on " + c.host));
  out += wrapped_field("measured", c.measured);
  out += wrapped_field("warm-up", std::to_string(c.warmup) +
                                      (c.warmup == 1 ? " unmeasured run" : " unmeasured runs") +
                                      (in_blocks ? " before each block" : " before each series"));
  out += wrapped_field("machine", machine_state_text(c.machine_state));
  // The warning skips wrapped_field and stays on one line of its own, whatever its length.
  if (const std::string w = machine_warning(c.machine_state); !w.empty()) out += "  " + w + "\n";
  return out;
}

namespace {

// The speeds of a series whose processes fall into two, as a phrase:
// "two speeds among its processes (by memory layout or CPU), 262.104 and
// 375.310 µs, 10 of 40 slow".
std::string speeds_text(const TwoSpeeds& t, TimeUnit u) {
  return "two speeds among its processes (by memory layout or CPU), " + in_unit(t.fast, u) +
         " and " + in_unit(t.slow, u) + " " + u.name + ", " + std::to_string(t.slow_processes) +
         " of " + std::to_string(t.processes) + " slow";
}

// The tables of a session measured in blocks: every figure of a row is
// over its processes, one figure (the block's median) per process.
std::string block_tables_text(const Report& report, const std::string& warning_prefix,
                              const std::string& warning_suffix) {
  std::string out;
  for (Benchmark b : benchmarks_of(report)) {
    Summary summaries[2]{};
    // Starting from infinity lets the first median found replace it, whichever edition is present.
    double shortest = INFINITY;
    for (int edition : {1, 2}) {
      if (const Series* s = report.find(b, edition)) {
        // In a report with blocks, a series that has none falls back to the summary of its runs
        // and shows 0 under procs.
        summaries[edition - 1] = s->blocks.empty() ? s->summary : process_summary(*s);
        shortest = std::min(shortest, summaries[edition - 1].median);
      }
    }
    // Both editions share the unit picked for the smaller median, so their rows can be compared by
    // eye. A slow edition may thus show large figures: 163.9 ms beside 255 µs is printed as
    // 163900.000.
    const TimeUnit u = unit_for(shortest);
    out += '\n';
    out += info(b).letter;
    out += std::string("  ") + info(b).title + "  [" + u.name + "]\n";
    // A cell of the table, right-aligned in its width with at least one
    // blank before it, so that a figure wider than usual (a run slowed a
    // hundredfold) still stands apart from its neighbour.
    auto cell = [](const std::string& text, std::size_t width) {
      return " " + padded(text, width - 1, Align::kRight);
    };
    // The widths add up to 9 + 11 + 22 + 11 + 11 + 7 + 8 = 79 columns, so widening any of them by
    // more than one takes the table past a line of 80.
    out += "  edition" + cell("median", 11) + cell("mean ± sd", 22) + cell("min", 11) +
           cell("max", 11) + cell("procs", 7) + cell("runs", 8) + "\n";
    // Notes and warnings are held back until the rows and the ratio are out, which keeps the two
    // rows next to each other.
    std::vector<std::string> notes, warnings;
    for (int edition : {1, 2}) {
      const Series* s = report.find(b, edition);
      if (s == nullptr) continue;
      const Summary& m = summaries[edition - 1];
      out += "  " + padded(std::to_string(edition), 7, Align::kRight) +
             cell(in_unit(m.median, u), 11) +
             cell(in_unit(m.mean, u) + " ± " + in_unit(m.stddev, u), 22) +
             cell(in_unit(m.min, u), 11) + cell(in_unit(m.max, u), 11) +
             cell(std::to_string(s->blocks.size()), 7) + cell(std::to_string(s->times.size()), 8) +
             "\n";
      const std::string name = "edition " + std::to_string(edition) + ": ";
      if (const std::optional<TwoSpeeds> t = two_speeds(block_medians(*s)))
        notes.push_back(name + speeds_text(*t, u));
      std::string joined;
      for (const std::string& w : warnings_for(*s)) joined += (joined.empty() ? "" : ", ") + w;
      if (!joined.empty()) warnings.push_back(name + joined);
    }
    const Series* one = report.find(b, 1);
    const Series* two = report.find(b, 2);
    if (one != nullptr && two != nullptr) {
      if (const std::optional<PairedRatio> r = paired_ratio(*one, *two)) {
        // The closing bracket depends on the interval: with one the line ends as "1.400 [1.100,
        // 1.700] (7 processes)", without one the reason follows the count inside the brackets.
        out += "  edition 2 / edition 1: " + paired_ratio_text(*r) + " (" +
               std::to_string(r->pairs) + (r->pairs == 1 ? " process" : " processes") +
               (r->has_interval ? ")" : ", too few for a 95 % interval)") + "\n";
      }
    }
    for (const std::string& n : notes) out += wrapped_field("", n);
    for (const std::string& w : warnings)
      out += "  " + warning_prefix + "warning: " + w + warning_suffix + "\n";
  }
  const MachineState& m = report.context.machine_state;
  const std::string where =
      m.pinned ? "pinned to a CPU that was idle (here CPU " + m.cpus + ")" : "on any CPU";
  out +=
      "\n" + wrapped_field("",
                           "Each series ran in blocks, one block of runs in each of a number "
                           "of fresh processes (procs), each process " +
                               where +
                               " and given its own memory layout.  A row's median, mean ± sd, "
                               "min and max are over its processes, one figure per process: the "
                               "median of its block.  The ratio of the editions is the median over "
                               "the processes of the ratio of their two blocks, run one after the "
                               "other, with its 95 % distribution-free interval in brackets.");
  return out;
}

}  // namespace

// A unit with an empty name and a scale of 1 makes in_unit print the bare ratio, here to three
// decimals.
std::string paired_ratio_text(const PairedRatio& r) {
  std::string out = in_unit(r.ratio, {"", 1}, 3);
  if (r.has_interval)
    out += " [" + in_unit(r.low, {"", 1}, 3) + ", " + in_unit(r.high, {"", 1}, 3) + "]";
  return out;
}

// The prefix and suffix frame each warning and nothing else, so a caller can set warnings off from
// the figures.
std::string tables_text(const Report& report, const std::string& warning_prefix,
                        const std::string& warning_suffix) {
  for (const Series& s : report.series) {
    if (!s.blocks.empty()) return block_tables_text(report, warning_prefix, warning_suffix);
  }
  std::string out;
  for (Benchmark b : benchmarks_of(report)) {
    double shortest = INFINITY;
    for (int edition : {1, 2}) {
      if (const Series* s = report.find(b, edition))
        shortest = std::min(shortest, s->summary.median);
    }
    const TimeUnit u = unit_for(shortest);
    out += '\n';
    out += info(b).letter;
    out += std::string("  ") + info(b).title + "  [" + u.name + "]\n";
    // Nine columns for the edition and 12 + 24 + 12 + 12 + 8 for the figures make 77. These cells
    // ask for no least gap, unlike those of the tables in blocks.
    out += "  edition" + padded("median", 12, Align::kRight) +
           padded("mean ± sd", 24, Align::kRight) + padded("min", 12, Align::kRight) +
           padded("max", 12, Align::kRight) + padded("runs", 8, Align::kRight) + "\n";
    // At most one short line per series, its warnings joined.
    std::vector<std::string> warnings;
    for (int edition : {1, 2}) {
      const Series* s = report.find(b, edition);
      if (s == nullptr) continue;
      const Summary& m = s->summary;
      out += "  " + padded(std::to_string(edition), 7, Align::kRight) +
             padded(in_unit(m.median, u), 12, Align::kRight) +
             padded(in_unit(m.mean, u) + " ± " + in_unit(m.stddev, u), 24, Align::kRight) +
             padded(in_unit(m.min, u), 12, Align::kRight) +
             padded(in_unit(m.max, u), 12, Align::kRight) +
             padded(std::to_string(m.runs), 8, Align::kRight) + "\n";
      std::string joined;
      for (const std::string& w : warnings_for(*s)) joined += (joined.empty() ? "" : ", ") + w;
      if (!joined.empty()) warnings.push_back("edition " + std::to_string(edition) + ": " + joined);
    }
    // No ratio line is printed when edition_ratio returns nothing, as for a benchmark run in one
    // edition.
    if (std::optional<Ratio> r = edition_ratio(report, b)) {
      char text[96];
      std::snprintf(text, sizeof text, "  edition 2 / edition 1: %.3f ± %.3f (medians)\n", r->value,
                    r->uncertainty);
      out += text;
    }
    for (const std::string& w : warnings)
      out += "  " + warning_prefix + "warning: " + w + warning_suffix + "\n";
  }
  return out;
}

}  // namespace zembench::report
