#include "report/stats/comparison.h"

#include <algorithm>
#include <cmath>

#include "report/stats/blocks.h"
#include "report/stats/rank_stats.h"

namespace zembench::report {
namespace {

// The verdicts after Holm's correction over all series, for intervals
// beyond the noise threshold, then the
// geometric mean: the mean of the log ratios, its interval from the
// series' intervals taken as normal on the log scale (the series are
// measured in separate blocks, so their errors add).
void conclude(Comparison& c, const std::vector<double>& p_values,
              const std::vector<Estimate>& log_estimates) {
  const std::vector<double> adjusted = holm_adjusted(p_values);
  for (std::size_t i = 0; i < c.series.size(); ++i) {
    SeriesComparison& s = c.series[i];
    auto beyond = [&](double share) { return s.ci_high < 1 - share || s.ci_low > 1 + share; };
    const bool significant =
        s.has_interval && adjusted[i] < kSignificance && beyond(kNoiseThreshold);
    s.verdict = !significant           ? Verdict::kNoDifference
                : !beyond(c.allowance) ? Verdict::kDrift
                : s.ratio < 1          ? Verdict::kFaster
                                       : Verdict::kSlower;
  }
  if (log_estimates.empty()) return;
  const double z = 1.959963984540054;  // the normal quantile for 95 %
  double sum = 0, variance = 0;
  bool every_interval = true;
  for (const Estimate& e : log_estimates) {
    sum += e.value;
    every_interval = every_interval && e.reached;
    const double se = (e.high - e.low) / (2 * z);
    variance += se * se;
  }
  const double k = static_cast<double>(log_estimates.size());
  const double mean = sum / k;
  const double se = std::sqrt(variance) / k;
  c.geomean = every_interval
                  ? Geomean{std::exp(mean), std::exp(mean - z * se), std::exp(mean + z * se)}
                  : Geomean{std::exp(mean), std::exp(mean), std::exp(mean), false};
}

SeriesComparison base_of(const Series& older, const Series& newer) {
  SeriesComparison s;
  s.benchmark = older.benchmark;
  s.edition = older.edition;
  s.old_median = older.summary.median;
  s.new_median = newer.summary.median;
  return s;
}

// Whether every block of a series has the reference's time beside it.
bool referenced(const Series& s) {
  for (const Block& b : s.blocks) {
    if (!(b.reference > 0)) return false;
  }
  return true;
}

// new / old of the median of every reference time the two reports hold,
// 1 where either holds none.
double reference_shift(const Report& older, const Report& newer) {
  auto references = [](const Report& r) {
    std::vector<double> out;
    for (const Series& s : r.series) {
      for (const Block& b : s.blocks) {
        if (b.reference > 0) out.push_back(b.reference);
      }
    }
    return out;
  };
  const std::vector<double> o = references(older), n = references(newer);
  return o.empty() || n.empty() ? 1.0 : median(n) / median(o);
}

// The logs of a series' processes' medians, each divided by the reference
// workload's time beside its block.
std::vector<double> scaled_logs(const Series& s) {
  std::vector<double> out;
  for (const Block& b : s.blocks) out.push_back(std::log(b.median / b.reference));
  return out;
}

void set_estimate(SeriesComparison& s, const Estimate& log_estimate) {
  s.ratio = std::exp(log_estimate.value);
  s.has_interval = log_estimate.reached;
  s.ci_low = s.has_interval ? std::exp(log_estimate.low) : s.ratio;
  s.ci_high = s.has_interval ? std::exp(log_estimate.high) : s.ratio;
}

}  // namespace

Comparison compare_pairs(Report older, Report newer, const std::vector<PairedBlocks>& pairs,
                         std::string method) {
  Comparison c;
  c.older = std::move(older);
  c.newer = std::move(newer);
  c.one_session = true;
  c.method = std::move(method);
  std::vector<double> p_values;
  std::vector<Estimate> estimates;
  for (const PairedBlocks& p : pairs) {
    const Series* o = c.older.find(p.benchmark, p.edition);
    const Series* n = c.newer.find(p.benchmark, p.edition);
    if (o == nullptr || n == nullptr || p.log_ratios.empty()) continue;
    SeriesComparison s = base_of(*o, *n);
    const Estimate e = median_interval(p.log_ratios);
    set_estimate(s, e);
    s.p_value = sign_test(p.log_ratios).p_value;
    s.units = p.log_ratios.size();
    c.series.push_back(s);
    p_values.push_back(s.p_value);
    estimates.push_back(e);
  }
  conclude(c, p_values, estimates);
  return c;
}

Comparison compare_saved(Report older, Report newer) {
  Comparison c;
  c.older = std::move(older);
  c.newer = std::move(newer);
  std::vector<double> p_values;
  std::vector<Estimate> estimates;
  std::size_t by_process = 0, by_run = 0;
  bool scaled_all = true;
  for (const Series& o : c.older.series) {
    const Series* n = c.newer.find(o.benchmark, o.edition);
    if (n == nullptr || o.times.empty() || n->times.empty()) continue;
    auto logs = [](const std::vector<double>& times) {
      std::vector<double> out;
      out.reserve(times.size());
      // A run of zero length cannot be divided; it counts as the shortest
      // time the clock tells apart.
      for (double t : times) out.push_back(std::log(std::max(t, 1e-9)));
      return out;
    };
    // Where both sides were measured in blocks, a process is the unit: its
    // runs share its memory layout and its moment, and counting them as
    // independent would make the interval far too narrow.
    const bool blocks = !o.blocks.empty() && !n->blocks.empty();
    ++(blocks ? by_process : by_run);
    const bool scaled = blocks && referenced(o) && referenced(*n);
    scaled_all = scaled_all && scaled;
    const std::vector<double> x =
        scaled ? scaled_logs(o) : logs(blocks ? block_medians(o) : o.times);
    const std::vector<double> y =
        scaled ? scaled_logs(*n) : logs(blocks ? block_medians(*n) : n->times);
    SeriesComparison s = base_of(o, *n);
    if (blocks) {
      s.old_median = process_summary(o).median;
      s.new_median = process_summary(*n).median;
    }
    const Estimate e = shift_interval(x, y);
    set_estimate(s, e);
    s.p_value = mann_whitney(y, x).p_value;
    s.units = std::min(x.size(), y.size());
    c.series.push_back(s);
    p_values.push_back(s.p_value);
    estimates.push_back(e);
  }
  c.processes_as_units = by_process > 0 && by_run == 0;
  c.on_reference_scale = c.processes_as_units && scaled_all;
  // Runs or processes of two sessions without a common scale drift apart
  // by more than the allowance; the note says so, and the verdicts stay as
  // they were.
  if (c.processes_as_units) {
    c.reference_shift = reference_shift(c.older, c.newer);
    c.allowance = kSessionAllowance + std::fabs(c.reference_shift - 1);
  }
  c.method = c.processes_as_units ? "two saved exports, each process's median (of its block of "
                                    "runs) counted as independent"
             : by_process == 0    ? "two saved exports, every run counted as independent"
                                  : "two saved exports, each process's median counted as "
                                    "independent where both sides have blocks, else every run";
  conclude(c, p_values, estimates);
  return c;
}

}  // namespace zembench::report
