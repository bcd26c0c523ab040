// The report's side of the worker protocol: starting a worker process,
// reading its lines and its standard error, and ending it with whatever it
// left behind.
#include "report/worker/process.h"
#include "report/worker/protocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "report/measure/run_directory_fault.h"
#include "report/model/utf8.h"
#include "report/worker/worker_io.h"

extern char** environ;

namespace zembench::report {
namespace {

constexpr int kExitNotStarted = 127;
constexpr std::chrono::seconds kWorkerEndGrace{2};
const std::string kCleanEnd = "it ended with status 0";
constexpr std::chrono::milliseconds kStopLook{100};
// Where Linux gives no descriptor for a process's end, the report looks
// whether the worker has ended this often.
constexpr std::chrono::milliseconds kEndLook{10};
// A line from a worker is at most this long, plus room for each time it
// was asked for; a program that floods the socket without line ends is not
// a worker.
constexpr std::size_t kMostLineBytes = 1 << 20;
constexpr std::size_t kMostTimeBytes = 32;

// The workers that run now, so that what their children leave behind can
// be told from them.
std::vector<pid_t>& live_workers() {
  static std::vector<pid_t> pids;
  return pids;
}

void forget_worker(pid_t pid) { std::erase(live_workers(), pid); }

// The report's children by /proc: a process whose parent ends is handed
// to the report, a child subreaper, instead of to init.
std::vector<pid_t> own_children() {
  std::vector<pid_t> out;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return out;
  while (const dirent* t = readdir(tasks)) {
    if (t->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + t->d_name + "/children");
    long pid = 0;
    while (in >> pid) out.push_back(static_cast<pid_t>(pid));
  }
  closedir(tasks);
  return out;
}

// Kills and reaps every child of the report that is not a running worker:
// what a worker's children left when their parent ended (a wrapper's,
// or one that left the worker's process group with setsid()).  Their own
// children come to the report as they end, and go in the next pass.
void end_orphans() {
  constexpr int kMostPasses = 64;
  for (int pass = 0; pass < kMostPasses; ++pass) {
    std::vector<pid_t> orphans;
    for (pid_t child : own_children()) {
      const std::vector<pid_t>& live = live_workers();
      if (std::find(live.begin(), live.end(), child) == live.end()) orphans.push_back(child);
    }
    if (orphans.empty()) break;
    for (pid_t orphan : orphans) {
      kill(orphan, SIGKILL);
      // A process that made a group or session of its own leads it.
      kill(-orphan, SIGKILL);
      waitpid(orphan, nullptr, 0);
    }
  }
  if (!live_workers().empty()) return;
  // Without /proc, what has ended by itself is still reaped.
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Reaps an ended worker, first killing whatever it left in its process
// group (a script's children, which would keep its outputs open); the
// group's number stays the worker's until it is reaped.  Answers the pid
// once reaped, 0 while it still runs, -1 when it cannot be waited for.
pid_t reap(pid_t pid, int& status, bool block) {
  siginfo_t info{};
  info.si_pid = 0;
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG)) != 0)
    return -1;
  if (info.si_pid != pid) return 0;
  kill(-pid, SIGKILL);
  const pid_t got = waitpid(pid, &status, 0);
  forget_worker(pid);
  end_orphans();
  return got;
}

// The first line of a script names its interpreter ("#!/bin/sh"); empty
// for a program that is no script.
std::string interpreter_of(const std::string& program) {
  // Only the start of the file is read: a program's file may be large and
  // hold no line end for long.
  constexpr std::streamsize kMostFirstLine_bytes = 256;
  std::ifstream in(program, std::ios::binary);
  std::string line(kMostFirstLine_bytes, '\0');
  in.read(line.data(), kMostFirstLine_bytes);
  line.resize(static_cast<std::size_t>(in.gcount()));
  line = line.substr(0, line.find('\n'));
  if (line.rfind("#!", 0) != 0) return "";
  const std::size_t from = line.find_first_not_of(" \t", 2);
  if (from == std::string::npos) return "";
  return line.substr(from, line.find_first_of(" \t\r", from) - from);
}

}  // namespace

void WorkerSayings::add(const std::string& who, const std::string& text,
                        std::uintmax_t more_bytes) {
  if (text.empty() && more_bytes == 0) return;
  std::string message = who + " said:";
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    message += "\n  " + printable(std::string_view(text).substr(from, end - from));
    from = end + 1;
  }
  if (more_bytes > 0)
    message += "\n  (and " + std::to_string(more_bytes) + " bytes more, not kept)";
  if (std::find(messages_.begin(), messages_.end(), message) == messages_.end())
    messages_.push_back(std::move(message));
}

std::optional<std::string> program_on_path(const std::string& name, const char* path,
                                           std::string& error) {
  if (name.find('/') != std::string::npos) return name;
  const std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
    const std::string dir = dirs.substr(from, colon - from);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st {};
    if (!name.empty() && ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == dirs.size()) break;
    from = colon + 1;
  }
  error = "cannot find '" + printable(name) + "' in the directories of PATH (" + printable(dirs) +
          "); give the other build's zembench-report program by its path";
  return std::nullopt;
}

Worker::~Worker() {
  if (fd_ >= 0) ::close(fd_);
  if (pid_ > 0) {
    // Without its input the worker ends between two runs; one that does
    // not is killed.
    ended_text();
  }
  if (said_fd_ >= 0) ::close(said_fd_);
  if (pid_fd_ >= 0) ::close(pid_fd_);
}

bool Worker::start(const WorkerLaunch& launch, const std::string& name, std::string& error) {
  return this->launch(launch, name, error) && greet(error);
}

bool Worker::launch(const WorkerLaunch& launch, const std::string& name, std::string& error) {
  name_ = name;
  stop_ = launch.stop;
  said_to_ = launch.said;
  // Whatever a worker leaves behind when it ends comes to the report, not
  // to init, so that the report can end it (see end_orphans()).
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    error = "cannot make a socket pair for " + name_ + ": " + error_text(errno);
    return false;
  }
  int said[2];
  if (pipe2(said, O_CLOEXEC) != 0) {
    error = "cannot make a pipe for the standard error of " + name_ + ": " + error_text(errno);
    ::close(sv[0]);
    ::close(sv[1]);
    return false;
  }
  sv[0] = above_standard(sv[0]);
  sv[1] = above_standard(sv[1]);
  said[0] = above_standard(said[0]);
  said[1] = above_standard(said[1]);
  if (sv[0] < 0 || sv[1] < 0 || said[0] < 0 || said[1] < 0) {
    error = "cannot place the socket of " + name_ + ": " + error_text(errno);
    for (int fd : {sv[0], sv[1], said[0], said[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return false;
  }
  fcntl(said[0], F_SETFL, O_NONBLOCK);
  // Everything the child needs is made before fork.  The worker's first
  // argument is the path it is started by, so that what it says names
  // itself; the caller gives both builds paths of the same length, so that
  // neither build's stack is shifted against the other's.
  std::vector<std::string> args{launch.program, "--worker=" + std::to_string(kWorkerProtocol),
                                "--dir", launch.dir};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "ZEMBENCH_PADDING=", 17) != 0) env.emplace_back(*e);
  }
  env.push_back("ZEMBENCH_PADDING=" + std::string(launch.environment_padding, 'x'));
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (!launch.start_cpus.empty()) {
    for (int cpu : launch.start_cpus) CPU_SET(cpu, &cpus);
  } else if (launch.cpu) {
    CPU_SET(*launch.cpu, &cpus);
  }
  const bool bound = launch.cpu || !launch.start_cpus.empty();
  const std::string not_started = "error cannot start it: ";
  const std::string interpreter = interpreter_of(launch.program);
  const std::string interpreter_missing =
      not_started + "its interpreter '" + printable(interpreter) + "' is missing\n";

  const pid_t report = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    error = "cannot start " + name_ + ": " + std::strerror(errno);
    for (int fd : {sv[0], sv[1], said[0], said[1]}) ::close(fd);
    return false;
  }
  if (pid_ == 0) {
    // A process group of its own, so that the worker ends with whatever
    // it started.
    setpgid(0, 0);
    // A report killed outright cannot stop its workers: they are asked to
    // stop before their next run, as on an interrupt, rather than finish a
    // long block for nobody.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != report) _exit(kExitNotStarted);
    if (bound) sched_setaffinity(0, sizeof cpus, &cpus);
    if (dup2(sv[1], STDIN_FILENO) < 0 || dup2(sv[1], STDOUT_FILENO) < 0 ||
        dup2(said[1], STDERR_FILENO) < 0)
      _exit(kExitNotStarted);
    execve(launch.program.c_str(), argv.data(), envp.data());
    const int failed = errno;
    if (failed == ENOENT && !interpreter.empty() && access(interpreter.c_str(), F_OK) != 0) {
      (void)!::write(STDOUT_FILENO, interpreter_missing.data(), interpreter_missing.size());
      _exit(kExitNotStarted);
    }
    const char* why = std::strerror(failed);
    (void)!::write(STDOUT_FILENO, not_started.data(), not_started.size());
    (void)!::write(STDOUT_FILENO, why, std::strlen(why));
    (void)!::write(STDOUT_FILENO, "\n", 1);
    _exit(kExitNotStarted);
  }
  setpgid(pid_, pid_);
  live_workers().push_back(pid_);
  ::close(sv[1]);
  ::close(said[1]);
  fd_ = sv[0];
  said_fd_ = said[0];
  pid_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pid_fd_ >= 0) pid_fd_ = above_standard(pid_fd_);
  return true;
}

bool Worker::greet(std::string& error) {
  std::optional<std::string> hello = read_line(error);
  if (!hello) {
    error = name_ + " did not answer as a zembench-report worker (protocol " +
            std::to_string(kWorkerProtocol) + "): " + error;
    return false;
  }
  if (hello->rfind("error ", 0) == 0) {
    error = name_ + ": " + hello->substr(6);
    return false;
  }
  const std::optional<int> version = version_of_hello(*hello);
  if (!version) {
    error = name_ + " is not a zembench-report worker: it answered '" + hello->substr(0, 60) + "'";
    return false;
  }
  if (*version != kWorkerProtocol) {
    error = name_ + " speaks worker protocol " + std::to_string(*version) + ", this build speaks " +
            std::to_string(kWorkerProtocol) + ": compare builds that share the protocol";
    return false;
  }
  std::optional<std::string> context = read_line(error);
  if (!context) {
    error = name_ + " gave no context: " + error;
    return false;
  }
  std::optional<Context> c = context_of_line(*context, error);
  if (!c) {
    error = name_ + " gave a wrong context: " + error;
    return false;
  }
  context_ = std::move(*c);
  bound_context(context_);
  return true;
}

bool Worker::send(const std::string& line, std::string& error) {
  if (write_all(fd_, line)) return true;
  error = name_ + " took no request: " + ended_text();
  return false;
}

bool Worker::send_run(Benchmark b, int edition, int warmup, int runs, std::string& error) {
  pending_benchmark_ = b;
  pending_edition_ = edition;
  pending_runs_ = runs;
  sent_at_ = std::chrono::steady_clock::now();
  return send(run_request(b, edition, warmup, runs), error);
}

std::optional<std::vector<double>> Worker::collect(std::string& error) {
  std::optional<std::string> line = read_line(error);
  const double block_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sent_at_).count();
  if (!line) {
    error = name_ + " gave no answer: " + error;
    return std::nullopt;
  }
  std::optional<std::vector<double>> times =
      times_of_answer(*line, pending_benchmark_, pending_edition_, pending_runs_, error);
  if (times && !times_fit_block(*times, block_seconds, error)) times.reset();
  if (!times) error = name_ + ": " + error;
  return times;
}

bool Worker::finish(std::string& error) { return quit(error) && await_end(error); }

bool Worker::quit(std::string& error) {
  if (!send("quit\n", error)) return false;
  ::shutdown(fd_, SHUT_WR);
  return true;
}

bool Worker::await_end(std::string& error) {
  wait_for_end(kWorkerEndGrace);
  ::close(fd_);
  fd_ = -1;
  const std::string end = ended_text();
  if (end == kCleanEnd) return true;
  error = name_ + " did not end cleanly: " + end;
  return false;
}

void Worker::take_said() {
  if (said_fd_ < 0) return;
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(said_fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // At the end of the pipe it is closed, so that polling it stops.
      if (n == 0) {
        ::close(said_fd_);
        said_fd_ = -1;
      }
      return;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    const std::size_t kept =
        std::min(got, kKeptSaid_bytes - std::min(kKeptSaid_bytes, said_.size()));
    said_.append(chunk, kept);
    said_more_bytes_ += got - kept;
  }
}

Worker::Output Worker::take_output() {
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Output::kNone : Output::kEnd;
    if (n == 0) return Output::kEnd;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return Output::kSome;
  }
}

void Worker::wait_for_end(std::chrono::milliseconds grace) {
  const auto until = std::chrono::steady_clock::now() + grace;
  while (pid_ > 0 && !exited_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p[2] = {{said_fd_, POLLIN, 0}, {pid_fd_, POLLIN, 0}};
    const auto look = pid_fd_ >= 0 ? left : std::min(left, kEndLook);
    poll(p, 2, static_cast<int>(look.count()));
    take_said();
    look_for_end(p[1].revents);
  }
}

void Worker::look_for_end(short pid_events) {
  if (pid_ <= 0 || exited_) return;
  if (pid_fd_ >= 0) {
    exited_ = (pid_events & POLLIN) != 0;
    return;
  }
  siginfo_t info{};
  info.si_pid = 0;
  exited_ = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | WNOHANG) == 0 &&
            info.si_pid == pid_;
}

std::optional<std::string> Worker::read_line(std::string& error) {
  auto until = std::chrono::steady_clock::now() + kWorkerSilence;
  const std::size_t most =
      kMostLineBytes + kMostTimeBytes * static_cast<std::size_t>(std::max(pending_runs_, 0));
  // Only what arrived since the last look is searched for the line end.
  std::size_t searched = 0;
  for (;;) {
    if (const std::size_t newline = buffer_.find('\n', searched); newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      searched = 0;
      // A worker busy with a long block says it is alive: the silence
      // limit starts again.
      if (line == "alive") {
        until = std::chrono::steady_clock::now() + kWorkerSilence;
        continue;
      }
      return line;
    }
    searched = buffer_.size();
    if (buffer_.size() > most) {
      if (pid_ > 0) kill(-pid_, SIGKILL);
      error = "it sent more than " + std::to_string(most) + " bytes without a line end";
      ended_text();
      return std::nullopt;
    }
    if (exited_) {
      // What the worker wrote before it ended is read; a process it left
      // behind may hold the socket open, so its end is not waited for.
      if (take_output() == Output::kSome) continue;
      error = ended_text();
      return std::nullopt;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (pid_ > 0) kill(-pid_, SIGKILL);
      error =
          "it stayed silent for " + std::to_string(kWorkerSilence.count()) + " s and was stopped";
      ended_text();
      return std::nullopt;
    }
    // The stop flag is looked at every tenth of a second: once set, the
    // worker's group is asked to stop before its next run, and one that
    // has not answered a moment later is ended, so that a signal to the
    // report never waits for a worker that does not heed it.
    if (stop_ != nullptr && *stop_ != 0 && !stop_passed_ && pid_ > 0) {
      kill(-pid_, SIGTERM);
      stop_passed_ = true;
      stop_until_ = std::chrono::steady_clock::now() + kWorkerEndGrace;
    }
    if (stop_passed_ && pid_ > 0 && std::chrono::steady_clock::now() > stop_until_) {
      kill(-pid_, SIGKILL);
      error = "it did not stop when asked and was killed";
      ended_text();
      return std::nullopt;
    }
    pollfd p[3] = {{fd_, POLLIN, 0}, {said_fd_, POLLIN, 0}, {pid_fd_, POLLIN, 0}};
    const auto look = pid_fd_ >= 0 ? kStopLook : std::min(kStopLook, kEndLook);
    const int ready = poll(p, 3, static_cast<int>(std::min<long long>(left.count(), look.count())));
    if (ready < 0 && errno == EINTR) continue;
    take_said();
    if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      look_for_end(p[2].revents);
      continue;
    }
    if (take_output() == Output::kEnd) {
      error = ended_text();
      return std::nullopt;
    }
  }
}

std::string Worker::ended_text() {
  if (pid_ <= 0) return end_;
  int status = 0;
  wait_for_end(kWorkerEndGrace);
  pid_t got = 0;
  if (exited_) got = reap(pid_, status, true);
  if (got == 0) {
    kill(-pid_, SIGKILL);
    reap(pid_, status, true);
  }
  take_said();
  if (said_to_ != nullptr) said_to_->add(name_, said_, said_more_bytes_);
  said_.clear();
  said_more_bytes_ = 0;
  pid_ = -1;
  if (got == 0) return end_ = "it closed its output and was stopped";
  if (got < 0) return end_ = "it has ended";
  if (WIFSIGNALED(status))
    return end_ = std::string("it was ended by signal ") + std::to_string(WTERMSIG(status));
  return end_ = "it ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace zembench::report
