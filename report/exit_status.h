#pragma once
// The exit statuses of zembench-report: 0 for success, 1 for a failure, 2
// for a wrong command line, 128 plus the number of a signal that stopped it.
namespace zembench::report {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSignalBase = 128;

}  // namespace zembench::report
