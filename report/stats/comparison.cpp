#include "report/stats/comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "report/stats/blocks.h"
#include "report/stats/rank_stats.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

constexpr double kNormal95 = 1.959963984540054;  // the normal quantile for 95 %

// The verdicts after Holm's correction over all the series given: significant
// ones are faster or slower when the interval lies wholly beyond the
// threshold, within the threshold otherwise.
void decide_series(const std::vector<std::pair<SeriesComparison*, const Comparison*>>& all) {
  std::vector<double> p_values;
  for (const auto& [s, c] : all) p_values.push_back(s->p_value);
  const std::vector<double> adjusted = holm_adjusted(p_values);
  for (std::size_t i = 0; i < all.size(); ++i) {
    SeriesComparison& s = *all[i].first;
    const Comparison& c = *all[i].second;
    s.p_adjusted = adjusted[i];
    auto beyond = [&](double share) { return s.ci_high < 1 - share || s.ci_low > 1 + share; };
    const bool significant = s.has_interval && adjusted[i] < kSignificance;
    const bool faster = s.ratio < 1;
    // Between two saved sessions a difference must also lie beyond what one
    // build moves between sessions, the more so where their machines were
    // busy in different shares; one session has no such allowance.
    const bool beyond_allowance = s.ci_high < faster_bound(c) || s.ci_low > slower_bound(c);
    s.verdict = !significant            ? Verdict::kNoDifference
                : !beyond(c.threshold)  ? (faster ? Verdict::kFasterWithin : Verdict::kSlowerWithin)
                : !beyond_allowance     ? Verdict::kDrift
                : faster                ? Verdict::kFaster
                                        : Verdict::kSlower;
  }
}

void decide(Comparison& c) { decide_all({&c}); }

// The geometric mean of independent series: the mean of the log ratios,
// its interval from the series' intervals taken as normal on the log scale,
// their variances added.
Geomean independent_geomean(const std::vector<Estimate>& log_estimates) {
  double sum = 0, variance = 0;
  bool every_interval = true;
  for (const Estimate& e : log_estimates) {
    sum += e.value;
    every_interval = every_interval && e.reached;
    const double se = (e.high - e.low) / (2 * kNormal95);
    variance += se * se;
  }
  const double k = static_cast<double>(log_estimates.size());
  const double mean = sum / k;
  const double se = std::sqrt(variance) / k;
  if (!every_interval) return Geomean{std::exp(mean), std::exp(mean), std::exp(mean), false};
  return Geomean{std::exp(mean), std::exp(mean - kNormal95 * se), std::exp(mean + kNormal95 * se)};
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
  // The two medians moved apart, on the log scale alike, to the ratio.
  const double centre = std::sqrt(s.old_median * s.new_median);
  s.old_estimate = centre / std::sqrt(s.ratio);
  s.new_estimate = centre * std::sqrt(s.ratio);
}

}  // namespace

void decide_all(const std::vector<Comparison*>& comparisons) {
  std::vector<std::pair<SeriesComparison*, const Comparison*>> all;
  for (Comparison* c : comparisons) {
    for (SeriesComparison& s : c->series) all.emplace_back(&s, c);
  }
  decide_series(all);
}

std::optional<Geomean> geomean_by_rounds(const std::vector<std::vector<double>>& log_ratios) {
  if (log_ratios.empty() || log_ratios.front().empty()) return std::nullopt;
  const std::size_t rounds = log_ratios.front().size();
  for (const std::vector<double>& series : log_ratios) {
    if (series.size() != rounds) return std::nullopt;
  }
  std::vector<double> means(rounds, 0.0);
  for (const std::vector<double>& series : log_ratios) {
    for (std::size_t r = 0; r < rounds; ++r) means[r] += series[r];
  }
  for (double& m : means) m /= static_cast<double>(log_ratios.size());
  const Estimate e = median_interval(means);
  if (!e.reached) return Geomean{std::exp(e.value), std::exp(e.value), std::exp(e.value), false};
  return Geomean{std::exp(e.value), std::exp(e.low), std::exp(e.high)};
}

Comparison compare_pairs(Report older, Report newer, const std::vector<PairedBlocks>& pairs,
                         std::string method, double threshold) {
  Comparison c;
  c.older = std::move(older);
  c.newer = std::move(newer);
  c.one_session = true;
  c.method = std::move(method);
  c.threshold = threshold;
  std::vector<Estimate> estimates;
  std::vector<std::vector<double>> rounds;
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
    estimates.push_back(e);
    rounds.push_back(p.log_ratios);
  }
  decide(c);
  if (estimates.empty()) return c;
  // Rounds added for some series only are left out of the geometric mean,
  // which needs every series in each of its rounds.
  std::size_t common = rounds.front().size();
  for (const std::vector<double>& r : rounds) common = std::min(common, r.size());
  for (std::vector<double>& r : rounds) r.resize(common);
  c.geomean = geomean_by_rounds(rounds);
  c.geomean_by_rounds = c.geomean.has_value();
  if (!c.geomean) c.geomean = independent_geomean(estimates);
  // Without an interval for every series there is none for their mean.
  const bool every_interval = std::all_of(c.series.begin(), c.series.end(),
                                          [](const SeriesComparison& s) { return s.has_interval; });
  if (!every_interval) *c.geomean = Geomean{c.geomean->ratio, c.geomean->ratio, c.geomean->ratio, false};
  return c;
}

Comparison compare_saved(Report older, Report newer, double threshold) {
  Comparison c;
  c.older = std::move(older);
  c.newer = std::move(newer);
  c.threshold = threshold;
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
    // The machine's state as each export recorded it: where other work
    // kept more of the CPUs busy in one session, neither the reference nor
    // the allowance holds what that did to the kernels.
    c.busy_old = busy_share(c.older.context.machine_state);
    c.busy_new = busy_share(c.newer.context.machine_state);
    if (std::isfinite(c.busy_old) && std::isfinite(c.busy_new)) {
      c.busy_factor = 1 + kBusyAllowance * std::fabs(c.busy_new - c.busy_old);
    }
  }
  c.method = c.processes_as_units ? "two saved exports, each process's median (of its block of "
                                    "runs) counted as independent"
             : by_process == 0    ? "two saved exports, every run counted as independent"
                                  : "two saved exports, each process's median counted as "
                                    "independent where both sides have blocks, else every run";
  decide(c);
  if (!estimates.empty()) c.geomean = independent_geomean(estimates);
  return c;
}

double faster_bound(const Comparison& c) { return (1 - c.allowance) / c.busy_factor; }
double slower_bound(const Comparison& c) { return (1 + c.allowance) * c.busy_factor; }

double busy_share(const MachineState& state) {
  double sum = 0;
  int known = 0;
  for (double share : {state.busy_start, state.busy_end}) {
    if (!std::isfinite(share)) continue;
    sum += share;
    ++known;
  }
  return known == 0 ? std::numeric_limits<double>::quiet_NaN() : sum / known;
}

std::vector<const SeriesComparison*> slower_beyond(const Comparison& c, double share) {
  std::vector<const SeriesComparison*> out;
  for (const SeriesComparison& s : c.series) {
    if (s.verdict == Verdict::kSlower && s.ratio > 1 + share) out.push_back(&s);
  }
  return out;
}

}  // namespace zembench::report
