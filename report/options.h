#pragma once
// The command line of zembench-report.
#include <optional>
#include <string>
#include <vector>

#include "report/model/benchmarks.h"
#include "report/model/results.h"

namespace zembench::report {

struct Options {
  std::optional<int> runs;  // runs per benchmark; chosen from the time budget when absent
  int warmup = 1;
  std::vector<Benchmark> benchmarks{Benchmark::kInteger,       Benchmark::kReal,
                                    Benchmark::kTrigonometric, Benchmark::kTextOutput,
                                    Benchmark::kPixelGraphics, Benchmark::kFileWriting};
  bool edition1 = true, edition2 = true;
  std::optional<std::string> dir;
  std::optional<std::string> json_file, csv_file, markdown_file, svg_file;
  std::vector<std::string> compare_files;  // OLD, and NEW when given
  std::vector<std::string> history_files;  // saved exports, oldest first
  bool interleave = false;
  std::optional<std::string> against;  // the other build's program
  // The further builds when '--against' is given more than once, in order.
  std::vector<std::string> more_against;
  // With several '--against': the build the others are divided by (this
  // build when absent), one of the programs given.
  std::optional<std::string> baseline;
  bool duet = false;
  std::optional<int> blocks;  // pairs of blocks per series with --against
  // The whole session's time within which --against adds rounds where an
  // interval is wide.
  std::optional<double> time_budget_seconds;
  // The smallest difference called faster or slower, in percent.
  std::optional<double> threshold_percent;
  // End with status 1 when a series is called slower by more than this
  // many percent.
  std::optional<double> fail_if_slower_percent;
  std::optional<int> worker;  // serve as a worker of this protocol version
  bool help = false, version = false;

  // A comparison of two files makes no run.
  bool runs_benchmarks() const { return compare_files.size() != 2 && history_files.empty(); }
};

// The limits of the numeric options, as the errors and --help give them.
inline constexpr int kMostBlocks = 10000;
// Builds in one session: this one and up to nine others.
inline constexpr std::size_t kMostAgainst = 9;
inline constexpr double kMostThresholdPercent = 100;
inline constexpr double kMostFailPercent = 1000;
inline constexpr double kMostTimeBudget = 3600;

// Parses the arguments after the program name.  On an error the answer is
// empty and error holds a message for standard error.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

std::string usage_text();  // the text of --help

}  // namespace zembench::report
