#pragma once
// A reference workload: a fixed loop of machine code, the same bytes in
// every build whatever its compiler and flags, timed beside every block of
// a plain session.  Its time follows the machine's speed at that moment
// (its clock, a busy neighbour on the same core or sharing the CPU), not
// the build's code, so that two sessions can be put on one scale: their
// kernels' times divided by the reference's.
#include <optional>

namespace zembench::report {

// Whether the reference is the fixed machine code (x86-64) or a loop the
// compiler made, which then differs between builds and cannot set a scale.
bool reference_is_fixed_code();

// The time of one pass of the loop in seconds: the median of three
// timings, each of as many passes as take about run_s (the length of one
// run of the series it stands beside) up to a tenth of a millisecond, on
// the CPU given (this thread is bound to it for the while, then bound
// back); empty when the thread cannot be bound there.  It is timed right
// after the block it stands beside, which kept that CPU busy for busy_s:
// the loop first runs for what that leaves of a millisecond's warm-up.
std::optional<double> time_reference(std::optional<int> cpu, double run_s, double busy_s);

}  // namespace zembench::report
