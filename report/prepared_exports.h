#pragma once
// The exports the command line asks for, checked and given their temporary
// files before anything runs, and written when the figures are out.
#include <optional>
#include <string>

#include "report/model/results.h"
#include "report/options.h"
#include "report/output/files/export_files.h"
#include "report/stats/builds.h"
#include "report/stats/comparison.h"
#include "report/stats/history.h"

namespace zembench::report {

// The exports asked for, each checked and given its temporary file before
// anything runs; the one given as "-" goes to standard output instead.
struct PreparedExports {
  std::optional<OutputFile> json, csv, markdown, svg;
  // Which of them, in that order, goes to standard output; -1 for none.
  int to_standard_output = -1;
};

// The exports prepared; empty on a failure, said on standard error, with
// status what the program ends with: 2 for two outputs to one file, two to
// standard output or an output over an input, 1 for a path that cannot be
// written.
std::optional<PreparedExports> prepare_exports(const Options& o, int& status);

// A report, a comparison of two builds or a session of several written into
// the files prepared, and a history's trend chart into the SVG file;
// answers the exit status (128 plus the signal when an ending signal
// stopped the writing).
int export_report(PreparedExports& files, const Report& r);
int export_comparison(PreparedExports& files, const Comparison& c);
int export_builds(PreparedExports& files, const BuildsComparison& c);
int export_history(PreparedExports& files, const History& h);

}  // namespace zembench::report
