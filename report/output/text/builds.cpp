/*
 * Writes the plain-text report of several builds measured against one baseline: the list of
 * builds, the machine, one table per compared build and, for each series, the builds ranked by
 * ratio. The tables come from comparison_table, which the two-sided report shares. Entry i of
 * against_baseline belongs to build build_of[i], while reports and labels are indexed by the build
 * itself, so the two kinds of index must not be mixed.
 */
#include "report/output/text/text.h"

#include <cstdio>

#include "report/model/utf8.h"
#include "report/output/texts.h"

namespace zembench::report {
namespace {

constexpr std::size_t kLineWidth = 78;
constexpr std::size_t kOrderIndent = 15;

std::string ratio3(double r) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", r);
  return text;
}

// The baseline gets 1 without a search. For another build, build_of[i] picks its comparison and
// benchmark with edition the series in it. 0 means that no ratio was found, and ratio3 would print
// it as 0.000.
double ratio_of(const BuildsComparison& c, std::size_t build, Benchmark b, int edition) {
  if (build == c.baseline) return 1;
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    if (c.build_of[i] != build) continue;
    for (const SeriesComparison& s : c.against_baseline[i].series) {
      if (s.benchmark == b && s.edition == edition) return s.ratio;
    }
  }
  return 0;
}

// Sums over the comparisons, not over distinct series: three builds with four series each give two
// comparisons and so 8, the count the closing note names for Holm's correction.
std::size_t series_count(const BuildsComparison& c) {
  std::size_t n = 0;
  for (const Comparison& one : c.against_baseline) n += one.series.size();
  return n;
}

}  // namespace

std::string builds_text(const BuildsComparison& c) {
  const std::string base = number_of(c.baseline);
  std::string out = "Comparison of " + std::to_string(c.reports.size()) +
                    " builds, each / build " + base + ":\n";
  for (std::size_t b = 0; b < c.reports.size(); ++b) {
    out += wrapped_field(number_of(b) + (b == c.baseline ? " (base)" : ""),
                         printable(c.labels[b]) + ": " + build_with_flags(c.reports[b].context));
  }
  // The baseline's report alone supplies the machine state printed for the whole session.
  const MachineState& state = c.reports[c.baseline].context.machine_state;
  out += wrapped_field("machine", machine_state_text(state));
  if (const std::string w = machine_warning(state); !w.empty()) out += "  " + w + "\n";
  out += wrapped_field("method", c.method);
  for (std::size_t i = 0; i < c.against_baseline.size(); ++i) {
    const std::string b = number_of(c.build_of[i]);
    out += "\nBuild " + b + " / build " + base + ":\n";
    out += comparison_table(c.against_baseline[i], "build " + base, "build " + b,
                            b + "/" + base + " [95 % CI]");
  }
  out += "\nFrom fastest to slowest (build and its ratio to build " + base + "):\n";
  for (const Series& s : session_series(c)) {
    const std::vector<std::size_t> order = builds_from_fastest(c, s.benchmark, s.edition);
    if (order.empty()) continue;
    std::string line = "  " + command_name(s.benchmark, s.edition);
    line.resize(kOrderIndent, ' ');
    // Width of the current printed line only. line.size() would not do after the first wrap, since
    // line then holds several printed lines.
    std::size_t column = line.size();
    bool first = true;
    for (std::size_t b : order) {
      const std::string item = number_of(b) + " " + ratio3(ratio_of(c, b, s.benchmark, s.edition));
      // The 2 is the gap before the item. With items of 7 characters such as "3 0.952", the first
      // ends at column 22 and the seventh at 76; an eighth would end at 85, so it wraps.
      if (!first && column + 2 + item.size() > kLineWidth) {
        line += "\n" + std::string(kOrderIndent, ' ');
        column = kOrderIndent;
        // A wrapped line starts at the indent, so its first item takes no gap.
        first = true;
      }
      if (!first) line += "  ", column += 2;
      line += item;
      column += item.size();
      first = false;
    }
    out += line + "\n";
  }
  const double threshold = c.threshold;
  out += "\n" + wrapped_field(
                    "", "A ratio below 1 means the build is faster than build " + base +
                            ".  Every round of the session started a fresh process of each build "
                            "on one CPU, and each build's block of a series is paired with build " +
                            base + "'s of the same round; the ratio is the median of the pairs' "
                            "ratios, with its binomial interval; p is the sign test's.  Holm p is "
                            "p after Holm's correction over all " +
                            std::to_string(series_count(c)) +
                            " series of all builds, the one that decides.  Faster or slower needs "
                            "Holm p below 0.05 and the interval wholly beyond the " +
                            percent_text(threshold) +
                            " threshold ('--threshold'); 'within' marks a significant difference "
                            "whose interval reaches inside it.  The order from fastest is that of "
                            "the ratios; only the verdicts say which differences hold.  The "
                            "geometric mean is taken per round of blocks, its interval over the "
                            "rounds.  The intervals cover the machine's state during this "
                            "session; between sessions the ratios can move by more.");
  return out;
}
}  // namespace zembench::report
