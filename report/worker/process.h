#pragma once
// The report's side of the worker protocol (report/worker/protocol.h): the
// worker processes started, their lines and standard error read, and their
// process trees ended with them.
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/model/benchmarks.h"
#include "report/model/results.h"

namespace zembench::report {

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
  // Where it starts when not on cpu: the CPUs it may load on while others
  // measure, until its round moves it to cpu.  Empty: it starts on cpu.
  std::vector<int> start_cpus;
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
  // messages.  The same as launch() and then greet().
  bool start(const WorkerLaunch& launch, const std::string& name, std::string& error);
  // Starts the worker process without waiting for it: it loads and says
  // hello on its own CPU while the report does other work.
  bool launch(const WorkerLaunch& launch, const std::string& name, std::string& error);
  // Reads the hello and context of a launched worker.
  bool greet(std::string& error);
  const Context& context() const { return context_; }
  // The worker's process, -1 before it is started.
  pid_t pid() const { return pid_; }

  // Sends a request for runs; collect() reads the answer.  Apart, so that
  // two workers can run at the same time.
  bool send_run(Benchmark b, int edition, int warmup, int runs, std::string& error);
  std::optional<std::vector<double>> collect(std::string& error);

  // Asks the worker to end and waits for it (not for the end of its
  // output, which a process it left behind may hold open).  The same as
  // quit() and then await_end().
  bool finish(std::string& error);
  // Asks the worker to end, without waiting for it.
  bool quit(std::string& error);
  // Waits for a worker asked to end, and reaps it: false, with error, when
  // it did not end cleanly.
  bool await_end(std::string& error);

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
