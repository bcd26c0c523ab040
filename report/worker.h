#pragma once
// The worker protocol between two builds of zembench-report.  A comparing
// report starts each build as a worker process with "--worker=VERSION"
// and "--dir DIR"; the worker's standard input and output are one end of a
// socket pair, every message one line of text:
//
//   worker:  "zembench-report-worker 1"         its protocol version, first
//   worker:  "context {JSON}"                   its build and machine context
//   report:  "run K E W N"                      W warm-up runs and N measured
//                                               runs of benchmark K (a menu
//                                               letter), edition E
//   worker:  "times K E T1 ... TN"              the N times in seconds
//        or  "error MESSAGE"                    a wrong result; no times
//   report:  "quit" or end of input             the worker ends
//
// A worker asked for a version other than its own says its own and ends
// with status 2.  SIGTERM stops a worker before its next run, with the
// answer "error interrupted".  Every run in a worker is checked as in a report of its
// own; a wrong answer, a dead worker or a silent one ends the comparison
// with an error, never a figure.
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/stats/benchmarks.h"
#include "report/stats/results.h"

namespace zembench::report {

inline constexpr int kWorkerProtocol = 1;
inline constexpr const char* kWorkerHello = "zembench-report-worker";

// The worker's side: serves requests on descriptors 0 and 1 with the test
// files in dir.  Answers the exit status.
int serve_worker(int protocol_asked, const std::string& dir);

// The messages, as pure functions for the tests.
std::string hello_line(int version);
// The version of a hello line, or empty when it is none.
std::optional<int> version_of_hello(std::string_view line);
std::string context_line(const Context& c);
std::optional<Context> context_of_line(std::string_view line, std::string& error);
std::string run_request(Benchmark b, int edition, int warmup, int runs);
std::string times_answer(Benchmark b, int edition, const std::vector<double>& times);
// Checks an answer to run_request(b, edition, _, runs): the times, or
// empty with error set (from an "error" answer, or what is wrong).
std::optional<std::vector<double>> times_of_answer(std::string_view line, Benchmark b, int edition,
                                                   int runs, std::string& error);

// How a worker is started: the program, the run directory, the CPU to pin
// it to, and how many bytes of padding its environment gets (which moves
// its stack, so that no one layout favours a build).
struct WorkerLaunch {
  std::string program;
  std::string dir;
  std::optional<int> cpu;
  std::size_t environment_padding = 0;
  // Set by a signal handler: the worker is asked to stop (SIGTERM) before
  // its next run.
  const volatile std::sig_atomic_t* stop = nullptr;
};

// The report's side of one worker process.
class Worker {
 public:
  Worker() = default;
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Starts the worker and reads its hello and context; a build that does
  // not speak this protocol is refused.  name says which build it is in
  // messages.
  bool start(const WorkerLaunch& launch, const std::string& name, std::string& error);
  const Context& context() const { return context_; }

  // Sends a request for runs; collect() reads the answer.  Apart, so that
  // two workers can run at the same time.
  bool send_run(Benchmark b, int edition, int warmup, int runs, std::string& error);
  std::optional<std::vector<double>> collect(std::string& error);

  // Asks the worker to end and waits for it.
  bool finish(std::string& error);

 private:
  bool send(const std::string& line, std::string& error);
  std::optional<std::string> read_line(std::string& error);
  // How the worker ended, waiting for it (and reaping it) the first time.
  std::string ended_text();

  std::string name_;
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string buffer_;
  std::string end_ = "it has ended";
  Context context_;
  const volatile std::sig_atomic_t* stop_ = nullptr;
  bool stop_passed_ = false;
  std::chrono::steady_clock::time_point stop_until_{};
  Benchmark pending_benchmark_{};
  int pending_edition_ = 1, pending_runs_ = 0;
};

// How long a worker may stay silent before the report gives up on it.
inline constexpr std::chrono::seconds kWorkerSilence{120};

}  // namespace zembench::report
