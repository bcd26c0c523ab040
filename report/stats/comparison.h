#pragma once
// The comparison of two builds, or of two saved exports: for each series
// the two medians, the ratio new / old with its 95 % confidence interval,
// the p-value of the Mann-Whitney U test and a verdict corrected for testing
// all series at once; and the geometric mean of the ratios over all series.

#include <optional>
#include <string>
#include <vector>

#include "report/stats/benchmarks.h"
#include "report/stats/results.h"

namespace zembench::report {

// kDrift: two saved sessions whose difference the interval shows but which
// lies within what one build moves between sessions on this machine.
enum class Verdict { kFaster, kSlower, kNoDifference, kDrift };

// A verdict other than "no difference" needs the p-value below 5 % after
// Holm's correction and the interval wholly beyond this share of 1: two
// copies of one build differ by a few tenths of a percent in how their
// processes are laid out, which is no difference a reader can act on.
inline constexpr double kNoiseThreshold = 0.005;
// Two saved sessions of one build, each of its series' times put on the
// scale of the reference workload timed beside its blocks, still differ
// by up to this much here when the reference ran alike in both (a busy
// neighbour slows the kernels otherwise than the reference).  Where the
// reference itself ran faster or slower in one session, the machine's
// state differed, and the scale holds less: the allowance grows by that
// difference.  A verdict between saved exports needs the interval wholly
// beyond the allowance, and a smaller difference is "drift?".
inline constexpr double kSessionAllowance = 0.06;

struct SeriesComparison {
  Benchmark benchmark{};
  int edition = 1;
  double old_median = 0;  // seconds
  double new_median = 0;  // seconds
  double ratio = 0;       // new / old
  double ci_low = 0;      // 95 % confidence interval of the ratio
  double ci_high = 0;
  // False when the runs or pairs are too few for a 95 % interval; ci_low
  // and ci_high are then the ratio, and the verdict is "no difference".
  bool has_interval = true;
  double p_value = 1;
  Verdict verdict = Verdict::kNoDifference;
  // The independent units behind the interval and the test: pairs of
  // blocks in one session, single runs of two saved exports.
  std::size_t units = 0;
};

struct Geomean {
  double ratio = 0;
  double ci_low = 0;
  double ci_high = 0;
  // Only when every series has its interval.
  bool has_interval = true;
};

struct Comparison {
  Report older;  // "old": the other build, or the first saved export
  Report newer;  // "new": this build, or the second saved export
  std::vector<SeriesComparison> series;
  std::optional<Geomean> geomean;
  // Both sides measured in one session, their runs paired in time; false
  // for two exports saved at different times, whose drift the intervals
  // do not hold.
  bool one_session = false;
  // Two saved exports compared by their processes' medians, every series
  // of both having blocks; false when runs were the unit of any series.
  bool processes_as_units = false;
  // Each process's median divided by the reference workload's time beside
  // it, on both sides: the two sessions on one scale of the machine's speed.
  bool on_reference_scale = false;
  // The least difference a verdict needs beyond the interval: the noise
  // threshold in one session, the allowance for drift between two.
  double allowance = kNoiseThreshold;
  // new / old of the median reference time of the two sessions, 1 where
  // either has none.
  double reference_shift = 1;
  std::string method;  // how the runs were paired, for the header and the export
};

// One series measured in one session: the natural logarithms of new / old
// for each pair of blocks, each from the two builds' blocks adjacent in
// time.
struct PairedBlocks {
  Benchmark benchmark{};
  int edition = 1;
  std::vector<double> log_ratios;
};

// The comparison of a session's pairs of blocks: the ratio is the median of
// the pairs' log ratios with its distribution-free (binomial) interval, the
// p-value that of the sign test.  A process's memory layout can make all
// its runs of one kernel slower by a third; the median's interval is not
// widened by the few pairs that drew different layouts.  The reports hold
// every run of both sides, for the medians and the exports.
Comparison compare_pairs(Report older, Report newer, const std::vector<PairedBlocks>& pairs,
                         std::string method);
// The comparison of two saved exports: where both sides of a series have
// blocks, every process's median counts as independent, else every run;
// the ratio is the Hodges-Lehmann shift of the log figures with its rank
// interval, the p-value that of the U test.  Series without raw times, or
// in one report only, are left out.
Comparison compare_saved(Report older, Report newer);

}  // namespace zembench::report
