#pragma once
// A series of given run times with its summary, for the report's tests.
#include <utility>
#include <vector>

#include "report/model/results.h"
#include "report/stats/blocks.h"
#include "report/stats/stats.h"

namespace zembench::report {

inline Series series(Benchmark b, int edition, std::vector<double> times) {
  Series s;
  s.benchmark = b;
  s.edition = edition;
  s.times = std::move(times);
  s.summary = summarize(s.times);
  return s;
}

// A series measured in blocks of runs_each runs, one per process from 1,
// its runs in a block spread a little around the block's median.
inline Series blocked(Benchmark b, int edition, const std::vector<double>& medians,
                     std::size_t runs_each) {
  std::vector<double> times;
  std::vector<std::size_t> runs, processes;
  for (std::size_t p = 0; p < medians.size(); ++p) {
    for (std::size_t r = 0; r < runs_each; ++r) {
      const double jitter = 1e-4 * (static_cast<double>(r) - static_cast<double>(runs_each / 2));
      times.push_back(medians[p] * (1 + jitter));
    }
    runs.push_back(runs_each);
    processes.push_back(p + 1);
  }
  Series s = series(b, edition, times);
  s.blocks = blocks_of(s.times, runs, processes);
  return s;
}

}  // namespace zembench::report
