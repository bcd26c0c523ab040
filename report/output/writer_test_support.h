#pragma once
// What the tests of the writers in several formats share: sample reports,
// and texts cut into lines and fields.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "report/model/utf8.h"
#include "report/stats/blocks.h"
#include "report/stats/builds.h"
#include "report/stats/series_test_support.h"
#include "report/stats/stats.h"

namespace zembench::report {

// One run per process, process p from 1, each with a reference time.
inline Series one_run_blocks(Benchmark b, int edition, const std::vector<double>& medians) {
  Series s = series(b, edition, medians);
  std::vector<std::size_t> runs(medians.size(), 1), processes;
  for (std::size_t p = 1; p <= medians.size(); ++p) processes.push_back(p);
  s.blocks = blocks_of(s.times, runs, processes);
  for (Block& block : s.blocks) block.reference = 2.5e-5;
  return s;
}

// T: edition 1 at two speeds (one process in four slow), edition 2 at
// 0.25 of its process's time give or take; seven processes of R.
inline Report blocked_report() {
  Report r;
  std::vector<double> one, two;
  for (int p = 0; p < 40; ++p) {
    const double t = (p % 4 == 3 ? 375e-6 : 262e-6) * (1 + 0.001 * (p % 3));
    one.push_back(t);
    two.push_back(t * (0.25 + 0.001 * (p % 5)));
  }
  r.series.push_back(one_run_blocks(Benchmark::kTrigonometric, 1, one));
  r.series.push_back(one_run_blocks(Benchmark::kTrigonometric, 2, two));
  r.series.push_back(
      one_run_blocks(Benchmark::kReal, 1, {1e-4, 2e-4, 3e-4, 4e-4, 5e-4, 6e-4, 7e-4}));
  r.series.push_back(
      one_run_blocks(Benchmark::kReal, 2, {1.3e-4, 2.2e-4, 5.1e-4, 5.6e-4, 6e-4, 9.6e-4, 10.5e-4}));
  return r;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline Report sample_report() {
  Report r;
  r.context.version = "1.0.0";
  r.context.machine = "x86_64 Linux";
  r.context.cpu = "Example CPU \"quoted\" @ 3.0GHz";
  r.context.compiler = "GNU 12.2.0";
  r.context.flags = "-O3 -DNDEBUG -Wall -Wextra";
  r.context.build_type = "Release";
  r.context.date = "2024-05-01T12:00:00+0200";
  r.context.host = "bench<1>&co";
  r.context.measured = "each edition's own stopwatch interval";
  r.context.warmup = 2;
  r.series.push_back(series(Benchmark::kInteger, 1, {1.0e-5, 1.2e-5, 1.1e-5}));
  r.series.push_back(series(Benchmark::kInteger, 2, {2.0e-5, 2.2e-5, 2.1e-5, 2.3e-5}));
  r.series.push_back(series(Benchmark::kTextOutput, 1, {3.5e-3}));
  return r;
}

inline std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream s(line);
  std::string f;
  while (std::getline(s, f, separator)) fields.push_back(f);
  return fields;
}

inline std::vector<std::string> lines_of(const std::string& text) { return split(text, '\n'); }

inline std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Twenty rounds of one block of three runs each, the machine moving the
// speed by a few percent from round to round, the build's level on top.
inline Series in_rounds(Benchmark b, int edition, double level) {
  Series s;
  s.benchmark = b;
  s.edition = edition;
  std::vector<std::size_t> runs, rounds;
  for (std::size_t k = 0; k < 20; ++k) {
    const double drift = 1 + 0.02 * (static_cast<double>((k * 7) % 5) - 2);
    for (double d : {0.999, 1.0, 1.001}) s.times.push_back(1e-4 * edition * level * drift * d);
    s.blocks.push_back(Block{k + 1, 3, 1e-4 * edition * level * drift, 2e-5 * drift});
  }
  s.summary = summarize(s.times);
  return s;
}

// A build with every series of both editions, slower by slower_by on the
// series of I edition 1.
inline Report build(const std::string& commit, double slower_by) {
  Report r;
  r.context.commit = commit;
  r.context.built = "2026-12-01T10:00:00Z";
  r.context.date = "2026-12-02T10:00:00+0000";
  for (const BenchmarkInfo& b : kBenchmarks) {
    for (int edition : {1, 2}) {
      const bool planted = b.id == Benchmark::kInteger && edition == 1;
      r.series.push_back(in_rounds(b.id, edition, planted ? slower_by : 1.0));
    }
  }
  return r;
}

}  // namespace zembench::report
