#include "report/worker/worker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "report/measure/build_info.h"
#include "report/measure/machine_state.h"
#include "report/measure/run_directory_fault.h"
#include "report/measure/runner.h"
#include "report/measure/sessions.h"
#include "report/output/exports.h"
#include "report/output/json.h"
#include "report/model/utf8.h"
#include "report/worker/worker_io.h"

namespace zembench::report {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// A request's counts stay within what a report would run.
constexpr int kMostRequestedRuns = 1000000;
// The times a worker sends are rounded to the shortest text that reads
// back the same; a block's own time is allowed this much more for it.
constexpr double kBlockTimeSlack = 1e-6;

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::optional<int> whole(const std::string& text, int least, int most) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < least || v > most) return std::nullopt;
  return static_cast<int>(v);
}

std::string times_prefix(Benchmark b, int edition) {
  return std::string("times ") + info(b).letter + " " + std::to_string(edition);
}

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

// A time as the worker writes it: a JSON number (no hexadecimal, no
// "inf"), from the shortest to the longest time an export holds.
std::optional<double> time_of_word(const std::string& word) {
  std::string ignored;
  const std::optional<json::Value> v = json::parse(word, ignored);
  if (!v || v->number() == nullptr) return std::nullopt;
  const double t = *v->number();
  if (!(t >= kShortestTime_s && t <= kLongestTime_s)) return std::nullopt;
  return t;
}

}  // namespace

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      const ssize_t w = ::write(fd, text.data(), text.size());
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(w));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int above_standard(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

std::string hello_line(int version) {
  return std::string(kWorkerHello) + " " + std::to_string(version) + "\n";
}

std::optional<int> version_of_hello(std::string_view line) {
  const std::vector<std::string> w = words(line);
  if (w.size() != 2 || w[0] != kWorkerHello) return std::nullopt;
  return whole(w[1], 0, 1 << 30);
}

// The context travels as the export writes it, on one line: JSON strings
// hold no raw line ends, so the export's line breaks can become spaces.
std::string context_line(const Context& c) {
  std::string json = context_json(c, "");
  for (char& ch : json) {
    if (ch == '\n') ch = ' ';
  }
  return "context " + json + "\n";
}

// Read back as the context of an export without results, by the export's
// own reader.
std::optional<Context> context_of_line(std::string_view line, std::string& error) {
  constexpr std::string_view kPrefix = "context ";
  if (line.substr(0, kPrefix.size()) != kPrefix) {
    error = "no context line";
    return std::nullopt;
  }
  const std::string document = std::string("{\"schema\": ") + json::quote(kJsonSchema) +
                               ", \"context\": " + std::string(line.substr(kPrefix.size())) +
                               ", \"results\": []}";
  std::optional<json::Value> parsed = json::parse(document, error);
  if (!parsed) return std::nullopt;
  const json::Value* context = parsed->find("context");
  if (context == nullptr || context->object() == nullptr) {
    error = "the context is not an object";
    return std::nullopt;
  }
  std::optional<Report> r = report_from_json(document, error);
  if (!r) return std::nullopt;
  return r->context;
}

std::string run_request(Benchmark b, int edition, int warmup, int runs) {
  return std::string("run ") + info(b).letter + " " + std::to_string(edition) + " " +
         std::to_string(warmup) + " " + std::to_string(runs) + "\n";
}

std::string times_answer(Benchmark b, int edition, const std::vector<double>& times) {
  std::string out = times_prefix(b, edition);
  for (double t : times) out += " " + json::number(t);
  return out + "\n";
}

std::optional<std::vector<double>> times_of_answer(std::string_view line, Benchmark b, int edition,
                                                   int runs, std::string& error) {
  if (line.rfind("error ", 0) == 0) {
    error = std::string(line.substr(6));
    return std::nullopt;
  }
  const std::vector<std::string> w = words(line);
  if (w.size() < 3 || w[0] != "times" || w[1] != std::string(1, info(b).letter) ||
      w[2] != std::to_string(edition)) {
    error = "an answer for another request: '" + std::string(line.substr(0, 60)) + "'";
    return std::nullopt;
  }
  if (w.size() != 3 + static_cast<std::size_t>(runs)) {
    error = std::to_string(w.size() - 3) + " times for " + std::to_string(runs) + " runs";
    return std::nullopt;
  }
  std::vector<double> times;
  for (std::size_t i = 3; i < w.size(); ++i) {
    // The same form and range as a time read from an export.
    const std::optional<double> t = time_of_word(w[i]);
    if (!t) {
      error = "'" + w[i].substr(0, 30) + "' is not a time in seconds from " +
              json::number(kShortestTime_s) + " to " + json::number(kLongestTime_s) +
              " written as a JSON number";
      return std::nullopt;
    }
    times.push_back(*t);
  }
  return times;
}

bool times_fit_block(const std::vector<double>& times, double block_seconds, std::string& error) {
  double sum = 0;
  for (double t : times) sum += t;
  if (sum <= block_seconds * (1 + kBlockTimeSlack) + kBlockTimeSlack) return true;
  char text[160];
  std::snprintf(text, sizeof text,
                "its %zu times add up to %.6g s, but the whole block took %.6g s as this report "
                "timed it: they cannot be true",
                times.size(), sum, block_seconds);
  error = text;
  return false;
}

void bound_context(Context& c) {
  for (std::string* field :
       {&c.version, &c.machine, &c.cpu, &c.compiler, &c.flags, &c.build_type, &c.date, &c.host,
        &c.measured, &c.machine_state.governor, &c.machine_state.boost, &c.machine_state.cpus}) {
    std::size_t at = 0, chars = 0;
    while (at < field->size() && chars < kLongestContextField_chars) {
      const std::size_t n = utf8_length(*field, at);
      at += n == 0 ? 1 : n;
      ++chars;
    }
    if (at < field->size()) {
      field->resize(at);
      *field += "…";
    }
  }
}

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
    const std::vector<std::string> w = words(line);
    if (w.size() == 1 && w[0] == "quit") break;
    std::optional<Benchmark> b;
    std::optional<int> edition, warmup, runs;
    if (w.size() == 5 && w[0] == "run" && w[1].size() == 1) {
      b = benchmark_for_letter(w[1][0]);
      edition = whole(w[2], 1, 2);
      warmup = whole(w[3], 0, kMostRequestedRuns);
      runs = whole(w[4], 0, kMostRequestedRuns);
    }
    if (!b || !edition || !warmup || !runs) {
      write_all(STDOUT_FILENO, "error not a request of protocol " + std::to_string(protocol_asked) +
                                   ": '" + line.substr(0, 60) + "'\n");
      status = kExitUsage;
      break;
    }
    std::vector<double> times;
    std::string error;
    if (*runs > 0 || *warmup > 0) {
      RunPlan plan;
      plan.benchmarks = {*b};
      plan.runs = std::max(*runs, 1);
      plan.warmup = *warmup;
      plan.stop = &worker_stop;
      KeepAlive alive(protocol_asked >= 2);
      // A request for warm-up runs alone still runs one measured run, which
      // is not sent.
      std::optional<std::vector<Series>> series;
      try {
        series = run_plan(plan, {sessions[*edition - 1].get()}, alive, error);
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
      if (*runs > 0) times = series->front().times;
    }
    if (!write_all(STDOUT_FILENO, times_answer(*b, *edition, times))) {
      status = kExitFailure;
      break;
    }
  }
  ::close(dir_fd);
  return status;
}

}  // namespace zembench::report
