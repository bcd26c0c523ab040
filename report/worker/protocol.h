#pragma once
// The worker protocol between two builds of zembench-report.  A comparing
// report starts each build as a worker process with "--worker=VERSION"
// and "--dir DIR"; the worker's standard input and output are one end of a
// socket pair, its standard error a pipe to the report, every message one
// line of text.  Version 2:
//
//   worker:  "zembench-report-worker 2"         its protocol version, first
//   worker:  "context {JSON}"                   its build and machine context
//   report:  "run K E W N"                      W warm-up runs and N measured
//                                               runs of benchmark K (a menu
//                                               letter), edition E
//   worker:  "alive"                            between two runs, when the
//                                               last line is kKeepAlive old
//   worker:  "times K E T1 ... TN"              the N times in seconds
//        or  "error MESSAGE"                    a wrong result; no times
//   report:  "quit" or end of input             the worker ends
//
// Version 1 is the same without "alive" lines; a worker asked for it still
// speaks it, so that an older report can compare against this build.  A
// worker asked for a version it does not speak says its own and ends with
// status 2.  SIGTERM stops a worker before its next run, with the answer
// "error interrupted".  Every run in a worker is checked as in a report of
// its own; a wrong answer, a dead worker, a silent one or times that add up
// to more than the block took end the comparison with an error, never a
// figure.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/model/benchmarks.h"
#include "report/model/results.h"

namespace zembench::report {

inline constexpr int kWorkerProtocol = 2;
// The oldest version a worker of this build still speaks.
inline constexpr int kOldestWorkerProtocol = 1;
inline constexpr const char* kWorkerHello = "zembench-report-worker";
// A worker busy with a request says "alive" this often, between two runs.
inline constexpr std::chrono::seconds kKeepAlive{2};

// The messages, as pure functions, for both sides and the tests.
std::string hello_line(int version);
// The version of a hello line, or empty when it is none.
std::optional<int> version_of_hello(std::string_view line);
std::string context_line(const Context& c);
std::optional<Context> context_of_line(std::string_view line, std::string& error);
std::string run_request(Benchmark b, int edition, int warmup, int runs);
// A request as the worker reads it back from a "run" line; empty when the
// line is none (a count out of range included).
struct RunRequest {
  Benchmark benchmark{};
  int edition = 1;
  int warmup = 0;
  int runs = 0;
};
std::optional<RunRequest> run_request_of_line(std::string_view line);
// Whether the line asks the worker to end.
bool is_quit(std::string_view line);
std::string times_answer(Benchmark b, int edition, const std::vector<double>& times);
// Checks an answer to run_request(b, edition, _, runs): the times, or
// empty with error set (from an "error" answer, or what is wrong).
std::optional<std::vector<double>> times_of_answer(std::string_view line, Benchmark b, int edition,
                                                   int runs, std::string& error);
// Refuses times that add up to more than the block took as the report
// timed it, from sending the request to reading the answer: the worker's
// runs all lie inside that interval, on the same monotonic clock.
bool times_fit_block(const std::vector<double>& times, double block_seconds, std::string& error);

// A context field longer than this many characters is cut, with "…".
inline constexpr std::size_t kLongestContextField_chars = 300;
// The context's texts cut to kLongestContextField_chars, at a character.
void bound_context(Context& context);

}  // namespace zembench::report
