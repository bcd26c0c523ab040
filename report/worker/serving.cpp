#include "report/worker/serving.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "report/measure/build_info.h"
#include "report/measure/run_directory_fault.h"
#include "report/measure/runner.h"
#include "report/measure/sessions.h"
#include "report/worker/protocol.h"
#include "report/worker/worker_io.h"

namespace zembench::report {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

volatile std::sig_atomic_t worker_stop = 0;

extern "C" void note_worker_stop(int) { worker_stop = 1; }

// Says "alive" between two runs when the last line the worker sent is
// kKeepAlive old, so that a long block is not taken for a silent worker.
class KeepAlive final : public Progress {
 public:
  explicit KeepAlive(bool wanted) : wanted_(wanted) { sent(); }
  void sent() { last_ = std::chrono::steady_clock::now(); }
  void update(Benchmark, int, std::size_t, std::size_t) override {
    if (!wanted_ || std::chrono::steady_clock::now() - last_ < kKeepAlive) return;
    write_all(STDOUT_FILENO, "alive\n");
    sent();
  }
  void finish() override {}

 private:
  bool wanted_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

int serve_worker(int protocol_asked, const std::string& dir) {
  // An interrupt from the terminal reaches the whole process group; the
  // comparing report handles it and passes it on as SIGTERM, which stops
  // the worker before its next run, so that no test file is left behind.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  struct sigaction stop {};
  stop.sa_handler = note_worker_stop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  // Started through a script that does not exec it, the worker's parent
  // is the script's shell, which a killed report's end reaches; the worker
  // then stops before its next run as well.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const bool spoken = protocol_asked >= kOldestWorkerProtocol && protocol_asked <= kWorkerProtocol;
  if (!write_all(STDOUT_FILENO, hello_line(spoken ? protocol_asked : kWorkerProtocol)))
    return kExitFailure;
  if (!spoken) return kExitUsage;
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    write_all(STDOUT_FILENO,
              "error cannot open directory '" + dir + "': " + std::strerror(errno) + "\n");
    return kExitFailure;
  }
  Context context = current_context(0, dir);
  if (!write_all(STDOUT_FILENO, context_line(context))) return kExitFailure;
  std::unique_ptr<Session> sessions[2] = {make_edition1_session(dir_fd),
                                          make_edition2_session(dir_fd)};

  std::string buffer;
  char chunk[4096];
  int status = 0;
  for (;;) {
    const std::size_t newline = buffer.find('\n');
    if (newline == std::string::npos) {
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    const std::string line = buffer.substr(0, newline);
    buffer.erase(0, newline + 1);
    if (is_quit(line)) break;
    const std::optional<RunRequest> request = run_request_of_line(line);
    if (!request) {
      write_all(STDOUT_FILENO, "error not a request of protocol " + std::to_string(protocol_asked) +
                                   ": '" + line.substr(0, 60) + "'\n");
      status = kExitUsage;
      break;
    }
    const Benchmark b = request->benchmark;
    const int edition = request->edition, warmup = request->warmup, runs = request->runs;
    std::vector<double> times;
    std::string error;
    if (runs > 0 || warmup > 0) {
      RunPlan plan;
      plan.benchmarks = {b};
      plan.runs = std::max(runs, 1);
      plan.warmup = warmup;
      plan.stop = &worker_stop;
      KeepAlive alive(protocol_asked >= 2);
      // A request for warm-up runs alone still runs one measured run, which
      // is not sent.
      std::optional<std::vector<Series>> series;
      try {
        series = run_plan(plan, {sessions[edition - 1].get()}, alive, error);
      } catch (const RunDirectoryFault& fault) {
        // Not a wrong result: the directory is full, cannot be written or
        // another process's test file is in it.
        write_all(STDOUT_FILENO, "error " + describe(fault, dir) + "\n");
        status = kExitFailure;
        break;
      }
      if (!series) {
        write_all(STDOUT_FILENO, worker_stop != 0 ? std::string("error interrupted\n")
                                                  : "error wrong result in " + error + "\n");
        status = kExitFailure;
        break;
      }
      if (runs > 0) times = series->front().times;
    }
    if (!write_all(STDOUT_FILENO, times_answer(b, edition, times))) {
      status = kExitFailure;
      break;
    }
  }
  ::close(dir_fd);
  return status;
}

}  // namespace zembench::report
