#pragma once
// Statistics over the blocks of a series, each block the runs of one fresh
// worker process: the processes' medians, their summary, the ratio of two
// series whose blocks were measured in pairs, and whether the processes
// fall into two distinct speeds (a memory layout that makes every run of a
// process slower by a third is one such cause).
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "report/model/results.h"
#include "report/stats/rank_stats.h"

namespace zembench::report {

// The medians of a series' blocks, in their order.
std::vector<double> block_medians(const Series& s);
// The blocks of times cut in the given counts, each with its median; the
// counts must add up to the times' number, and none may be zero.
std::vector<Block> blocks_of(std::span<const double> times, std::span<const std::size_t> runs,
                             std::span<const std::size_t> processes);

// The summary over the processes' medians: its median, mean, deviation,
// extremes and quartiles are those of one figure per process, and runs
// is the number of processes.
Summary process_summary(const Series& s);

// The ratio b / a of two series measured in the same processes: per process
// the ratio of the two blocks' medians, and the median of these with its
// distribution-free interval.  Empty when no process has a block of both.
struct PairedRatio {
  double ratio = 0;
  double low = 0, high = 0;
  bool has_interval = false;  // false when the pairs are too few for 95 %
  std::size_t pairs = 0;
};
std::optional<PairedRatio> paired_ratio(const Series& a, const Series& b);

// Whether the ratio of a series' pairs of blocks, the median of their log
// ratios, has an interval whose half-width is more than half_width of the
// ratio, or none at all.
bool still_wide(std::span<const double> log_ratios, double half_width);

// Two speeds among the processes: the medians sorted, cut at their widest
// gap (on the log scale), each side at least kFewestOnASide processes and
// a tenth of them, the gap at least kSpeedGapFactor times the wider side's
// robust spread and the two sides' medians at least kLeastSpeedStep apart.
inline constexpr std::size_t kFewestForSpeeds = 8;
inline constexpr std::size_t kFewestOnASide = 2;
inline constexpr double kSpeedGapFactor = 4.0;
inline constexpr double kLeastSpeedStep = 0.05;  // 5 %

struct TwoSpeeds {
  double fast = 0, slow = 0;  // the two sides' medians, seconds
  std::size_t slow_processes = 0, processes = 0;
};
std::optional<TwoSpeeds> two_speeds(std::span<const double> process_medians);

}  // namespace zembench::report
