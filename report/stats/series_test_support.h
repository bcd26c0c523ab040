#pragma once
// A series of given run times with its summary, for the report's tests.
#include <utility>
#include <vector>

#include "report/model/results.h"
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

}  // namespace zembench::report
