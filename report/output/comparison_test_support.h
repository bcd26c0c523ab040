/*
 * Builds a comparison with known figures for tests to write out and check. sample_comparison()
 * fills both sides through context() and series(), then takes each SeriesComparison from the
 * summaries just made, so the medians agree with the runs. The interval, p-values, verdict and
 * geometric mean are set by rule or by hand, not by the statistics code.
 */
#pragma once
// A comparison of two builds for the tests of its writers: contexts with
// a machine state, and all twelve series.
#include <string>

#include "report/stats/comparison.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {

// Inline, since several test sources may include this header.
inline Context context(const std::string& compiler) {
  Context c;
  c.version = "1.0.0";
  c.compiler = compiler;
  c.flags = "-O2";
  c.build_type = "Release";
  c.date = "2024-05-01T12:00:00+0200";
  c.machine_state.load_start = 0.25;
  c.machine_state.load_end = 0.5;
  c.machine_state.cpus_online = 16;
  c.machine_state.governor = "performance";
  c.machine_state.boost = "on";
  c.machine_state.pinned = true;
  c.machine_state.cpus = "3";
  return c;
}

// All twelve series, the new build 10 % faster on I, 20 % slower on G and
// alike elsewhere.
inline Comparison sample_comparison() {
  Comparison c;
  c.older.context = context("GNU 12.2.0");
  c.newer.context = context("Clang 14.0.6");
  // Must come after context(), which fills the state in.
  c.newer.context.machine_state = MachineState{};  // nothing known: NaN, empty
  c.method = "alternated blocks";
  c.one_session = true;
  for (const BenchmarkInfo& b : kBenchmarks) {
    for (int edition : {1, 2}) {
      const double base = 1e-5 * edition;
      const double factor = b.id == Benchmark::kInteger         ? 0.9
                            : b.id == Benchmark::kPixelGraphics ? 1.2
                                                                : 1.0;
      std::vector<double> old_times, new_times;
      for (int i = 0; i < 20; ++i) {
        old_times.push_back(base * (1 + 0.01 * (i % 5)));
        // The factor scales runs that also spread differently: for I, edition 1, the medians are
        // 1.02e-5 and 0.9 * 1.015e-5, a ratio of about 0.896 rather than 0.9.
        new_times.push_back(base * factor * (1 + 0.01 * (i % 4)));
      }
      c.older.series.push_back(series(b.id, edition, old_times));
      c.newer.series.push_back(series(b.id, edition, new_times));
      SeriesComparison s;
      s.benchmark = b.id;
      s.edition = edition;
      s.old_median = c.older.series.back().summary.median;
      s.new_median = c.newer.series.back().summary.median;
      s.ratio = s.new_median / s.old_median;
      s.old_estimate = s.old_median;
      s.new_estimate = s.new_median;
      s.ci_low = s.ratio * 0.99;
      // One per cent to either side of the ratio, whatever the spread of the runs.
      s.ci_high = s.ratio * 1.01;
      s.p_value = factor == 1.0 ? 0.5 : 1e-6;
      s.p_adjusted = std::min(1.0, 12 * s.p_value);
      s.verdict = factor < 1   ? Verdict::kFaster
                  : factor > 1 ? Verdict::kSlower
                               : Verdict::kNoDifference;
      // The order is benchmark by benchmark, edition 1 before 2.
      c.series.push_back(s);
    }
  }
  c.geomean = Geomean{0.985, 0.98, 0.99};
  return c;
}

}  // namespace zembench::report
