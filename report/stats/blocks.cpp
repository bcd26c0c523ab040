/*
 * Reduces the timed runs of each process to one median, and works out summaries, paired ratios and
 * a split into two speeds from those medians. Ratios are kept as logs, so that a doubling and a
 * halving lie equally far from 0, and go through exp only for the result or the width check.
 */
#include "report/stats/blocks.h"

#include <algorithm>
#include <cmath>

#include "report/stats/stats.h"

namespace zembench::report {

std::vector<double> block_medians(const Series& s) {
  std::vector<double> out;
  out.reserve(s.blocks.size());
  for (const Block& b : s.blocks) out.push_back(b.median);
  return out;
}

std::vector<Block> blocks_of(std::span<const double> times, std::span<const std::size_t> runs,
                             std::span<const std::size_t> processes) {
  std::vector<Block> out;
  std::size_t first = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The offset moves on by each count: runs of 3, 1 and 2 start at 0, 3 and 4. Counts that reach
    // past the end of times make subspan undefined.
    const std::span<const double> part = times.subspan(first, runs[i]);
    out.push_back({processes[i], runs[i], median({part.begin(), part.end()})});
    first += runs[i];
  }
  return out;
}

Summary process_summary(const Series& s) { return summarize(block_medians(s)); }

std::optional<PairedRatio> paired_ratio(const Series& a, const Series& b) {
  std::vector<double> logs;
  for (const Block& x : a.blocks) {
    for (const Block& y : b.blocks) {
      if (y.process != x.process) continue;
      // A median of 0 has no finite log, so its pair is dropped; the first block of b from the
      // same process settles the match either way.
      if (x.median > 0 && y.median > 0) logs.push_back(std::log(y.median / x.median));
      break;
    }
  }
  if (logs.empty()) return std::nullopt;
  const Estimate e = median_interval(logs);
  PairedRatio r;
  r.ratio = std::exp(e.value);
  r.has_interval = e.reached;
  r.low = e.reached ? std::exp(e.low) : r.ratio;
  r.high = e.reached ? std::exp(e.high) : r.ratio;
  r.pairs = logs.size();
  return r;
}

bool still_wide(std::span<const double> log_ratios, double half_width) {
  if (log_ratios.empty()) return true;
  const Estimate e = median_interval(log_ratios);
  if (!e.reached) return true;
  return (std::exp(e.high) - std::exp(e.low)) / 2 > half_width * std::exp(e.value);
}

std::optional<TwoSpeeds> two_speeds(std::span<const double> process_medians) {
  const std::size_t n = process_medians.size();
  if (n < kFewestForSpeeds) return std::nullopt;
  std::vector<double> logs;
  for (double m : process_medians) {
    if (!(m > 0)) return std::nullopt;
    logs.push_back(std::log(m));
  }
  std::sort(logs.begin(), logs.end());
  // A tenth rounded up: 40 processes need 4 a side, so one slow process cannot make a speed, while
  // 8 to 20 need 2.
  const std::size_t least = std::max(kFewestOnASide, (n + 9) / 10);
  std::size_t cut = 0;  // the first of the slow side
  double widest = 0;
  for (std::size_t k = least; k + least <= n; ++k) {
    if (logs[k] - logs[k - 1] > widest) {
      widest = logs[k] - logs[k - 1];
      cut = k;
    }
  }
  if (cut == 0) return std::nullopt;
  const std::span<const double> fast(logs.data(), cut), slow(logs.data() + cut, n - cut);
  const double spread =
      kMadScale * std::max(median_absolute_deviation(fast), median_absolute_deviation(slow));
  const double fast_median = median({fast.begin(), fast.end()});
  const double slow_median = median({slow.begin(), slow.end()});
  // Both tests are on logs, the 5 % step being about 0.049. Where neither side has any spread, the
  // step alone decides.
  if (!(widest > kSpeedGapFactor * spread) ||
      slow_median - fast_median < std::log1p(kLeastSpeedStep)) {
    return std::nullopt;
  }
  return TwoSpeeds{std::exp(fast_median), std::exp(slow_median), n - cut, n};
}

}  // namespace zembench::report
