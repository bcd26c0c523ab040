/*
 * Lays out the report as plain text: a header from the context, then for each benchmark a table
 * with a row per edition, the ratio of the two and the warnings. Both functions return the
 * finished text and leave the printing to the caller.
 */
#include "report/text_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zembench::report {
namespace {

// Bytes of the form 10xxxxxx continue a UTF-8 character and take no column: "±" is two bytes but
// counts once. Padding by size() would shift the column; text that is too wide is kept whole.
std::string right(const std::string& text, std::size_t width) {
  std::size_t shown = 0;
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
  return shown >= width ? text : std::string(width - shown, ' ') + text;
}

}  // namespace

std::string header_text(const Context& c) {
  std::string out = "zembench-report " + c.version + "\n";
  // An empty optional field takes its punctuation with it, so no bare brackets or commas remain.
  out += "  processor  " + c.cpu + (c.machine.empty() ? "" : " (" + c.machine + ")") + "\n";
  out += "  compiler   " + c.compiler + (c.build_type.empty() ? "" : ", " + c.build_type + " build") + "\n";
  out += "  flags      " + (c.flags.empty() ? std::string("(none)") : c.flags) + "\n";
  out += "  date       " + c.date + (c.host.empty() ? "" : " on " + c.host) + "\n";
  out += "  measured   " + c.measured + "\n";
  out += "  warm-up    " + std::to_string(c.warmup) + (c.warmup == 1 ? " unmeasured run" : " unmeasured runs") +
         " before each series\n";
  return out;
}

std::string tables_text(const Report& report, const std::string& warning_prefix,
                        const std::string& warning_suffix) {
  std::string out;
  for (Benchmark b : benchmarks_of(report)) {
    double shortest = INFINITY;
    for (int edition : {1, 2}) {
      if (const Series* s = report.find(b, edition)) shortest = std::min(shortest, s->summary.median);
    }
    // Both rows share the unit chosen for the smaller median, so their figures can be compared
    // directly.
    const TimeUnit u = unit_for(shortest);
    out += '\n';
    out += info(b).letter;
    out += std::string("  ") + info(b).title + "  [" + u.name + "]\n";
    out += "  edition" + right("median", 12) + right("mean ± sd", 24) + right("min", 12) +
           right("max", 12) + right("runs", 8) + "\n";
    // Held back until both rows and the ratio are written, so that warnings do not split the
    // table.
    std::vector<std::string> warnings;
    for (int edition : {1, 2}) {
      const Series* s = report.find(b, edition);
      if (s == nullptr) continue;
      const Summary& m = s->summary;
      out += "  " + right(std::to_string(edition), 7) + right(in_unit(m.median, u), 12) +
             right(in_unit(m.mean, u) + " ± " + in_unit(m.stddev, u), 24) +
             right(in_unit(m.min, u), 12) + right(in_unit(m.max, u), 12) +
             right(std::to_string(m.runs), 8) + "\n";
      for (const std::string& w : warnings_for(*s)) warnings.push_back("edition " + std::to_string(edition) + ": " + w);
    }
    // Without a ratio the line is left out altogether.
    if (std::optional<Ratio> r = edition_ratio(report, b)) {
      char text[96];
      std::snprintf(text, sizeof text, "  edition 2 / edition 1: %.3f ± %.3f (medians)\n", r->value,
                    r->uncertainty);
      out += text;
    }
    for (const std::string& w : warnings) out += "  " + warning_prefix + "warning: " + w + warning_suffix + "\n";
  }
  return out;
}

}  // namespace zembench::report
