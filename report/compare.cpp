/*
 * Joins two reports series by series and prints the result as a plain text table. compare_reports
 * makes one row for each benchmark and edition found in either report, and comparison_text lays
 * those rows out under a header that describes both builds. The rows point to series and do not
 * own them, so both reports must outlive the rows.
 */
#include "report/compare.h"

#include <algorithm>
#include <cstdio>

namespace zembench::report {
namespace {

std::string describe(const Context& c) {
  std::string out = c.compiler.empty() ? std::string("unknown compiler") : c.compiler;
  if (!c.build_type.empty()) out += " (" + c.build_type + ")";
  if (!c.flags.empty()) out += ", flags \"" + c.flags + "\"";
  if (!c.date.empty()) out += ", " + c.date;
  return out;
}

std::string padded(const std::string& text, std::size_t width, bool right) {
  // Columns count characters, not bytes: "µ" takes two bytes.
  std::size_t shown = 0;
  // UTF-8 continuation bytes look like 10xxxxxx and are not counted: "11.000 µs" is ten bytes but
  // nine columns.
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
  // Text that is too wide is kept whole and pushes the rest of its row to the right.
  if (shown >= width) return text;
  const std::string fill(width - shown, ' ');
  return right ? fill + text : text + fill;
}

// The unit is chosen per cell, so the two medians of one row may stand in different units.
std::string time_text(const Series* s) {
  if (s == nullptr) return "-";
  const TimeUnit u = unit_for(s->summary.median);
  return in_unit(s->summary.median, u) + " " + u.name;
}

}  // namespace

std::vector<ComparedSeries> compare_reports(const Report& older, const Report& newer) {
  std::vector<ComparedSeries> out;
  auto add = [&](Benchmark b, int edition) {
    // A series already listed is skipped, so the second pass adds only what the older report
    // lacks.
    for (const ComparedSeries& c : out) {
      if (c.benchmark == b && c.edition == edition) return;
    }
    ComparedSeries c{b, edition, older.find(b, edition), newer.find(b, edition), std::nullopt};
    if (c.old_series != nullptr && c.new_series != nullptr) {
      c.ratio = ratio_of_medians(c.old_series->summary, c.new_series->summary);
    }
    out.push_back(c);
  };
  for (const Series& s : older.series) add(s.benchmark, s.edition);
  for (const Series& s : newer.series) add(s.benchmark, s.edition);
  return out;
}

std::string comparison_text(const Report& older, const std::string& older_name,
                            const Report& newer, const std::string& newer_name) {
  std::string out = "Comparison, new / old:\n";
  out += "  old  " + older_name + ": " + describe(older.context) + "\n";
  out += "  new  " + newer_name + ": " + describe(newer.context) + "\n";
  // An empty processor name means unknown and does not count as a difference.
  if (!older.context.cpu.empty() && !newer.context.cpu.empty() &&
      older.context.cpu != newer.context.cpu) {
    out += "  warning: the two reports come from different processors (" + older.context.cpu +
           ", " + newer.context.cpu + ")\n";
  }
  out += "\n  " + padded("benchmark", 14, false) + padded("old median", 14, true) +
         padded("new median", 14, true) + padded("new / old", 18, true) + "\n";
  for (const ComparedSeries& c : compare_reports(older, newer)) {
    std::string ratio = "-";
    if (c.ratio) {
      char text[64];
      std::snprintf(text, sizeof text, "%.3f ± %.3f", c.ratio->value, c.ratio->uncertainty);
      ratio = text;
    } else {
      // Each row comes from at least one report, so without an old series it must be the new one
      // that has it.
      ratio = c.old_series == nullptr ? "only in new" : "only in old";
    }
    out += "  " + padded(command_name(c.benchmark, c.edition), 14, false) +
           padded(time_text(c.old_series), 14, true) + padded(time_text(c.new_series), 14, true) +
           padded(ratio, 18, true) + "\n";
  }
  out += "\n  A ratio below 1 means the new build is faster.  The deviation covers the spread of\n"
         "  the runs within each export, not the drift of the machine between the two: compare\n"
         "  two exports of the same build to see how far that goes.\n";
  return out;
}

}  // namespace zembench::report
