#pragma once
// The summary of a series of run times and a ratio of two figures with its
// uncertainty, as the report holds them; the statistics that compute them
// are in report/stats/stats.h.
#include <cstddef>

namespace zembench::report {

// A run time counts as an outlier when it lies further from the median
// than this many scaled median absolute deviations (1.4826 x MAD estimates
// the standard deviation of normally distributed times).  Run times are
// skewed to the right, so three deviations flag a good share of ordinary
// runs; ten flag only runs that something else disturbed (preemption, a
// migration, a page fault storm), which a reader should know about.
inline constexpr double kMadScale = 1.4826;
inline constexpr double kOutlierDeviations = 10.0;

struct Summary {
  std::size_t runs = 0;
  double mean = 0;
  double stddev = 0;  // sample standard deviation (n - 1); NaN for one run
  double median = 0;
  double min = 0;
  double max = 0;
  double q1 = 0, q3 = 0;  // first and third quartile
  double mad = 0;         // median absolute deviation, unscaled
  std::size_t outliers = 0;

  // The standard deviation estimated from the median absolute deviation,
  // which a few preempted runs do not inflate.
  double robust_stddev() const { return kMadScale * mad; }
};

// A ratio b / a with its uncertainty.
struct Ratio {
  double value = 0;
  double uncertainty = 0;
};

}  // namespace zembench::report
