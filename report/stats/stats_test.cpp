#include "report/stats/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zembench::report {
namespace {

struct MedianCase {
  std::vector<double> values;
  double median;
};

TEST(Statistics, MedianOfOddAndEvenCounts) {
  const MedianCase cases[] = {
      {{5}, 5},
      {{3, 1, 2}, 2},
      {{4, 1, 3, 2}, 2.5},  // the mean of the two middle values
      {{10, 1, 1, 10}, 5.5},
      {{7, 7, 7, 100, -3}, 7},
      {{2, 9}, 5.5},
  };
  for (const MedianCase& c : cases) EXPECT_DOUBLE_EQ(median(c.values), c.median);
}

TEST(Statistics, QuartilesInterpolateBetweenOrderStatistics) {
  const std::vector<double> v{1, 2, 3, 4, 5};
  EXPECT_DOUBLE_EQ(quantile(v, 0.25), 2);
  EXPECT_DOUBLE_EQ(quantile(v, 0.75), 4);
  const std::vector<double> w{1, 2, 3, 4};
  EXPECT_DOUBLE_EQ(quantile(w, 0.25), 1.75);
  EXPECT_DOUBLE_EQ(quantile(w, 0.75), 3.25);
  EXPECT_DOUBLE_EQ(quantile(w, 0.0), 1);
  EXPECT_DOUBLE_EQ(quantile(w, 1.0), 4);
}

TEST(Statistics, SummaryOfAFixedSample) {
  // Mean 5, squared deviations 9+1+1+1+0+0+4+16 = 32 over n - 1 = 7.
  const std::vector<double> t{2, 4, 4, 4, 5, 5, 7, 9};
  const Summary s = summarize(t);
  EXPECT_EQ(s.runs, 8u);
  EXPECT_DOUBLE_EQ(s.mean, 5);
  EXPECT_DOUBLE_EQ(s.stddev, std::sqrt(32.0 / 7.0));
  EXPECT_DOUBLE_EQ(s.median, 4.5);
  EXPECT_DOUBLE_EQ(s.min, 2);
  EXPECT_DOUBLE_EQ(s.max, 9);
  // Deviations from 4.5: 2.5 .5 .5 .5 .5 .5 2.5 4.5 -> median .5.
  EXPECT_DOUBLE_EQ(s.mad, 0.5);
  // Limit 10 * 1.4826 * 0.5 = 7.413: even 9 lies within it.
  EXPECT_EQ(s.outliers, 0u);
}

TEST(Statistics, OneRunHasNoDeviation) {
  const std::vector<double> t{3e-6};
  const Summary s = summarize(t);
  EXPECT_EQ(s.runs, 1u);
  EXPECT_DOUBLE_EQ(s.mean, 3e-6);
  EXPECT_DOUBLE_EQ(s.median, 3e-6);
  EXPECT_TRUE(std::isnan(s.stddev));
  EXPECT_EQ(s.outliers, 0u);
}

struct OutlierCase {
  double value, median, mad;
  bool outlier;
};

TEST(Statistics, MadOutlierRule) {
  const double limit = kOutlierDeviations * kMadScale;  // 14.826 for a MAD of 1
  const OutlierCase cases[] = {
      {10 + limit * 0.999, 10, 1, false},
      {10 + limit * 1.001, 10, 1, true},
      {10 - limit * 1.001, 10, 1, true},
      {10 - limit * 0.999, 10, 1, false},
      {10, 10, 0, false},  // a MAD of zero: only the median itself is inside
      {10.0001, 10, 0, true},
  };
  for (const OutlierCase& c : cases) {
    EXPECT_EQ(is_outlier(c.value, c.median, c.mad), c.outlier) << c.value;
  }
}

TEST(Statistics, OneSlowRunAmongEqualOnesIsTheOnlyOutlier) {
  const std::vector<double> t{1.0, 1.01, 0.99, 1.0, 1.02, 0.98, 1.0, 5.0};
  EXPECT_EQ(summarize(t).outliers, 1u);
}

struct RatioCase {
  double mean_a, sd_a, mean_b, sd_b;
  double ratio, uncertainty;
};

TEST(Statistics, RatioUncertaintyByErrorPropagation) {
  const RatioCase cases[] = {
      // 20 / 10 = 2; relative errors .1 and .05: 2 * sqrt(.01 + .0025).
      {10, 1, 20, 1, 2, 2 * std::sqrt(0.0125)},
      // Equal relative errors of 3 %: sqrt(2) * 3 % of the ratio.
      {100, 3, 50, 1.5, 0.5, 0.5 * std::sqrt(2) * 0.03},
      // Exact means give an exact ratio.
      {4, 0, 3, 0, 0.75, 0},
  };
  for (const RatioCase& c : cases) {
    const Ratio r = ratio_with_uncertainty(c.mean_a, c.sd_a, c.mean_b, c.sd_b);
    EXPECT_DOUBLE_EQ(r.value, c.ratio);
    EXPECT_NEAR(r.uncertainty, c.uncertainty, 1e-12);
  }
}

TEST(Statistics, RatioOfTwoSeriesTakesTheMediansAndTheirRobustDeviations) {
  // Medians 4 and 12, MADs 0.1 and 0.3: equal relative robust deviations
  // of 1.4826 * 0.1 / 4.  The one slow run moves neither.
  const std::vector<double> a{4.0, 4.1, 3.9, 4.0, 4.2, 40.0, 3.9};
  const std::vector<double> b{12.0, 12.3, 11.7, 12.0, 12.6};
  const Ratio r = ratio_of_medians(summarize(a), summarize(b));
  EXPECT_DOUBLE_EQ(r.value, 3.0);
  EXPECT_NEAR(r.uncertainty, 3.0 * std::sqrt(2.0) * kMadScale * 0.1 / 4.0, 1e-12);
}

}  // namespace
}  // namespace zembench::report
