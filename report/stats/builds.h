#pragma once
// The comparison of several builds measured in one session: each build
// against one of them, the baseline, series by series, with Holm's
// correction over every series of every build; per series the order of
// the builds from fastest; a geometric mean per build.
#include <cstddef>
#include <string>
#include <vector>

#include "report/stats/comparison.h"

namespace zembench::report {

struct BuildsComparison {
  // How the output names each build ("this build", or the program as given),
  // and what it reported of itself, in the order given.
  std::vector<std::string> labels;
  std::vector<Report> reports;
  std::size_t baseline = 0;
  // One comparison per build other than the baseline, in the order given:
  // older the baseline, newer that build.
  std::vector<Comparison> against_baseline;
  std::vector<std::size_t> build_of;  // the build of each comparison
  std::string method;
  double threshold = kDefaultThreshold;
};

// Each build's pairs of blocks against the baseline, one PairedBlocks per
// series, in round order; the baseline's own entry is left empty.
BuildsComparison compare_builds(std::vector<std::string> labels, std::vector<Report> reports,
                                std::size_t baseline,
                                const std::vector<std::vector<PairedBlocks>>& pairs,
                                std::string method, double threshold = kDefaultThreshold);

// The builds of one series from the fastest to the slowest by their ratio
// to the baseline (the baseline's being 1); empty when a build lacks the
// series.
std::vector<std::size_t> builds_from_fastest(const BuildsComparison& c, Benchmark benchmark,
                                             int edition);

// The series called slower beyond share in any build, with the build's
// index: those a gate fails on.
std::vector<std::pair<std::size_t, const SeriesComparison*>> slower_beyond(
    const BuildsComparison& c, double share);

}  // namespace zembench::report
