#pragma once
// The report on standard output: a header naming the machine and the
// build, then a table per benchmark with both editions and their ratio.
#include <string>

#include "report/model/results.h"
#include "report/stats/blocks.h"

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

}  // namespace zembench::report
