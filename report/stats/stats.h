#pragma once
// Summary statistics of a series of run times, the robust outlier rule and
// the ratio of two figures with its uncertainty.
#include <cstddef>
#include <span>
#include <vector>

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

// The median of a series (the mean of the two middle values for an even
// count).  The series must not be empty.
double median(std::vector<double> values);
// The p-quantile (0 <= p <= 1) by linear interpolation between the order
// statistics.  The series must not be empty.
double quantile(std::vector<double> values, double p);
double median_absolute_deviation(std::span<const double> values);
bool is_outlier(double value, double median, double mad);
// Summarises a non-empty series.
Summary summarize(std::span<const double> times);

// b / a for two figures with their standard deviations, the uncertainty
// propagated from both relative deviations.
struct Ratio {
  double value = 0;
  double uncertainty = 0;
};
Ratio ratio_with_uncertainty(double a, double stddev_a, double b, double stddev_b);
// The ratio of two series as the report gives it: of the medians, with
// their robust standard deviations.
Ratio ratio_of_medians(const Summary& a, const Summary& b);

}  // namespace zembench::report
