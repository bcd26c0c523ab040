#include "report/stats/stats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zembench::report {

namespace {

// The quantile p of values sorted ascending, interpolated between the two
// nearest.
double quantile_of_sorted(const std::vector<double>& values, double p) {
  const double position = p * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(position));
  const std::size_t above = std::min(below + 1, values.size() - 1);
  const double fraction = position - static_cast<double>(below);
  return values[below] + fraction * (values[above] - values[below]);
}

}  // namespace

double quantile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return quantile_of_sorted(values, p);
}

double median(std::vector<double> values) { return quantile(std::move(values), 0.5); }

double median_absolute_deviation(std::span<const double> values) {
  const double m = median(std::vector<double>(values.begin(), values.end()));
  std::vector<double> deviations;
  deviations.reserve(values.size());
  for (double v : values) deviations.push_back(std::fabs(v - m));
  return median(std::move(deviations));
}

// With a MAD of zero (more than half the runs took exactly the median
// time) every other time counts as an outlier.
bool is_outlier(double value, double median, double mad) {
  return std::fabs(value - median) > kOutlierDeviations * kMadScale * mad;
}

Summary summarize(std::span<const double> times) {
  Summary s;
  s.runs = times.size();
  // Sorted once for the median, the quartiles and the deviations' median:
  // a series may hold hundreds of thousands of runs.
  std::vector<double> copy(times.begin(), times.end());
  std::sort(copy.begin(), copy.end());
  s.mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(s.runs);
  if (s.runs > 1) {
    double squares = 0;
    for (double t : times) squares += (t - s.mean) * (t - s.mean);
    s.stddev = std::sqrt(squares / static_cast<double>(s.runs - 1));
  } else {
    s.stddev = std::numeric_limits<double>::quiet_NaN();
  }
  s.median = quantile_of_sorted(copy, 0.5);
  s.q1 = quantile_of_sorted(copy, 0.25);
  s.q3 = quantile_of_sorted(copy, 0.75);
  s.min = copy.front();
  s.max = copy.back();
  std::vector<double> deviations;
  deviations.reserve(copy.size());
  for (double t : copy) deviations.push_back(std::fabs(t - s.median));
  s.mad = median(std::move(deviations));
  s.outliers = static_cast<std::size_t>(std::count_if(
      copy.begin(), copy.end(), [&](double t) { return is_outlier(t, s.median, s.mad); }));
  return s;
}

// For r = b / a the first-order propagation of independent errors gives
// (sr / r)^2 = (sa / a)^2 + (sb / b)^2.  An undefined deviation leaves the
// uncertainty undefined too.
Ratio ratio_with_uncertainty(double a, double stddev_a, double b, double stddev_b) {
  Ratio r;
  r.value = b / a;
  const double ra = stddev_a / a;
  const double rb = stddev_b / b;
  r.uncertainty = std::fabs(r.value) * std::sqrt(ra * ra + rb * rb);
  return r;
}

Ratio ratio_of_medians(const Summary& a, const Summary& b) {
  return ratio_with_uncertainty(a.median, a.robust_stddev(), b.median, b.robust_stddev());
}

}  // namespace zembench::report
