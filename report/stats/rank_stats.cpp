#include "report/stats/rank_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace zembench::report {
namespace {

// The upper tail of the standard normal distribution.
double normal_upper(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// The quantile of the standard normal distribution for 1 - alpha / 2, by
// bisection on the tail: exact enough for an interval's bounds.
double normal_two_sided(double confidence) {
  const double tail = (1 - confidence) / 2;
  double lo = 0, hi = 10;
  for (int i = 0; i < 100; ++i) {
    const double mid = (lo + hi) / 2;
    (normal_upper(mid) > tail ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// Mid-ranks (1-based) of the values, and the sum of t^3 - t over the groups
// of t tied values.
std::vector<double> mid_ranks(std::span<const double> values, double& tie_sum) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(values.size());
  tie_sum = 0;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
    const double rank = (static_cast<double>(i + j) + 2) / 2;
    for (std::size_t k = i; k <= j; ++k) ranks[order[k]] = rank;
    const double t = static_cast<double>(j - i + 1);
    tie_sum += t * t * t - t;
    i = j + 1;
  }
  return ranks;
}

// P(U <= u) for u = 0 .. m n under the null hypothesis, from the number of
// m-element subsets of the ranks 1 .. m + n with each rank sum.
std::vector<double> exact_u_cdf(std::size_t m, std::size_t n) {
  const std::size_t most = m * n;
  // ways[j][u]: subsets of size j of the ranks seen so far whose U (rank
  // sum less j (j + 1) / 2) is u.
  std::vector<std::vector<double>> ways(m + 1, std::vector<double>(most + 1, 0.0));
  ways[0][0] = 1;
  for (std::size_t rank = 1; rank <= m + n; ++rank) {
    for (std::size_t j = std::min(m, rank); j >= 1; --j) {
      // Taking this rank as the j-th element adds rank - j to U.
      const std::size_t add = rank - j;
      for (std::size_t u = most; u + 1 > add; --u) ways[j][u] += ways[j - 1][u - add];
    }
  }
  std::vector<double> cdf(most + 1);
  const double total = std::accumulate(ways[m].begin(), ways[m].end(), 0.0);
  double sum = 0;
  for (std::size_t u = 0; u <= most; ++u) cdf[u] = (sum += ways[m][u]) / total;
  return cdf;
}

// The exact two-sided p-value of a rank sum under the null hypothesis that
// every choice of `size` of the weights (twice the mid-ranks, so that ties
// stay whole numbers) is equally likely.  Ties are allowed; the
// distribution need not be symmetric, so both tails are counted.
double exact_two_sided(const std::vector<int>& weights, std::size_t size, int observed) {
  int total = 0;
  for (int w : weights) total += w;
  const std::size_t ts = static_cast<std::size_t>(total);
  // ways[j][s]: choices of j weights with sum s.
  std::vector<std::vector<double>> ways(size + 1, std::vector<double>(ts + 1, 0.0));
  ways[0][0] = 1;
  for (int w : weights) {
    const std::size_t wz = static_cast<std::size_t>(w);
    for (std::size_t j = size; j >= 1; --j) {
      for (std::size_t s = ts; s + 1 > wz; --s) ways[j][s] += ways[j - 1][s - wz];
    }
  }
  const std::vector<double>& counts = ways[size];
  double all = 0, low = 0, high = 0;
  for (std::size_t s = 0; s <= ts; ++s) {
    all += counts[s];
    if (static_cast<int>(s) <= observed) low += counts[s];
    if (static_cast<int>(s) >= observed) high += counts[s];
  }
  return std::min(1.0, 2 * std::min(low, high) / all);
}

std::vector<int> doubled(const std::vector<double>& ranks) {
  std::vector<int> out;
  for (double r : ranks) out.push_back(static_cast<int>(std::lround(2 * r)));
  return out;
}

double normal_two_sided_p(double statistic, double mean, double variance) {
  if (!(variance > 0)) return 1;
  const double z = std::max(0.0, std::fabs(statistic - mean) - 0.5) / std::sqrt(variance);
  return std::min(1.0, 2 * normal_upper(z));
}

// The rank of the lower bound (1-based) among the sorted differences: the
// smallest q with P(statistic <= q) >= alpha / 2, at least 1.
std::size_t lower_bound_rank(const std::vector<double>* exact_cdf, double mean, double variance,
                             double confidence) {
  const double tail = (1 - confidence) / 2;
  std::size_t q = 0;
  if (exact_cdf != nullptr) {
    while (q < exact_cdf->size() && (*exact_cdf)[q] < tail) ++q;
  } else {
    const double z = normal_two_sided(confidence);
    const double v = std::ceil(mean - 0.5 - z * std::sqrt(variance));
    q = v > 0 ? static_cast<std::size_t>(v) : 0;
  }
  return std::max<std::size_t>(q, 1);
}

double median_of(std::vector<double>& values) {
  const std::size_t n = values.size();
  std::nth_element(values.begin(), values.begin() + n / 2, values.end());
  const double upper = values[n / 2];
  if (n % 2 == 1) return upper;
  return (upper + *std::max_element(values.begin(), values.begin() + n / 2)) / 2;
}

// The estimate and the q-th smallest and q-th largest of the values.
Estimate interval_from(std::vector<double> values, std::size_t q) {
  Estimate e;
  const std::size_t n = values.size();
  q = std::min(q, (n + 1) / 2);
  std::sort(values.begin(), values.end());
  e.low = values[q - 1];
  e.high = values[n - q];
  e.value = median_of(values);
  return e;
}

}  // namespace

RankTest mann_whitney(std::span<const double> x, std::span<const double> y) {
  const std::size_t m = x.size(), n = y.size();
  std::vector<double> pooled(x.begin(), x.end());
  pooled.insert(pooled.end(), y.begin(), y.end());
  double tie_sum = 0;
  const std::vector<double> ranks = mid_ranks(pooled, tie_sum);
  const double rank_sum =
      std::accumulate(ranks.begin(), ranks.begin() + static_cast<std::ptrdiff_t>(m), 0.0);
  RankTest t;
  const double md = static_cast<double>(m), nd = static_cast<double>(n);
  t.statistic = rank_sum - md * (md + 1) / 2;
  if (m <= kExactRankLimit && n <= kExactRankLimit) {
    const std::vector<int> weights = doubled(ranks);
    t.p_value = exact_two_sided(weights, m, static_cast<int>(std::lround(2 * rank_sum)));
  } else {
    const double total = md + nd;
    const double variance = md * nd / 12 * ((total + 1) - tie_sum / (total * (total - 1)));
    t.p_value = normal_two_sided_p(t.statistic, md * nd / 2, variance);
  }
  return t;
}

double kth_difference(std::span<const double> x_sorted, std::span<const double> y_sorted,
                      std::size_t k) {
  const std::size_t m = x_sorted.size(), n = y_sorted.size();
  // Row j holds y(j) - x(m - 1 - i) for the columns i = 0 .. m - 1, rising
  // along the row and down each column (subtraction is monotone).  Each
  // row keeps the columns [low, high) that may still hold the answer.
  auto at = [&](std::size_t j, std::size_t i) { return y_sorted[j] - x_sorted[m - 1 - i]; };
  std::vector<std::size_t> low(n, 0), high(n, m), less(n), most(n);
  std::size_t before = 0;  // the elements left of every row's columns, all below the answer
  std::mt19937_64 random(0x5eed);
  for (;;) {
    std::size_t active = 0;
    for (std::size_t j = 0; j < n; ++j) active += high[j] - low[j];
    // Few enough to select among directly.
    if (active <= 2 * (m + n)) {
      std::vector<double> left;
      left.reserve(active);
      for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = low[j]; i < high[j]; ++i) left.push_back(at(j, i));
      }
      const std::size_t rank = k - 1 - before;
      std::nth_element(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(rank), left.end());
      return left[rank];
    }
    // A pivot drawn at random among the active elements.
    std::size_t pick = std::uniform_int_distribution<std::size_t>(0, active - 1)(random);
    std::size_t row = 0;
    while (pick >= high[row] - low[row]) pick -= high[row] - low[row], ++row;
    const double pivot = at(row, low[row] + pick);
    // Per row the columns below the pivot and at most it: both fall from
    // row to row, so one pass up each of them counts them all.
    std::size_t below = 0, up_to = 0;
    std::size_t c = m, e = m;
    for (std::size_t j = 0; j < n; ++j) {
      while (c > 0 && !(at(j, c - 1) < pivot)) --c;
      while (e > 0 && at(j, e - 1) > pivot) --e;
      less[j] = c;
      most[j] = e;
      below += c;
      up_to += e;
    }
    if (k <= below) {
      for (std::size_t j = 0; j < n; ++j) high[j] = std::max(low[j], std::min(high[j], less[j]));
    } else if (k > up_to) {
      before = 0;
      for (std::size_t j = 0; j < n; ++j) {
        low[j] = std::min(high[j], std::max(low[j], most[j]));
        before += low[j];
      }
    } else {
      return pivot;
    }
  }
}

Estimate shift_interval(std::span<const double> x, std::span<const double> y, double confidence) {
  std::vector<double> xs(x.begin(), x.end()), ys(y.begin(), y.end());
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  const std::size_t m = x.size(), n = y.size();
  const double md = static_cast<double>(m), nd = static_cast<double>(n);
  std::vector<double> cdf;
  if (m <= kExactRankLimit && n <= kExactRankLimit) cdf = exact_u_cdf(m, n);
  const std::size_t all = m * n;
  const std::size_t q = std::min(lower_bound_rank(cdf.empty() ? nullptr : &cdf, md * nd / 2,
                                                  md * nd * (md + nd + 1) / 12, confidence),
                                 (all + 1) / 2);
  // The differences are never all built: each order statistic is selected
  // from the sorted samples.
  auto kth = [&](std::size_t k) { return kth_difference(xs, ys, k); };
  Estimate e;
  e.low = kth(q);
  e.high = kth(all - q + 1);
  e.value = all % 2 == 1 ? kth(all / 2 + 1) : (kth(all / 2) + kth(all / 2 + 1)) / 2;
  // The widest interval misses when U is 0 or m n: 2 / C(m + n, m).
  e.reached = cdf.empty() || cdf.front() <= (1 - confidence) / 2;
  return e;
}

namespace {

// P(B <= k) for B binomial (n, 1/2), by the terms' ratios in logarithms.
double binomial_half_cdf(std::size_t n, std::size_t k) {
  double sum = 0;
  for (std::size_t i = 0; i <= k && i <= n; ++i) {
    const double log_term =
        std::lgamma(static_cast<double>(n) + 1) - std::lgamma(static_cast<double>(i) + 1) -
        std::lgamma(static_cast<double>(n - i) + 1) - static_cast<double>(n) * std::log(2.0);
    sum += std::exp(log_term);
  }
  return std::min(1.0, sum);
}

}  // namespace

RankTest sign_test(std::span<const double> differences) {
  std::size_t positive = 0, nonzero = 0;
  for (double d : differences) {
    if (d == 0) continue;
    ++nonzero;
    if (d > 0) ++positive;
  }
  RankTest t;
  t.statistic = static_cast<double>(positive);
  if (nonzero == 0) return t;
  t.p_value = std::min(1.0, 2 * binomial_half_cdf(nonzero, std::min(positive, nonzero - positive)));
  return t;
}

Estimate median_interval(std::span<const double> values, double confidence) {
  const std::size_t n = values.size();
  const double tail = (1 - confidence) / 2;
  std::size_t j = 1;
  while (j + 1 <= (n + 1) / 2 && binomial_half_cdf(n, j) <= tail) ++j;
  Estimate e = interval_from(std::vector<double>(values.begin(), values.end()), j);
  // The minimum and maximum miss with the chance 2 / 2^n.
  e.reached = binomial_half_cdf(n, 0) <= tail;
  return e;
}

std::vector<double> holm_adjusted(std::span<const double> p_values) {
  const std::size_t m = p_values.size();
  std::vector<std::size_t> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return p_values[a] < p_values[b]; });
  std::vector<double> adjusted(m);
  double running = 0;
  for (std::size_t k = 0; k < m; ++k) {
    const double scaled = static_cast<double>(m - k) * p_values[order[k]];
    running = std::max(running, std::min(1.0, scaled));
    adjusted[order[k]] = running;
  }
  return adjusted;
}

}  // namespace zembench::report
