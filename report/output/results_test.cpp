/*
 * Checks two aids for presenting results: the warnings drawn from a series, and the unit a time is
 * shown in. Warnings are tested on series with raw times and on one that has only its summary,
 * because an export may come without times. Expected warnings are matched by a piece of their text
 * and in order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "report/model/results.h"
#include "report/model/utf8.h"
#include "report/stats/series_figures.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

struct WarningCase {
  const char* what;
  std::vector<double> times;
  std::vector<const char*> parts;  // one per expected warning, in order
};

// The noisy row has the median 1.0 and a median absolute deviation of 0.1; scaled by 1.4826 to
// match a standard deviation, that is 14.8 %. In the row of three runs, 5.0 stands far out, yet
// the only warning is that there are too few to judge.
TEST(Warnings, DoubtfulFiguresAreNamed) {
  const WarningCase cases[] = {
      {"steady", {1.00, 1.01, 0.99, 1.00, 1.02, 0.98, 1.00, 1.01, 0.99, 1.00}, {}},
      {"one far outlier in ten",
       {1.00, 1.01, 0.99, 1.00, 1.02, 0.98, 1.00, 1.01, 0.99, 3.0},
       {"outliers 1 of 10"}},
      // 1.2 lies within ten robust deviations of a series this noisy.
      {"noisy, no outlier",
       {1.0, 1.2, 0.8, 1.1, 0.9, 1.0, 1.15, 0.85, 1.05, 0.95},
       {"spread 14.8 %"}},
      {"slow first run",
       {2.0, 1.00, 1.01, 0.99, 1.00, 1.02, 0.98, 1.00, 1.01, 0.99},
       {"outliers 1 of 10", "first run 2.0x median"}},
      {"too few", {1.0, 5.0, 1.1}, {"only 3 runs, too few to judge"}},
      {"a single run", {1.0}, {"only 1 run, too few to judge"}},
  };
  for (const WarningCase& c : cases) {
    const std::vector<std::string> w = warnings_for(series(Benchmark::kInteger, 1, c.times));
    // The exact count also catches a warning too many, and makes the indexing below valid.
    ASSERT_EQ(w.size(), c.parts.size()) << c.what << (w.empty() ? "" : ": " + w.front());
    for (std::size_t i = 0; i < w.size(); ++i) {
      EXPECT_NE(w[i].find(c.parts[i]), std::string::npos) << c.what << ": " << w[i];
    }
  }
}

TEST(Warnings, ASummaryWithoutItsTimesIsJudgedByItsFiguresAlone) {
  // As an export without raw times reads back: ten runs, a noisy spread.
  Series s;
  s.benchmark = Benchmark::kReal;
  s.edition = 2;
  // The count of runs has to come from the summary, as the list of times is empty.
  s.summary.runs = 10;
  s.summary.mean = s.summary.median = 1.0;
  s.summary.mad = 0.1;
  const std::vector<std::string> w = warnings_for(s);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("spread 14.8 %"), std::string::npos) << w[0];
}

// Half a nanosecond stays in ns, as there is no smaller unit. The limits belong to the larger
// unit: 1e-6 is already 1 µs, while 9.99e-4 is still 999 µs.
TEST(Units, ChosenSoThatTheValueIsAtLeastOne) {
  EXPECT_STREQ(unit_for(5e-10).name, "ns");
  EXPECT_STREQ(unit_for(5e-7).name, "ns");
  EXPECT_STREQ(unit_for(1e-6).name, "µs");
  EXPECT_STREQ(unit_for(9.99e-4).name, "µs");
  EXPECT_STREQ(unit_for(1e-3).name, "ms");
  EXPECT_STREQ(unit_for(2.5).name, "s");
  // Three decimals unless told otherwise, so 12.345678 µs is rounded to 12.346.
  EXPECT_EQ(in_unit(1.2345678e-5, unit_for(1e-5)), "12.346");
  EXPECT_EQ(in_unit(4.5e-9, unit_for(4.5e-9), 1), "4.5");
  EXPECT_EQ(in_unit(std::nan(""), unit_for(1)), "-");
}

}  // namespace
}  // namespace zembench::report
