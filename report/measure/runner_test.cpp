/*
 * Checks the order, number and stopping of the runs that run_plan makes, with sessions that return
 * prepared times instead of running kernels. Apart from the first test, which calls
 * runs_for_budget directly, each test passes a RunPlan and its sessions to run_plan and compares
 * the series, the log or the error that comes out. The sessions of a test append to one log, so it
 * shows the order of calls across editions, warm-ups included.
 */
#include "report/measure/runner.h"

#include <gtest/gtest.h>

#include <deque>

namespace zembench::report {
namespace {

// A session that answers run times from a list and notes every call, so
// that the order of the runs can be checked without the kernels.
class ScriptedSession final : public Session {
 public:
  // The log is held by reference, so it has to outlive the session; seconds is the time of each
  // run the script does not cover.
  ScriptedSession(int edition, std::vector<std::string>& log, double seconds)
      : edition_(edition), log_(log), seconds_(seconds) {}
  int edition() const override { return edition_; }
  RunResult run(Benchmark b) override {
    std::string entry(1, info(b).letter);
    entry += std::to_string(edition_);
    log_.push_back(entry);
    RunResult r;
    if (!times_.empty()) {
      r.seconds = times_.front();
      times_.pop_front();
    } else {
      r.seconds = seconds_;
    }
    // Calls are counted from 1 over warm-ups and all benchmarks together, so the default fail_at_
    // of 0 matches no call. A failing run is still logged.
    if (++calls_ == fail_at_) r.problems = {"the finish line is wrong", "a pixel is missing"};
    return r;
  }
  void script(std::deque<double> times) { times_ = std::move(times); }
  void fail_at(int call) { fail_at_ = call; }

 private:
  int edition_;
  std::vector<std::string>& log_;
  double seconds_;
  std::deque<double> times_;
  int calls_ = 0, fail_at_ = 0;
};

class RecordingProgress final : public Progress {
 public:
  void update(Benchmark, int, std::size_t done, std::size_t total) override {
    last_done = done;
    last_total = total;
  }
  void finish() override { finished = true; }
  std::size_t last_done = 0, last_total = 0;
  bool finished = false;
};

TEST(Runner, RunCountFromTheTimeBudget) {
  RunPlan plan;  // 0.3 s, 5 to 1000 runs
  EXPECT_EQ(runs_for_budget(plan, 0.01), 30);
  EXPECT_EQ(runs_for_budget(plan, 0.007), 43);
  EXPECT_EQ(runs_for_budget(plan, 0.2), 5);
  EXPECT_EQ(runs_for_budget(plan, 1e-7), 1000);
  EXPECT_EQ(runs_for_budget(plan, 0), 1000);
}

TEST(Runner, SeriesOneAfterTheOtherWithWarmupDiscarded) {
  std::vector<std::string> log;
  ScriptedSession one(1, log, 1.0), two(2, log, 2.0);
  one.script({9.0, 1.0, 1.5, 1.25});  // the first is the warm-up
  RunPlan plan;
  plan.benchmarks = {Benchmark::kInteger, Benchmark::kFileWriting};
  plan.runs = 3;
  plan.warmup = 1;
  RecordingProgress progress;
  std::string error;
  auto series = run_plan(plan, {&one, &two}, progress, error);
  ASSERT_TRUE(series) << error;
  EXPECT_EQ(log, (std::vector<std::string>{"I1", "I1", "I1", "I1", "I2", "I2", "I2", "I2", "F1",
                                           "F1", "F1", "F1", "F2", "F2", "F2", "F2"}));
  ASSERT_EQ(series->size(), 4u);
  // The 9.0 of the warm-up must stay out: with it the median would be 1.375 instead of 1.25.
  EXPECT_EQ((*series)[0].times, (std::vector<double>{1.0, 1.5, 1.25}));
  EXPECT_DOUBLE_EQ((*series)[0].summary.median, 1.25);
  EXPECT_EQ((*series)[1].edition, 2);
  EXPECT_EQ((*series)[3].benchmark, Benchmark::kFileWriting);
  EXPECT_EQ(progress.last_done, progress.last_total);
  EXPECT_TRUE(progress.finished);
}

TEST(Runner, InterleavedRunsAlternate) {
  std::vector<std::string> log;
  ScriptedSession one(1, log, 1.0), two(2, log, 2.0);
  RunPlan plan;
  plan.benchmarks = {Benchmark::kReal};
  plan.runs = 3;
  plan.warmup = 1;
  plan.interleave = true;
  NoProgress progress;
  std::string error;
  ASSERT_TRUE(run_plan(plan, {&one, &two}, progress, error)) << error;
  EXPECT_EQ(log, (std::vector<std::string>{"R1", "R2", "R1", "R2", "R1", "R2", "R1", "R2"}));
}

// The count comes from the median of five runs: the last warm-up runs and,
// where there are fewer, the first measured ones, which stay measured.
struct CalibrationCase {
  const char* what;
  int warmup;
  std::deque<double> times;  // the first runs; the rest take 0.01 s
  std::size_t runs;
};

TEST(Runner, RunCountFromTheMedianOfTheFirstRuns) {
  // Each count is 0.3 s over the median of five runs. Three runs of 0.1 make the median 0.1, so 3,
  // raised to 5. With 6 warm-ups the last five take 0.05, 0.05, 0.05, 0.01 and 0.01, which gives
  // 0.3 / 0.05 = 6; the median of all six would be 0.03 and give 10.
  const CalibrationCase cases[] = {
      {"one slow warm-up", 1, {0.5}, 30},
      {"a slow warm-up and a slow measured run", 1, {0.5, 0.5}, 30},
      {"three slow runs of five", 1, {0.1, 0.1, 0.1}, 5},
      {"no warm-up, a slow first run", 0, {0.2}, 30},
      {"slow warm-ups before the last five", 7, {9.0, 9.0}, 30},
      {"slower last warm-ups", 6, {0.01, 0.05, 0.05, 0.05}, 6},
      {"runs too short to count", 1, {0.0, 0.0, 0.0, 0.0, 0.0}, 1000},
  };
  for (const CalibrationCase& c : cases) {
    std::vector<std::string> log;
    ScriptedSession session(1, log, 0.01);
    session.script(c.times);
    RunPlan plan;  // 0.3 s, 5 to 1000 runs
    plan.benchmarks = {Benchmark::kFileWriting};
    plan.warmup = c.warmup;
    NoProgress progress;
    std::string error;
    auto series = run_plan(plan, {&session}, progress, error);
    ASSERT_TRUE(series) << c.what << ": " << error;
    EXPECT_EQ((*series)[0].times.size(), c.runs) << c.what;
    // Measured runs used for calibration count towards the series, so nothing is run beyond the
    // warm-ups and the count.
    EXPECT_EQ(log.size(), static_cast<std::size_t>(c.warmup) + c.runs) << c.what;
  }
}

// The same kernel gets the same count whichever of its first runs was slow,
// and each edition's series its own count, interleaved or not.
TEST(Runner, EachSeriesIsCalibratedOnItsOwnRuns) {
  for (bool interleave : {false, true}) {
    std::vector<std::string> log;
    ScriptedSession slow(1, log, 0.1), fast(2, log, 0.01);
    // Two warm-ups and three measured runs calibrate this series: 0.01, 0.01, 0.3, 0.01, 0.01 have
    // the median 0.01, so the slow run changes nothing.
    fast.script({0.01, 0.01, 0.3});
    RunPlan plan;
    plan.benchmarks = {Benchmark::kTextOutput};
    plan.warmup = 2;
    plan.interleave = interleave;
    NoProgress progress;
    std::string error;
    auto series = run_plan(plan, {&slow, &fast}, progress, error);
    ASSERT_TRUE(series) << error;
    EXPECT_EQ((*series)[0].times.size(), 5u) << interleave;   // 0.3 s / 0.1 s: the least count
    EXPECT_EQ((*series)[1].times.size(), 30u) << interleave;  // 0.3 s / 0.01 s
  }
}

TEST(Runner, AWrongResultStopsEverything) {
  std::vector<std::string> log;
  ScriptedSession one(1, log, 1.0), two(2, log, 1.0);
  two.fail_at(3);  // the warm-up and one measured run pass
  RunPlan plan;
  plan.benchmarks = {Benchmark::kTrigonometric, Benchmark::kInteger};
  plan.runs = 4;
  NoProgress progress;
  std::string error;
  EXPECT_FALSE(run_plan(plan, {&one, &two}, progress, error));
  EXPECT_EQ(error, "T edition 2, run 2: the finish line is wrong; a pixel is missing");
  // Edition 1 has made its warm-up and four runs, edition 2 stops at its third call, and kInteger
  // is never started.
  EXPECT_EQ(log.size(), 5u + 3u);  // nothing after the failing run
}

TEST(Runner, TheStopFlagEndsThePlanBeforeTheNextRun) {
  std::vector<std::string> log;
  volatile std::sig_atomic_t stop = 0;
  // A session that raises the flag during its third run, as a signal
  // arriving then would.
  class StoppingSession final : public Session {
   public:
    StoppingSession(std::vector<std::string>& log, volatile std::sig_atomic_t& stop)
        : log_(log), stop_(stop) {}
    int edition() const override { return 1; }
    RunResult run(Benchmark) override {
      log_.push_back("run");
      // The flag goes up inside the third run, which still returns normally; the log then ends at
      // 3 although 22 runs are planned.
      if (log_.size() == 3) stop_ = 1;
      return RunResult{1e-3, {}};
    }

   private:
    std::vector<std::string>& log_;
    volatile std::sig_atomic_t& stop_;
  } session(log, stop);
  RunPlan plan;
  plan.benchmarks = {Benchmark::kInteger, Benchmark::kReal};
  plan.runs = 10;
  plan.stop = &stop;
  NoProgress progress;
  std::string error;
  EXPECT_FALSE(run_plan(plan, {&session}, progress, error));
  EXPECT_EQ(error, "interrupted");
  EXPECT_EQ(log.size(), 3u);
}

TEST(Runner, AFailingWarmupIsNamedSo) {
  std::vector<std::string> log;
  ScriptedSession one(1, log, 1.0);
  one.fail_at(1);
  RunPlan plan;
  plan.benchmarks = {Benchmark::kPixelGraphics};
  plan.warmup = 2;
  NoProgress progress;
  std::string error;
  EXPECT_FALSE(run_plan(plan, {&one}, progress, error));
  // With position 0, rfind can match at the start alone, so this tests the prefix; warm-up runs
  // are numbered from 1, apart from the measured ones.
  EXPECT_EQ(error.rfind("G edition 1, warm-up run 1: ", 0), 0u) << error;
}

}  // namespace
}  // namespace zembench::report
