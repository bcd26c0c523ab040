/*
 * Runs a plan's benchmarks over several sessions and returns one timed series for each pair,
 * ordered by benchmark first. For each benchmark, run_plan builds fresh states that one step
 * function advances a run at a time, warm-ups before measured runs. Without a fixed run count, the
 * target comes from the median of recent times through runs_for_budget. A failed run or an
 * interrupt abandons the whole plan and leaves the reason in error.
 */
#include "report/measure/runner.h"

#include <algorithm>
#include <cmath>

#include "report/stats/stats.h"

namespace zembench::report {
namespace {

struct SeriesState {
  Session* session;
  Series series;
  int target = 0;  // 0 until known
  int warmups_done = 0;
  std::vector<double> calibration;  // the latest runs, until the target is known
};

}  // namespace

// Zero, negative and NaN times give max_runs. Otherwise the quotient is clamped while still a
// double, so a tiny time cannot overflow the int; 10 seconds at 3 each gives 4 runs, limits
// permitting.
int runs_for_budget(const RunPlan& plan, double seconds_per_run) {
  if (!(seconds_per_run > 0)) return plan.max_runs;
  const double fit = std::ceil(plan.budget_seconds / seconds_per_run);
  return static_cast<int>(
      std::clamp(fit, static_cast<double>(plan.min_runs), static_cast<double>(plan.max_runs)));
}

std::optional<std::vector<Series>> run_plan(const RunPlan& plan,
                                            const std::vector<Session*>& sessions,
                                            Progress& progress, std::string& error) {
  std::vector<Series> out;
  for (Benchmark b : plan.benchmarks) {
    std::vector<SeriesState> states;
    for (Session* s : sessions) {
      SeriesState st{s, Series{}, plan.runs.value_or(0), 0, {}};
      st.series.benchmark = b;
      st.series.edition = s->edition();
      states.push_back(std::move(st));
    }
    std::size_t done = 0;
    // An unknown target counts as one run, so the total can rise once calibration sets it.
    auto total = [&]() {
      std::size_t t = 0;
      for (const SeriesState& st : states) {
        t += static_cast<std::size_t>(plan.warmup) +
             static_cast<std::size_t>(std::max(st.target, 1));
      }
      return t;
    };
    // One run of a series, warm-up or measured.
    auto step = [&](SeriesState& st) -> bool {
      if (plan.stop != nullptr && *plan.stop != 0) {
        error = "interrupted";
        return false;
      }
      RunResult r = st.session->run(b);
      if (!r.problems.empty()) {
        error =
            command_name(b, st.series.edition) + ", " +
            (st.warmups_done < plan.warmup ? "warm-up run " + std::to_string(st.warmups_done + 1)
                                           : "run " + std::to_string(st.series.times.size() + 1)) +
            ": ";
        for (std::size_t i = 0; i < r.problems.size(); ++i)
          error += (i ? "; " : "") + r.problems[i];
        return false;
      }
      if (st.warmups_done < plan.warmup) {
        ++st.warmups_done;
      } else {
        st.series.times.push_back(r.seconds);
      }
      // Warm-ups feed the calibration too, and only the latest times stay. If kCalibrationRuns
      // were 3, five warm-ups would set the target from their last three, while a single warm-up
      // would need two measured runs as well.
      if (st.target == 0) {
        st.calibration.push_back(r.seconds);
        if (st.calibration.size() > static_cast<std::size_t>(kCalibrationRuns))
          st.calibration.erase(st.calibration.begin());
        if (st.warmups_done == plan.warmup &&
            st.calibration.size() == static_cast<std::size_t>(kCalibrationRuns)) {
          st.target = std::max(runs_for_budget(plan, median(st.calibration)),
                               static_cast<int>(st.series.times.size()));
        }
      }
      progress.update(b, st.series.edition, ++done, total());
      return true;
    };
    auto finished = [&](const SeriesState& st) {
      // Without the test for 0, an unknown target would count as reached at once.
      return st.warmups_done == plan.warmup && st.target != 0 &&
             static_cast<int>(st.series.times.size()) >= st.target;
    };

    if (plan.interleave) {
      for (SeriesState& st : states) {
        while (st.warmups_done < plan.warmup) {
          if (!step(st)) return std::nullopt;
        }
      }
      bool more = true;
      // Targets of 2 and 4 run as A B A B B B; a pass that finds every series finished ends the
      // loop.
      while (more) {
        more = false;
        for (SeriesState& st : states) {
          if (finished(st)) continue;
          if (!step(st)) return std::nullopt;
          more = true;
        }
      }
    } else {
      for (SeriesState& st : states) {
        while (!finished(st)) {
          if (!step(st)) return std::nullopt;
        }
      }
    }
    for (SeriesState& st : states) {
      // The summary must come before the move, which takes the times away.
      st.series.summary = summarize(st.series.times);
      out.push_back(std::move(st.series));
    }
  }
  progress.finish();
  return out;
}

}  // namespace zembench::report
