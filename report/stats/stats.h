#pragma once
// Summary statistics of a series of run times, the robust outlier rule and
// the ratio of two figures with its uncertainty.
#include <cstddef>
#include <span>
#include <vector>

#include "report/model/summary.h"

namespace zembench::report {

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
Ratio ratio_with_uncertainty(double a, double stddev_a, double b, double stddev_b);
// The ratio of two series as the report gives it: of the medians, with
// their robust standard deviations.
Ratio ratio_of_medians(const Summary& a, const Summary& b);

}  // namespace zembench::report
