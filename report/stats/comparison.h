#pragma once
// The comparison of two builds, or of two saved exports: for each series
// the two medians, the ratio new / old with its 95 % confidence interval,
// the p-value of the Mann-Whitney U test and a verdict corrected for testing
// all series at once; and the geometric mean of the ratios over all series.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "report/model/benchmarks.h"
#include "report/model/results.h"

namespace zembench::report {

// Faster or slower: significant after Holm's correction, with the interval
// wholly beyond the threshold (and, between two saved sessions, beyond the
// allowance for drift).  Within the threshold: significant, but the
// interval reaches inside the threshold, so the difference may be smaller
// than the smallest one called faster or slower.  kDrift: two saved
// sessions whose difference the interval shows beyond the threshold but
// which lies within what one build moves between sessions on this machine.
enum class Verdict { kFaster, kSlower, kNoDifference, kFasterWithin, kSlowerWithin, kDrift };

// The default threshold, as a share of 1: two copies of one build differ by
// a few tenths of a percent in how their processes are laid out, which is
// no difference a reader can act on.
inline constexpr double kDefaultThreshold = 0.005;
// Two saved sessions of one build, each of its series' times put on the
// scale of the reference workload timed beside its blocks, still differ
// by up to this much here when the reference ran alike in both (a busy
// neighbour slows the kernels otherwise than the reference).  Where the
// reference itself ran faster or slower in one session, the machine's
// state differed, and the scale holds less: the allowance grows by that
// difference.  A verdict between saved exports needs the interval wholly
// beyond the allowance, and a smaller difference is "drift?".
inline constexpr double kSessionAllowance = 0.06;
// Where other work kept a different share of the CPUs busy in the two
// saved sessions, the reference holds still less: with busy loops on half
// the CPUs during one session of a pair (80 % of the CPUs busy in one
// session, all of them in the other), the same build moved by up to a
// third while the reference ran alike.  The bounds a verdict needs then
// move out by a factor of 1 + this much times the difference of the two
// sessions' busy shares, on both sides alike: 20 points apart, by 1.3.
inline constexpr double kBusyAllowance = 1.5;

struct SeriesComparison {
  Benchmark benchmark{};
  int edition = 1;
  // The pooled medians of each side's runs, in seconds.
  double old_median = 0;
  double new_median = 0;
  // The two sides on the scale of the ratio, in seconds: their geometric
  // mean is that of the two medians, their quotient the ratio, so that the
  // columns of a table agree with its interval.
  double old_estimate = 0;
  double new_estimate = 0;
  double ratio = 0;  // new / old
  double ci_low = 0;      // 95 % confidence interval of the ratio
  double ci_high = 0;
  // False when the runs or pairs are too few for a 95 % interval; ci_low
  // and ci_high are then the ratio, and the verdict is "no difference".
  bool has_interval = true;
  double p_value = 1;     // the test's own
  double p_adjusted = 1;  // after Holm's correction over the series: the one that decides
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
  // The least difference a verdict needs beyond the interval besides the
  // threshold: none in one session, the allowance for drift between two
  // saved sessions compared by their processes.
  double allowance = 0;
  // new / old of the median reference time of the two sessions, 1 where
  // either has none.
  double reference_shift = 1;
  // Two saved sessions compared by their processes: each one's share of
  // all CPUs busy with other work (the mean of the shares at its start and
  // its end), NaN where its export holds neither; and the factor by which
  // their difference moves the bounds beyond the allowance, 1 where either
  // is not known.
  double busy_old = std::numeric_limits<double>::quiet_NaN();
  double busy_new = std::numeric_limits<double>::quiet_NaN();
  double busy_factor = 1;
  std::string method;  // how the runs were paired, for the header and the export
  // The smallest difference called faster or slower, as a share of 1.
  double threshold = kDefaultThreshold;
  // The geometric mean's interval is over the rounds of the session, each
  // round's mean over the series measured in it, so that what the series of
  // one round share (the machine's state at that moment) is in it.
  bool geomean_by_rounds = false;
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
// The pairs of every series are in round order, one per round, so that the
// geometric mean can be taken round by round.
Comparison compare_pairs(Report older, Report newer, const std::vector<PairedBlocks>& pairs,
                         std::string method, double threshold = kDefaultThreshold);
// The geometric mean of a session's series round by round: per round the
// mean of the series' log ratios, then the median of those means with its
// binomial interval over the rounds.  Series measured in one round share
// the machine's state of that moment, so that their errors do not simply
// add.  Empty unless every series has the same number of rounds.
std::optional<Geomean> geomean_by_rounds(const std::vector<std::vector<double>>& log_ratios);
// The comparison of two saved exports: where both sides of a series have
// blocks, every process's median counts as independent, else every run;
// the ratio is the Hodges-Lehmann shift of the log figures with its rank
// interval, the p-value that of the U test.  Series without raw times, or
// in one report only, are left out.
Comparison compare_saved(Report older, Report newer, double threshold = kDefaultThreshold);

// The verdicts of several comparisons made in one session, Holm's
// correction taken over all their series at once, so that testing more
// builds does not make a chance difference more likely to be called.
void decide_all(const std::vector<Comparison*>& comparisons);

// The ratios a saved comparison's interval must lie wholly below (faster)
// or above (slower) for a verdict: 1 - allowance and 1 + allowance, each
// moved out by the busy factor; both 1 in one session, which has no
// allowance.
double faster_bound(const Comparison& c);
double slower_bound(const Comparison& c);
// A session's share of all CPUs busy with other work: the mean of the
// shares known at its start and its end, NaN where neither is.
double busy_share(const MachineState& state);

// The series called slower with a ratio above 1 + share: those a gate
// fails on.
std::vector<const SeriesComparison*> slower_beyond(const Comparison& c, double share);

}  // namespace zembench::report
