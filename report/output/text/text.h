#pragma once
// The writers of plain text for standard output, every line within 80
// columns: a report (a header naming the machine and the build, then a
// table per benchmark with both editions and their ratio), a comparison of
// two builds, a session of several builds, and a history of saved exports.
#include <cstddef>
#include <string>

#include "report/model/results.h"
#include "report/stats/blocks.h"
#include "report/stats/builds.h"
#include "report/stats/comparison.h"
#include "report/stats/history.h"

namespace zembench::report {

inline constexpr std::size_t kTextWidth = 80;

// in_blocks: the warm-up runs come before each block rather than before
// each series.
std::string header_text(const Context& context, bool in_blocks = false);
// "  label      text", the text wrapped at spaces to kTextWidth columns,
// its further lines indented under its first; with an empty label the
// text is indented by two.
std::string wrapped_field(const std::string& label, const std::string& text);
// warning_prefix and warning_suffix frame each warning (colour codes on a
// terminal, nothing elsewhere).
// A ratio of paired blocks, "12.300 [11.900, 12.800]", or the ratio alone
// when the pairs are too few for an interval.
std::string paired_ratio_text(const PairedRatio& ratio);
// A report measured in blocks gets a table per benchmark whose figures are
// over the processes, a note on series whose processes fall into two
// speeds, and a closing note that says so.
std::string tables_text(const Report& report, const std::string& warning_prefix = "",
                        const std::string& warning_suffix = "");

// The text padded with spaces to width columns (characters, not bytes:
// "µ" takes two bytes but one column), on its right for kLeft and on its
// left for kRight, with at least `least` spaces there, so that a text as
// wide as its column or wider can still stand apart from its neighbour.
enum class Align { kLeft, kRight };
std::string padded(const std::string& text, std::size_t width, Align align, std::size_t least = 0);

// A comparison of two builds: both builds' contexts, how the runs were
// paired, then for every series the two medians, the ratio new / old with
// its 95 % interval, the p-value and the verdict, and the geometric mean
// over all series.
std::string comparison_text(const Comparison& c, const std::string& older_name,
                            const std::string& newer_name);
// The table of a comparison: a header line with the columns named as
// given, a row per series and the geometric mean.
std::string comparison_table(const Comparison& c, const std::string& old_head,
                             const std::string& new_head, const std::string& ratio_head);
// A build as the headers name it: compiler, build type, version, commit,
// flags and date.
std::string build_with_flags(const Context& c);

// A session of several builds: the builds numbered with their contexts,
// then a table per build against the baseline, the order of the builds per
// series and the notes.
std::string builds_text(const BuildsComparison& c);

// A history of saved exports: the exports numbered with the commit and
// build time they name, then per series each step (an export against the
// one before) with its ratio, interval and verdict, a mark where the
// series changed, and the newest against the oldest; the notes say what
// drift between sessions can do.
std::string history_text(const History& h);

}  // namespace zembench::report
