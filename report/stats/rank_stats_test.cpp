#include "report/stats/rank_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <cmath>
#include <vector>

namespace zembench::report {
namespace {

// The permeability constants of Hollander and Wolfe's worked example of
// the two-sample rank test: U = 35, one-sided p = 0.1272 (exact).
const std::vector<double> kPermeabilityX{0.80, 0.83, 1.89, 1.04, 1.45,
                                         1.38, 1.91, 1.64, 0.73, 1.46};
const std::vector<double> kPermeabilityY{1.15, 0.88, 0.90, 0.74, 1.21};

TEST(RankStatistics, MannWhitneyMatchesThePublishedExample) {
  const RankTest t = mann_whitney(kPermeabilityX, kPermeabilityY);
  EXPECT_DOUBLE_EQ(t.statistic, 35);
  EXPECT_NEAR(t.p_value, 2 * 0.1272, 2e-4);
  // The test is symmetric in its samples.
  const RankTest swapped = mann_whitney(kPermeabilityY, kPermeabilityX);
  EXPECT_DOUBLE_EQ(swapped.statistic, 50 - 35);
  EXPECT_NEAR(swapped.p_value, t.p_value, 1e-12);
}

struct TestCase {
  const char* what;
  std::vector<double> x, y;
  bool differ;  // significant at 5 %
};

TEST(RankStatistics, SamplesWhoseMediansDifferAndSamplesWhoseMediansDoNot) {
  std::vector<double> big_x, big_y, big_z;
  for (int i = 0; i < 80; ++i) {
    big_x.push_back(100 + (i * 37) % 80);
    big_y.push_back(103 + (i * 53) % 80);  // shifted by a fraction of the spread
    big_z.push_back(100.5 + (i * 53) % 80);
  }
  const TestCase cases[] = {
      {"same values", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, false},
      {"interleaved", {1, 3, 5, 7, 9, 11}, {2, 4, 6, 8, 10, 12}, false},
      {"apart", {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, true},
      {"large, shifted", big_x, std::vector<double>(big_x.begin(), big_x.end()), false},
      {"large, small shift", big_x, big_z, false},
      {"large, separated", big_x,
       [&] {
         std::vector<double> v = big_y;
         for (double& t : v) t += 40;
         return v;
       }(),
       true},
  };
  for (const TestCase& c : cases) {
    const RankTest t = mann_whitney(c.x, c.y);
    EXPECT_EQ(t.p_value < kSignificance, c.differ) << c.what << ": p = " << t.p_value;
    EXPECT_GE(t.p_value, 0) << c.what;
    EXPECT_LE(t.p_value, 1) << c.what;
  }
}

TEST(RankStatistics, IntervalsUseTheTabulatedCriticalValues) {
  // For ten values on each side the tables give U <= 23 as significant at
  // 5 %, so the interval runs from the 24th smallest to the 24th largest of
  // the 100 differences.
  std::vector<double> x, y;
  for (int i = 1; i <= 10; ++i) {
    x.push_back(i);
    y.push_back(i + 100);
  }
  const Estimate shift = shift_interval(x, y);
  EXPECT_DOUBLE_EQ(shift.value, 100);
  EXPECT_DOUBLE_EQ(shift.low, 97);
  EXPECT_DOUBLE_EQ(shift.high, 103);
}

TEST(RankStatistics, TooFewRunsGiveNoRankInterval) {
  // The widest interval, from the smallest to the largest difference,
  // misses with the chance 2 / C(m + n, m): a 95 % interval needs
  // C(m + n, m) of at least 40.
  struct Case {
    std::size_t m, n;
    bool reached;
  };
  for (const Case& c : {Case{3, 3, false}, Case{3, 4, false}, Case{2, 7, false}, Case{1, 38, false},
                        Case{4, 4, true}, Case{3, 5, true}, Case{2, 8, true}, Case{1, 39, true},
                        Case{1, 60, true}}) {
    std::vector<double> x, y;
    for (std::size_t i = 0; i < c.m; ++i) x.push_back(static_cast<double>(i));
    for (std::size_t i = 0; i < c.n; ++i) y.push_back(0.5 + static_cast<double>(i));
    EXPECT_EQ(shift_interval(x, y).reached, c.reached) << c.m << " and " << c.n;
  }
}

TEST(RankStatistics, LargeSamplesTakeTheNormalApproximation) {
  // Two samples of 60, the second 60 later: the shift is found as 60.
  std::vector<double> x, y;
  for (int i = 0; i < 60; ++i) {
    x.push_back(i);
    y.push_back(i + 60);
  }
  const Estimate s = shift_interval(x, y);
  EXPECT_DOUBLE_EQ(s.value, 60);
  EXPECT_LT(s.low, 60);
  EXPECT_GT(s.high, 60);
  EXPECT_LT(mann_whitney(x, y).p_value, 1e-10);
}

TEST(RankStatistics, SignTestAndMedianInterval) {
  // Hollander and Wolfe's depression scores before and after: 7 of the 9
  // differences are positive, so p = 2 (1 + 9 + 36) / 512.
  const std::vector<double> d{0.952, -0.147, 1.022, 0.43, 0.62, 0.59, 0.49, -0.08, 0.01};
  EXPECT_DOUBLE_EQ(sign_test(d).statistic, 7);
  EXPECT_NEAR(sign_test(d).p_value, 92.0 / 512, 1e-12);
  // The tabulated order statistics of the median's 95 % interval: the 2nd
  // and 9th of 10, the 10th and 21st of 30, the 1st and last of 5 (too
  // few for 95 %).
  // Six are the fewest whose extremes make a 95 % interval (they miss
  // with the chance 2 / 64; five, 2 / 32).
  struct Case {
    int n, low, high;
    bool reached;
  };
  for (const Case& c : {Case{10, 2, 9, true}, Case{30, 10, 21, true}, Case{6, 1, 6, true},
                        Case{5, 1, 5, false}, Case{1, 1, 1, false}}) {
    std::vector<double> v;
    for (int i = c.n; i >= 1; --i) v.push_back(i);
    const Estimate e = median_interval(v);
    EXPECT_DOUBLE_EQ(e.low, c.low) << c.n;
    EXPECT_DOUBLE_EQ(e.high, c.high) << c.n;
    EXPECT_DOUBLE_EQ(e.value, (c.n + 1) / 2.0) << c.n;
    EXPECT_EQ(e.reached, c.reached) << c.n;
  }
  // A sixth of the values far out on each side, as when some processes
  // fall into a slow memory layout, more of them on one side than the
  // other: the median's interval stays narrow.
  std::vector<double> mixed;
  for (int i = 0; i < 30; ++i) {
    const double noise = ((i * 7) % 30 - 14.5) * 1e-4;
    mixed.push_back(i % 5 == 0 || i == 3 ? 0.36 : i == 8 ? -0.36 : noise);
  }
  const Estimate m = median_interval(mixed);
  EXPECT_LT(m.high - m.low, 0.01);
  EXPECT_LT(std::fabs(m.value), 0.002);
}

TEST(RankStatistics, NoNonZeroDifferenceHasNoEvidence) {
  const std::vector<double> zeros{0, 0, 0};
  EXPECT_DOUBLE_EQ(sign_test(zeros).p_value, 1);
  const Estimate m = median_interval(zeros);
  EXPECT_DOUBLE_EQ(m.low, 0);
  EXPECT_DOUBLE_EQ(m.high, 0);
}

TEST(RankStatistics, HolmAdjustsStepDownAndKeepsTheOrder) {
  struct Case {
    std::vector<double> p, adjusted;
  };
  const Case cases[] = {
      // Sorted 0.005, 0.01, 0.03, 0.04 times 4, 3, 2, 1, kept monotone.
      {{0.01, 0.04, 0.03, 0.005}, {0.03, 0.06, 0.06, 0.02}},
      {{0.5}, {0.5}},
      {{0.3, 0.9, 0.2}, {0.6, 0.9, 0.6}},
      {{0.001, 0.001}, {0.002, 0.002}},
  };
  for (const Case& c : cases) {
    const std::vector<double> a = holm_adjusted(c.p);
    ASSERT_EQ(a.size(), c.adjusted.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], c.adjusted[i], 1e-12) << i;
  }
  // Twelve series each at p = 0.02 give no significant one after the
  // correction, where uncorrected all twelve would be.
  const std::vector<double> twelve(12, 0.02);
  for (double a : holm_adjusted(twelve)) EXPECT_GE(a, kSignificance);
}

// The selection in the sorted matrix of differences against all of them
// built and sorted: small random samples of several shapes, with ties
// (values on a coarse grid) and without, every rank; and the shift's
// estimate and interval against the brute-force order statistics.
TEST(RankStatistics, SelectedDifferencesAreThoseOfTheSortedMatrix) {
  std::mt19937 random(12345);
  struct Shape {
    std::size_t m, n;
    bool ties;
  };
  for (const Shape& shape : {Shape{1, 1, false}, Shape{1, 37, false}, Shape{29, 1, true},
                             Shape{7, 9, true}, Shape{40, 55, false}, Shape{60, 70, true},
                             Shape{120, 90, false}}) {
    for (int trial = 0; trial < 5; ++trial) {
      std::uniform_real_distribution<double> value(0, 10);
      auto draw = [&](std::size_t size, double shift) {
        std::vector<double> v;
        for (std::size_t i = 0; i < size; ++i) {
          const double d = value(random) + shift;
          v.push_back(shape.ties ? std::round(d) : d);
        }
        return v;
      };
      std::vector<double> x = draw(shape.m, 0), y = draw(shape.n, 1.5);
      std::vector<double> all;
      for (double b : y) {
        for (double a : x) all.push_back(b - a);
      }
      std::sort(all.begin(), all.end());
      std::vector<double> xs = x, ys = y;
      std::sort(xs.begin(), xs.end());
      std::sort(ys.begin(), ys.end());
      for (std::size_t k = 1; k <= all.size(); ++k) {
        ASSERT_EQ(kth_difference(xs, ys, k), all[k - 1])
            << shape.m << " x " << shape.n << ", rank " << k;
      }
      const Estimate e = shift_interval(x, y);
      const std::size_t n = all.size();
      const double median = n % 2 == 1 ? all[n / 2] : (all[n / 2 - 1] + all[n / 2]) / 2;
      EXPECT_EQ(e.value, median);
      // The bounds are the q-th smallest and the q-th largest for one q
      // (among tied values, any of their ranks).
      const auto [first, last] = std::equal_range(all.begin(), all.end(), e.low);
      ASSERT_NE(first, last);
      bool one_q = false;
      for (auto it = first; it != last; ++it)
        one_q = one_q || all[n - 1 - static_cast<std::size_t>(it - all.begin())] == e.high;
      EXPECT_TRUE(one_q) << shape.m << " x " << shape.n;
    }
  }
}

}  // namespace
}  // namespace zembench::report
