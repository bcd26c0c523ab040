#include "report/stats/history.h"

#include <gtest/gtest.h>

#include <vector>

#include "report/stats/stats.h"

namespace zembench::report {
namespace {

// A series of twenty processes of one run each around median_s, spread a
// few tenths of a percent, as a session in blocks exports it; or, with a
// spread of some percent and a stride, moved from one round to the next by
// the machine's drift.
Series in_blocks(Benchmark b, double median_s, double spread = 0.002, std::size_t stride = 1) {
  Series s;
  s.benchmark = b;
  s.edition = 1;
  for (std::size_t k = 0; k < 20; ++k) {
    const double t = median_s * (1 + spread * (static_cast<double>((k * stride) % 5) - 2));
    s.times.push_back(t);
    s.blocks.push_back(Block{k + 1, 1, t});
  }
  s.summary = summarize(s.times);
  return s;
}

Report session(double integer_s, double real_s) {
  Report r;
  r.series = {in_blocks(Benchmark::kInteger, integer_s), in_blocks(Benchmark::kReal, real_s)};
  return r;
}

// Three exports with I made slower by half in the middle one: the first
// step and the newest against the oldest are a change on I, the last step
// is none, and R never changes.
TEST(History, APlantedChangeIsMarkedWhereItHappened) {
  std::string error;
  std::optional<History> h = make_history(
      {session(1e-3, 2e-3), session(1.5e-3, 2e-3), session(1.5e-3, 2e-3)}, kDefaultThreshold, error);
  ASSERT_TRUE(h) << error;
  ASSERT_EQ(h->steps.size(), 2u);
  struct Case {
    const Comparison* c;
    Benchmark b;
    bool change;
    double ratio;
  };
  const Case cases[] = {{&h->steps[0], Benchmark::kInteger, true, 1.5},
                        {&h->steps[1], Benchmark::kInteger, false, 1.0},
                        {&h->overall, Benchmark::kInteger, true, 1.5},
                        {&h->steps[0], Benchmark::kReal, false, 1.0},
                        {&h->steps[1], Benchmark::kReal, false, 1.0},
                        {&h->overall, Benchmark::kReal, false, 1.0}};
  for (const Case& c : cases) {
    const SeriesComparison* found = nullptr;
    for (const SeriesComparison& s : c.c->series) {
      if (s.benchmark == c.b) found = &s;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->ratio, c.ratio, 0.01);
    EXPECT_EQ(changed(found->verdict), c.change) << static_cast<int>(found->verdict);
    if (c.change) {
      EXPECT_EQ(found->verdict, Verdict::kSlower);
    }
  }
}

TEST(History, RefusesExportsOfAnotherFamilyOrWithOtherSeries) {
  Report by_runs = session(1e-3, 2e-3);
  for (Series& s : by_runs.series) s.blocks.clear();
  Report fewer = session(1e-3, 2e-3);
  fewer.series.pop_back();
  struct Case {
    std::vector<Report> reports;
    std::string why;
  };
  const Case cases[] = {{{session(1e-3, 2e-3), by_runs}, "family"},
                        {{session(1e-3, 2e-3), session(1e-3, 2e-3), fewer}, "other series"},
                        {{session(1e-3, 2e-3)}, "two exports or more"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(make_history(c.reports, kDefaultThreshold, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

// Twenty rounds of one block each whose speed the machine moves by up to
// 10 % from round to round, as every build of one session of several builds
// shares it, the build's own level on top.
Series in_rounds(Benchmark b, double level) { return in_blocks(b, 1e-3 * level, 0.05, 7); }

Report build_of_session(double integer_level) {
  Report r;
  r.series = {in_rounds(Benchmark::kInteger, integer_level), in_rounds(Benchmark::kReal, 1)};
  return r;
}

const SeriesComparison& of(const Comparison& c, Benchmark b) {
  for (const SeriesComparison& s : c.series) {
    if (s.benchmark == b) return s;
  }
  ADD_FAILURE() << "no series";
  return c.series.front();
}

// A single export, then three builds of one session, the second of them 3 %
// slower on I.  The steps within the session pair the blocks round by round,
// so that the drift they share cancels and the 3 % is called; compared as
// two saved exports the same builds cannot tell 3 % from the drift.
TEST(History, BuildsOfOneSessionArePairedRoundByRound) {
  std::string error;
  std::optional<History> h = make_history(
      {build_of_session(1), build_of_session(1), build_of_session(1.03), build_of_session(1.03)},
      kDefaultThreshold, error, {0, 1, 1, 1});
  ASSERT_TRUE(h) << error;
  ASSERT_EQ(h->steps.size(), 3u);
  ASSERT_EQ(h->from_oldest.size(), 3u);
  struct Case {
    const Comparison* c;
    bool one_session;
    Verdict integer;
    double ratio;
  };
  const Case cases[] = {{&h->steps[0], false, Verdict::kNoDifference, 1.0},
                        {&h->steps[1], true, Verdict::kSlower, 1.03},
                        {&h->steps[2], true, Verdict::kNoDifference, 1.0},
                        {&h->from_oldest[1], false, Verdict::kNoDifference, 1.03},
                        {&h->overall, false, Verdict::kNoDifference, 1.03}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.c->one_session, c.one_session);
    const SeriesComparison& integer = of(*c.c, Benchmark::kInteger);
    EXPECT_EQ(integer.verdict, c.integer) << integer.ratio;
    EXPECT_NEAR(integer.ratio, c.ratio, 0.005);
    EXPECT_EQ(of(*c.c, Benchmark::kReal).verdict, Verdict::kNoDifference);
  }
  EXPECT_EQ(of(h->steps[1], Benchmark::kInteger).units, 20u);
  EXPECT_TRUE(in_one_session(*h, 1, 3));
  EXPECT_FALSE(in_one_session(*h, 0, 1));
  const Comparison saved = compare_saved(h->reports[1], h->reports[2]);
  EXPECT_FALSE(changed(of(saved, Benchmark::kInteger).verdict));
}

TEST(History, RefusesBuildsOfOneSessionWithoutABlockPerRound) {
  Report short_of_a_round = build_of_session(1);
  for (Series& s : short_of_a_round.series) {
    s.times.pop_back();
    s.blocks.pop_back();
    s.summary = summarize(s.times);
  }
  std::string error;
  EXPECT_FALSE(make_history({build_of_session(1), short_of_a_round}, kDefaultThreshold, error,
                            {0, 0}));
  EXPECT_NE(error.find("one block per round"), std::string::npos) << error;
  // Apart, as exports of two sessions, the same two are a history.
  EXPECT_TRUE(make_history({build_of_session(1), short_of_a_round}, kDefaultThreshold, error));
}

}  // namespace
}  // namespace zembench::report
