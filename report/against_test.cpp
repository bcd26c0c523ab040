#include "report/against.h"
#include "report/rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace zembench::report {
namespace {

// A fixed count is split over the blocks exactly, the blocks differing by
// at most one run.
TEST(AgainstBlocks, AFixedCountIsSplitExactly) {
  struct Case {
    int runs, blocks;
  };
  const Case cases[] = {{50, 40}, {100, 40}, {130, 40}, {40, 40}, {10, 10}, {13, 6}, {1000000, 7}};
  for (const Case& c : cases) {
    std::vector<int> sizes;
    for (int round = 0; round < c.blocks; ++round)
      sizes.push_back(runs_in_block(c.runs, c.blocks, round));
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0LL), c.runs)
        << c.runs << "/" << c.blocks;
    const auto [least, most] = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_GE(*least, 1) << c.runs << "/" << c.blocks;
    EXPECT_LE(*most - *least, 1) << c.runs << "/" << c.blocks;
  }
  EXPECT_EQ(runs_in_block(50, 40, 0), 1);
  EXPECT_EQ(runs_in_block(50, 40, 3), 2);  // every fourth block gets the extra run
}

// Without a count, a block gets the runs that fit its share of the budget,
// rounded down, so that a slow kernel stays within the budget down to one
// run a block.
TEST(AgainstBlocks, BlockSizeKeepsASeriesWithinItsBudget) {
  struct Case {
    double seconds_per_run;
    int runs;
  };
  // 0.25 s over 40 blocks: 6.25 ms a block.
  const Case cases[] = {{3.9e-3, 1}, {1e-3, 6}, {0.2, 1}, {20e-6, 312}, {1e-7, 1000}, {0, 1000}};
  for (const Case& c : cases) {
    const int runs = runs_per_block_for(c.seconds_per_run, 0.25, 40);
    EXPECT_EQ(runs, c.runs) << c.seconds_per_run;
    if (runs > 1 && runs < kMostRunsPerBlock) {
      EXPECT_LE(runs * 40 * c.seconds_per_run, 0.25) << c.seconds_per_run;
    }
  }
}

// Rounds are added where an interval is wider than 1 %, or 3 % for the
// two kernels of system calls.
TEST(AgainstBlocks, WideMeansThreeTimesWiderForTextAndFiles) {
  const std::pair<Benchmark, double> cases[] = {
      {Benchmark::kInteger, 0.01},       {Benchmark::kReal, 0.01},
      {Benchmark::kTrigonometric, 0.01}, {Benchmark::kPixelGraphics, 0.01},
      {Benchmark::kTextOutput, 0.03},    {Benchmark::kFileWriting, 0.03},
  };
  for (const auto& [b, half_width] : cases) {
    EXPECT_DOUBLE_EQ(wide_half_width_for(b), half_width) << static_cast<int>(b);
    EXPECT_DOUBLE_EQ(wide_half_width_for(b, 0.02), half_width * 2) << static_cast<int>(b);
  }
}

}  // namespace
}  // namespace zembench::report
