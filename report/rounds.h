#pragma once
// What the sessions of fresh worker processes share, whether they measure
// one build (a plain session) or two (--against): the CPUs that were idle
// a moment ago, the random growth of a worker's environment, and the runs
// per block that a time budget allows.
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace zembench::report {

// The CPUs this process may use that were idle over a short sample, in a
// random order; fewer than needed when too few were idle.  busy_share, when
// given, gets the share of all CPUs' time that was busy over the sample
// (NaN where /proc/stat cannot tell).
std::vector<int> idle_cpus_shuffled(std::size_t needed, std::mt19937_64& random,
                                    double* busy_share = nullptr);

// The bytes by which a worker's environment grows, drawn at random: they
// move its stack, so that no one layout holds for all of a session.
std::size_t environment_padding(std::mt19937_64& random);

inline constexpr int kMostRunsPerBlock = 1000;
inline constexpr int kFewestRunsPerBlock = 1;

// The runs per block that fit budget_s over blocks blocks for runs of about
// run_s each, rounded down so that a series stays within its budget, from
// kFewestRunsPerBlock to most.
int runs_per_block_for(double run_s, double budget_s, int blocks, int most = kMostRunsPerBlock);

// The method line's words for blocks sized from a budget: "12 runs a block"
// or "3 to 815 runs a block", "sized for 0.25 s per series and build".
std::string budgeted_blocks_text(const std::vector<int>& runs_per_block, double budget_s);

// The programs of a session started by paths of the same length, in a
// private temporary directory: the kernel puts the path a program is
// started by at the top of its stack, and a longer path alone was seen to
// put one build into a slow layout more often than the other (T edition 1:
// 62 against 34 slow blocks of 160).  Each path ends in the program's own
// name, so that what a program says names itself; a shorter name's
// directory is longer by the difference.  Removed again at the end.
class SameLengthNames {
 public:
  SameLengthNames() = default;
  SameLengthNames(const SameLengthNames&) = delete;
  SameLengthNames& operator=(const SameLengthNames&) = delete;
  ~SameLengthNames();

  // At most ten programs, so that each directory has a letter of its own.
  bool make(const std::vector<std::string>& programs, std::string& error);
  const std::string& at(std::size_t i) const { return links_[i]; }

 private:
  std::string dir_;
  std::vector<std::string> sides_, links_;
};

}  // namespace zembench::report
