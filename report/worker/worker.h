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
#include <sys/types.h>

#include <chrono>
#include <csignal>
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
// Refuses times that add up to more than the block took as the report
// timed it, from sending the request to reading the answer: the worker's
// runs all lie inside that interval, on the same monotonic clock.
bool times_fit_block(const std::vector<double>& times, double block_seconds, std::string& error);

// A context field longer than this many characters is cut, with "…".
inline constexpr std::size_t kLongestContextField_chars = 300;
// The context's texts cut to kLongestContextField_chars, at a character.
void bound_context(Context& context);

// What the workers wrote to their standard error, labelled by build: the
// first kKeptSaid_bytes of each worker's, the rest counted.  A text that
// every round's worker writes again is kept once.
class WorkerSayings {
 public:
  void add(const std::string& who, const std::string& text, std::uintmax_t more_bytes);
  // One message per worker that said something, its lines made printable
  // and indented under "WHO said:".
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};
inline constexpr std::size_t kKeptSaid_bytes = 4096;

// The program a name stands for: a name with a slash is a path; one
// without is looked up in the directories of PATH as a shell does (an
// empty entry is the current directory), the first regular executable
// file found.  Empty with error set when there is none.
std::optional<std::string> program_on_path(const std::string& name, const char* path,
                                           std::string& error);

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
  // Where what the worker wrote to its standard error goes when it ends.
  WorkerSayings* said = nullptr;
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

  // Asks the worker to end and waits for it (not for the end of its
  // output, which a process it left behind may hold open).
  bool finish(std::string& error);

 private:
  bool send(const std::string& line, std::string& error);
  std::optional<std::string> read_line(std::string& error);
  // Reads what the worker wrote to its standard error, without waiting.
  void take_said();
  // Reads a piece of what has arrived on the socket, without waiting.
  enum class Output { kSome, kNone, kEnd };
  Output take_output();
  // Waits up to the grace for the worker to end, reading its outputs.
  void wait_for_end(std::chrono::milliseconds grace);
  // Notes whether the worker has ended, from its descriptor's poll events
  // or, without one, from waiting for it without reaping it.
  void look_for_end(short pid_events);
  // How the worker ended, waiting for it (and reaping it, with whatever it
  // left behind) the first time.
  std::string ended_text();

  std::string name_;
  int fd_ = -1;
  int said_fd_ = -1;  // the read end of the worker's standard error
  int pid_fd_ = -1;   // readable once the worker has ended, where Linux has it
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string buffer_;
  std::string said_;
  std::uintmax_t said_more_bytes_ = 0;
  WorkerSayings* said_to_ = nullptr;
  std::string end_ = "it has ended";
  Context context_;
  const volatile std::sig_atomic_t* stop_ = nullptr;
  bool stop_passed_ = false;
  std::chrono::steady_clock::time_point stop_until_{}, sent_at_{};
  Benchmark pending_benchmark_{};
  int pending_edition_ = 1, pending_runs_ = 0;
};

// How long a worker may stay silent before the report gives up on it; a
// worker of version 2 says "alive" well within it however long its block.
inline constexpr std::chrono::seconds kWorkerSilence{120};

}  // namespace zembench::report
