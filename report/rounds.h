#pragma once
// What the sessions of fresh worker processes share, whether they measure
// one build (a plain session) or two (--against): the CPUs that were idle
// a moment ago, the random growth of a worker's environment, and the runs
// per block that a time budget allows.
#include <cstddef>
#include <random>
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

}  // namespace zembench::report
