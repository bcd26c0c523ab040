#pragma once
// Distribution-free statistics for comparing two sets of times: the
// Mann-Whitney U test with the Hodges-Lehmann shift and its rank interval
// for two independent samples, the sign test with the median and its
// binomial interval for paired differences, and Holm's correction of
// several p-values.  The exact null distributions
// are used for small samples (ties included, by their mid-ranks), the
// normal approximation with tie and continuity corrections for larger ones.
#include <cstddef>
#include <span>
#include <vector>

namespace zembench::report {

inline constexpr double kConfidence = 0.95;
inline constexpr double kSignificance = 0.05;
// Up to this many values on a side the exact null distribution is used.
inline constexpr std::size_t kExactRankLimit = 50;

struct RankTest {
  double statistic = 0;  // U of the first sample, or the positive differences' count
  double p_value = 1;    // two-sided
};

// U counts the pairs (x, y) with x > y, a tie as one half.  Both samples
// must be non-empty.
RankTest mann_whitney(std::span<const double> x, std::span<const double> y);
// A location estimate with its confidence interval.
struct Estimate {
  double value = 0;
  double low = 0;
  double high = 0;
  // False when the values are too few for an interval of the confidence
  // asked for: even the widest one (from the extreme values) holds the
  // true value less often, and low and high are no such interval.
  bool reached = true;
};

// The Hodges-Lehmann estimate of the shift y - x (the median of all
// differences y_j - x_i) with the interval that the U test's critical
// values give.  The m n differences are not built: their order statistics
// are selected, so that samples of 200 000 a side need memory for the
// samples only.
Estimate shift_interval(std::span<const double> x, std::span<const double> y,
                        double confidence = kConfidence);
// The k-th smallest (1-based) of the differences y_j - x_i of two sorted,
// non-empty samples, by selection in the sorted matrix they form: a pivot
// drawn at random among the elements still in question, counted against in
// one pass over the rows, until few enough are left to select directly.
// Time O((m + n) log(m n)) expected, memory O(m + n).
double kth_difference(std::span<const double> x_sorted, std::span<const double> y_sorted,
                      std::size_t k);
// The sign test of paired differences: the two-sided exact binomial
// p-value of the count of positive ones among the non-zero ones; 1 when
// all are zero.
RankTest sign_test(std::span<const double> differences);
// The median with its distribution-free interval: the order statistics
// x(j) and x(n + 1 - j) for the largest j with P(B <= j - 1) <= alpha / 2,
// B binomial (n, 1/2), at least the minimum and maximum.  Not empty.
// It needs no symmetry and is not widened by a share of far values, as
// when some processes fall into a slow layout.
Estimate median_interval(std::span<const double> values, double confidence = kConfidence);

// Holm's step-down adjustment: the adjusted p-values in the order given,
// each at most 1.  Rejecting where an adjusted value is below the level
// keeps the chance of any false rejection below it.
std::vector<double> holm_adjusted(std::span<const double> p_values);

}  // namespace zembench::report
