// The built programs as a user meets them, each run in a scratch directory
// of its own with a time limit:
//
// - Start-up to the first menu and the exit on A, through pipes (standard
//   input "a\n") and in a pseudo-terminal of 80 x 25 (TERM=xterm-256color,
//   LANG=C.UTF-8): the time from fork to exit, and in the terminal also the
//   time until the prompt shows on the master side and from the typed A to
//   the exit.
// - The CPU time that a program spends while it waits at its prompt, as a
//   percentage of the wall time, with the wake-ups it takes meanwhile.
// - A benchmark run in the terminal (X and G): the time the program itself
//   prints, in seconds and in clock ticks, and what the terminal receives
//   meanwhile: write calls (an upper bound of the frames, since a frame is
//   written by at least one call) and bytes.
// - The frames that the host presenters draw on a pseudo-terminal of
//   80 x 25 and of 200 x 60 for one run of the text and graphics kernels, in
//   this process with the real monotonic clock, and what the presenter
//   costs: the time of a run less that of the kernel alone (no presenter),
//   beside the time it takes to write as many bytes in as many writes to
//   the same terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "platform/emu/video_adapter.h"
#include "platform/fake/fake_pc.h"
#include "platform/host/curses_presenter.h"
#include "platform/host/curses_screen.h"
#include "platform/host/host_test_support.h"
#include "platform/host/picture_presenter.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"

extern char** environ;

namespace zembench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kRunLimit = 10s;
constexpr int kTerminalColumns = 80;
constexpr int kTerminalRows = 25;
constexpr std::string_view kPromptWord = "eingeben:";
constexpr std::string_view kSecondsWord = "Sekunden";
// BIOS clock ticks per second: 1193180 / 65536.
constexpr double kTicksPerSecond = 1193180.0 / 65536.0;
constexpr auto kPromptWait = 1s;
constexpr auto kQuietSpell = 50ms;

// The programs of this build, unless ZEMBENCH1 or ZEMBENCH2 names others.
const char* program_path(int edition) {
  const char* chosen = std::getenv(edition == 1 ? "ZEMBENCH1" : "ZEMBENCH2");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return edition == 1 ? ZEMBENCH1_PATH : ZEMBENCH2_PATH;
}

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A scratch directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string name =
        (std::filesystem::temp_directory_path() / "zembench-programs-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // Whether the directory is still empty: no benchmark run leaves a file.
  bool empty() const {
    std::error_code ignored;
    return std::filesystem::is_empty(path_, ignored);
  }

 private:
  std::string path_;
};

// The environment of the programs: the benchmark's own, without anything
// that chooses the terminal, the locale, the retrace wait or the picture's
// hold, and then the terminal and locale of the benchmark, and no hold (it
// would keep the text after a picture back for a person to see it).
class ChildEnvironment {
 public:
  ChildEnvironment() {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      if (entry.starts_with("TERM=") || entry.starts_with("LANG=") || entry.starts_with("LC_") ||
          entry.starts_with("LINES=") || entry.starts_with("COLUMNS=") ||
          entry.starts_with("CGASNOW=") || entry.starts_with("TERMINFO") ||
          entry.starts_with("ZEMBENCH_PICTURE_MS=")) {
        continue;
      }
      strings_.emplace_back(entry);
    }
    strings_.emplace_back("TERM=xterm-256color");
    strings_.emplace_back("LANG=C.UTF-8");
    strings_.emplace_back("ZEMBENCH_PICTURE_MS=0");
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

struct IoCounts {
  std::int64_t write_calls = 0, written_bytes = 0, read_calls = 0;
};

// The I/O accounting of a process: its read and write calls and the bytes
// it wrote.
std::optional<IoCounts> io_counts(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  if (!in) return std::nullopt;
  IoCounts counts;
  std::string key;
  std::int64_t value = 0;
  bool any = false;
  while (in >> key >> value) {
    if (key == "syscw:") counts.write_calls = value, any = true;
    if (key == "wchar:") counts.written_bytes = value;
    if (key == "syscr:") counts.read_calls = value;
  }
  if (!any) return std::nullopt;
  return counts;
}

// The context switches of all threads of a process: each wait that ends
// is one, so a program that sleeps in one blocking read takes none.
std::int64_t context_switches(pid_t pid) {
  std::int64_t total = 0;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:")) {
        total += std::strtoll(line.c_str() + line.find(':') + 1, nullptr, 10);
      }
    }
  }
  return total;
}

// The CPU time of a process so far, in nanoseconds, from its CPU-time clock.
std::optional<std::int64_t> cpu_time_ns(pid_t pid) {
  clockid_t clock{};
  if (::clock_getcpuclockid(pid, &clock) != 0) return std::nullopt;
  timespec t{};
  if (::clock_gettime(clock, &t) != 0) return std::nullopt;
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// The last time that the program printed before " Sekunden".
std::optional<double> last_printed_seconds(const std::string& text) {
  static const std::regex pattern("([-0-9.E+]+) +Sekunden");
  std::optional<double> seconds;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    try {
      seconds = std::stod((*it)[1].str());
    } catch (const std::exception&) {
      seconds.reset();
    }
  }
  return seconds;
}

// One run of a built program, on pipes or on a pseudo-terminal.  The
// program's output is read as it comes, so that it never waits for its
// reader; a program that outlives the benchmark's interest in it is killed
// and reaped.
class Run {
 public:
  enum class Terminal { kPipes, kPty };

  Run(int edition, Terminal terminal, const std::string& dir, std::string_view input = {}) {
    const char* path = program_path(edition);
    char* argv[] = {const_cast<char*>(path), nullptr};
    testing::Pty pty;
    testing::Pipe in, out;
    testing::Fd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (terminal == Terminal::kPty) {
      if (!pty.ok()) {
        error_ = "no pseudo-terminal";
        return;
      }
      winsize size{};
      size.ws_row = kTerminalRows;
      size.ws_col = kTerminalColumns;
      ::ioctl(pty.m(), TIOCSWINSZ, &size);
    } else {
      if (!in.read_end || !out.read_end || null.get() < 0) {
        error_ = "no pipes";
        return;
      }
      testing::put(in.w(), input);  // a few bytes: the pipe holds them
      in.write_end->reset();
    }

    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only calls that are safe between fork and exec.
      if (terminal == Terminal::kPty) {
        ::setsid();
        ::ioctl(pty.s(), TIOCSCTTY, 0);
        ::dup2(pty.s(), 0);
        ::dup2(pty.s(), 1);
        ::dup2(pty.s(), 2);
      } else {
        ::dup2(in.r(), 0);
        ::dup2(out.w(), 1);
        ::dup2(null.get(), 2);
      }
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execve(path, argv, environment_.get());
      ::_exit(127);
    }
    if (pid_ < 0) {
      error_ = "fork failed";
      return;
    }
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ < 0) error_ = "no pidfd";
    if (terminal == Terminal::kPty) {
      out_ = ::fcntl(pty.m(), F_DUPFD_CLOEXEC, 0);
    } else {
      out_ = ::fcntl(out.r(), F_DUPFD_CLOEXEC, 0);
    }
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
  }

  ~Run() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    if (out_ >= 0) ::close(out_);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }
  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  Clock::time_point exited() const { return exited_; }
  const std::string& output() const { return output_; }
  std::size_t output_size() const { return output_.size(); }

  void type(std::string_view keys) { testing::put(out_, keys); }

  // Reads until `needle` appears in the output at or after `from`; answers
  // when it did, or nothing at the end of the output or the time limit.
  std::optional<Clock::time_point> read_until(std::string_view needle, std::size_t from = 0) {
    const Clock::time_point deadline = Clock::now() + kRunLimit;
    for (;;) {
      if (output_.find(needle, from) != std::string::npos) return Clock::now();
      if (!pump(deadline) || Clock::now() >= deadline) {
        fail("no \"" + std::string(needle) + "\" in the output");
        return std::nullopt;
      }
    }
  }

  // Reads the output until none has come for `quiet`; answers when the
  // last of it came.
  std::optional<Clock::time_point> until_quiet(std::chrono::milliseconds quiet) {
    const Clock::time_point deadline = Clock::now() + kRunLimit;
    Clock::time_point last = Clock::now();
    std::size_t size = output_.size();
    while (Clock::now() < deadline) {
      const Clock::time_point until = std::min(deadline, Clock::now() + quiet);
      while (output_.size() == size && Clock::now() < until && pump(until)) {
      }
      if (output_.size() == size) {
        if (Clock::now() < until) break;  // the output ended
        return last;
      }
      size = output_.size();
      last = Clock::now();
    }
    fail("the output did not come to rest");
    return std::nullopt;
  }

  // Reads the output for a while and nothing else.
  void idle(std::chrono::milliseconds duration) {
    const Clock::time_point until = Clock::now() + duration;
    while (Clock::now() < until && pump(until)) {
    }
  }

  // Waits for the exit, reading the output meanwhile, and reaps the
  // program; answers whether it ended with status 0.
  bool wait_exit() {
    if (!ok()) return false;
    const Clock::time_point deadline = Clock::now() + kRunLimit;
    while (!exited_known_) {
      if (Clock::now() >= deadline) return fail("no exit within the time limit");
      pump(deadline);
    }
    // What the program wrote just before its end may still be on its way.
    const Clock::time_point drain_until = Clock::now() + 200ms;
    while (pump(drain_until)) {
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) {
      reaped_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (status_ != 0) return fail("exit status " + std::to_string(status_));
    return true;
  }

 private:
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // One wait for output or the exit; answers false when the output has
  // ended or the deadline has passed.
  bool pump(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{out_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    const nfds_t count = exited_known_ ? 1 : 2;
    const int ready = ::poll(fds, count, static_cast<int>(left.count()));
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return false;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
      exited_ = Clock::now();
      exited_known_ = true;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[16384];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The end of the output (a pipe's end, or EIO once no process holds
        // the terminal): only the exit is left to wait for.
        if (!exited_known_) {
          pollfd exit_fd{pidfd_, POLLIN, 0};
          const auto rest =
              std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
          if (::poll(&exit_fd, 1, static_cast<int>(std::max<long>(rest, 0))) == 1) {
            exited_ = Clock::now();
            exited_known_ = true;
          }
        }
        return false;
      }
    }
    return true;
  }

  ChildEnvironment environment_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  bool exited_known_ = false;
  int status_ = -1;
  Clock::time_point started_{}, exited_{};
  std::string output_;
  std::string error_;
};

// A letter and Enter, as a user types a choice: both editions take the
// selection from a whole line.
std::string keys_for(char letter) { return std::string(1, letter) + "\r"; }

bool usable(benchmark::State& state, const ScratchDir& dir) {
  if (!dir.ok()) {
    state.SkipWithError("no scratch directory");
    return false;
  }
  return true;
}

void check_left_nothing(benchmark::State& state, const ScratchDir& dir) {
  if (!dir.empty()) state.SkipWithError("a run left files in its directory");
}

// Start-up and exit with standard input "a\n" and standard output on a pipe.
void StartAndQuitPipes(benchmark::State& state, int edition) {
  ScratchDir dir;
  if (!usable(state, dir)) return;
  for (auto _ : state) {
    Run run(edition, Run::Terminal::kPipes, dir.path(), "a\n");
    if (!run.wait_exit()) {
      state.SkipWithError(run.error().c_str());
      break;
    }
    if (run.output().find(kPromptWord) == std::string::npos) {
      state.SkipWithError("no prompt in the output");
      break;
    }
    state.SetIterationTime(ms_between(run.started(), run.exited()) / 1e3);
  }
  check_left_nothing(state, dir);
}

// Start-up to the prompt on the terminal, then A.
void StartAndQuitTerminal(benchmark::State& state, int edition) {
  ScratchDir dir;
  if (!usable(state, dir)) return;
  double to_prompt_ms = 0, to_exit_ms = 0;
  for (auto _ : state) {
    Run run(edition, Run::Terminal::kPty, dir.path());
    const std::optional<Clock::time_point> prompt =
        run.ok() ? run.read_until(kPromptWord) : std::nullopt;
    if (!prompt) {
      state.SkipWithError(run.error().c_str());
      break;
    }
    const Clock::time_point typed = Clock::now();
    run.type(keys_for('a'));
    if (!run.wait_exit()) {
      state.SkipWithError(run.error().c_str());
      break;
    }
    to_prompt_ms += ms_between(run.started(), *prompt);
    to_exit_ms += ms_between(typed, run.exited());
    state.SetIterationTime(ms_between(run.started(), run.exited()) / 1e3);
  }
  using benchmark::Counter;
  state.counters["to_prompt_ms"] = Counter(to_prompt_ms, Counter::kAvgIterations);
  state.counters["a_to_exit_ms"] = Counter(to_exit_ms, Counter::kAvgIterations);
  check_left_nothing(state, dir);
}

// The program waits at its prompt on the terminal for a second while this
// benchmark reads its CPU clock and its context switches.
void WaitAtPrompt(benchmark::State& state, int edition) {
  ScratchDir dir;
  if (!usable(state, dir)) return;
  double cpu_percent = 0, wakeups_per_s = 0, syscalls_per_s = 0, cpu_to_prompt_ms = 0;
  for (auto _ : state) {
    Run run(edition, Run::Terminal::kPty, dir.path());
    if (!run.ok() || !run.read_until(kPromptWord)) {
      state.SkipWithError(run.error().c_str());
      break;
    }
    // Let the prompt's frame and anything after it settle first.
    run.idle(50ms);
    const Clock::time_point wall0 = Clock::now();
    const std::optional<std::int64_t> cpu0 = cpu_time_ns(run.pid());
    const std::int64_t switches0 = context_switches(run.pid());
    const std::optional<IoCounts> io0 = io_counts(run.pid());
    run.idle(kPromptWait);
    const std::optional<std::int64_t> cpu1 = cpu_time_ns(run.pid());
    const std::int64_t switches1 = context_switches(run.pid());
    const std::optional<IoCounts> io1 = io_counts(run.pid());
    const Clock::time_point wall1 = Clock::now();
    run.type(keys_for('a'));
    if (!run.wait_exit()) {
      state.SkipWithError(run.error().c_str());
      break;
    }
    if (!cpu0 || !cpu1 || *cpu0 <= 0) {
      state.SkipWithError("no CPU clock of the program");
      break;
    }
    cpu_to_prompt_ms += static_cast<double>(*cpu0) / 1e6;
    const double wall_s = ms_between(wall0, wall1) / 1e3;
    cpu_percent += 100.0 * static_cast<double>(*cpu1 - *cpu0) / 1e9 / wall_s;
    wakeups_per_s += static_cast<double>(switches1 - switches0) / wall_s;
    if (io0 && io1) {
      syscalls_per_s += static_cast<double>(io1->read_calls - io0->read_calls + io1->write_calls -
                                            io0->write_calls) /
                        wall_s;
    }
    state.SetIterationTime(wall_s);
  }
  using benchmark::Counter;
  state.counters["cpu_percent"] = Counter(cpu_percent, Counter::kAvgIterations);
  state.counters["wakeups_per_s"] = Counter(wakeups_per_s, Counter::kAvgIterations);
  state.counters["io_calls_per_s"] = Counter(syscalls_per_s, Counter::kAvgIterations);
  state.counters["cpu_to_prompt_ms"] = Counter(cpu_to_prompt_ms, Counter::kAvgIterations);
  check_left_nothing(state, dir);
}

// One benchmark chosen at the prompt on the terminal, to the prompt again.
// The kernel is done when its time is printed and the output then stays
// quiet (the program shows its last frame before it waits for a key; curses
// may scroll the menu into place rather than write it again).  The time is
// from the typed Enter to the last byte of that frame; the printed time is
// read from the last screen that the program leaves on exit.
void KernelOnTerminal(benchmark::State& state, int edition, char letter) {
  ScratchDir dir;
  if (!usable(state, dir)) return;
  double seconds = 0, most_ticks = 0, write_calls = 0, kbytes = 0;
  for (auto _ : state) {
    Run run(edition, Run::Terminal::kPty, dir.path());
    if (!run.ok() || !run.read_until(kPromptWord)) {
      state.SkipWithError(run.error().c_str());
      break;
    }
    run.idle(20ms);
    const std::optional<IoCounts> before = io_counts(run.pid());
    const std::size_t mark = run.output_size();
    const Clock::time_point typed = Clock::now();
    run.type(keys_for(letter));
    std::optional<Clock::time_point> done;
    if (run.read_until(kSecondsWord, mark)) done = run.until_quiet(kQuietSpell);
    if (!done) {
      state.SkipWithError(run.error().c_str());
      break;
    }
    const std::optional<IoCounts> after = io_counts(run.pid());
    run.type(keys_for('a'));
    if (!run.wait_exit()) {
      state.SkipWithError(run.error().c_str());
      break;
    }
    const std::optional<double> printed = last_printed_seconds(run.output().substr(mark));
    if (!printed || !before || !after) {
      state.SkipWithError("no printed time or no I/O counts");
      break;
    }
    seconds += *printed;
    most_ticks = std::max(most_ticks, *printed * kTicksPerSecond);
    write_calls += static_cast<double>(after->write_calls - before->write_calls);
    kbytes += static_cast<double>(after->written_bytes - before->written_bytes) / 1024.0;
    state.SetIterationTime(ms_between(typed, *done) / 1e3);
  }
  using benchmark::Counter;
  state.counters["printed_s"] = Counter(seconds, Counter::kAvgIterations);
  state.counters["printed_ticks"] = Counter(seconds * kTicksPerSecond, Counter::kAvgIterations);
  state.counters["printed_ticks_max"] = Counter(most_ticks);
  state.counters["tty_writes"] = Counter(write_calls, Counter::kAvgIterations);
  state.counters["tty_kB"] = Counter(kbytes, Counter::kAvgIterations);
  check_left_nothing(state, dir);
}

// A curses screen of 80 x 25 on a pseudo-terminal made here, its master
// side read by a thread of its own, as the presenters of the programs see
// a terminal.
class PresenterTerminal {
 public:
  PresenterTerminal(int columns = kTerminalColumns, int rows = kTerminalRows) {
    if (!pty_.ok()) return;
    saved_locale_ = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(pty_.m(), TIOCSWINSZ, &size);
    drain_ = std::make_unique<testing::Drain>(pty_.m());
    out_ = ::fdopen(::fcntl(pty_.s(), F_DUPFD_CLOEXEC, 0), "w");
    in_ = ::fdopen(::fcntl(pty_.s(), F_DUPFD_CLOEXEC, 0), "r");
    if (out_ != nullptr && in_ != nullptr) {
      screen_ = CursesScreen::open(out_, in_, "xterm-256color", false);
    }
  }
  ~PresenterTerminal() {
    if (screen_) screen_->end();
    screen_.reset();
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    drain_.reset();
    if (!saved_locale_.empty()) std::setlocale(LC_ALL, saved_locale_.c_str());
  }
  PresenterTerminal(const PresenterTerminal&) = delete;
  PresenterTerminal& operator=(const PresenterTerminal&) = delete;

  bool ok() const { return screen_ != nullptr; }
  CursesScreen& screen() { return *screen_; }
  int slave_fd() const { return pty_.s(); }
  // The bytes that reached the master side so far, once the terminal has
  // had a moment to pass on the last of them.
  std::size_t settled_bytes() {
    std::this_thread::sleep_for(30ms);
    return drain_->bytes();
  }

 private:
  testing::Pty pty_;
  std::string saved_locale_;
  std::unique_ptr<testing::Drain> drain_;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  std::unique_ptr<CursesScreen> screen_;
};

// The double's DOS, clock and keyboard around an emulated adapter.
struct PresenterMachine {
  PresenterMachine() : adapter(AdapterAnswers::vga(), video_mode::kText80, retrace) {}
  FakeDos dos;
  FakeClock clock;
  FakeKeyboard keyboard;
  FixedRetrace retrace;
  VideoAdapter adapter;
  UnwatchedLines lines;
  Pc pc{dos, clock, keyboard, adapter, adapter};
};

// The CPU time this thread has used, in milliseconds: the presenter's own
// work and its system calls, without the thread that reads the terminal.
double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The time from one reading to the next, on the wall clock and in this
// thread's CPU time.
struct Spent {
  double wall_ms = 0;
  double cpu_ms = 0;
};
class Stopwatch {
 public:
  Stopwatch() : wall_(Clock::now()), cpu_ms_(thread_cpu_ms()) {}
  Spent spent() const { return {ms_between(wall_, Clock::now()), thread_cpu_ms() - cpu_ms_}; }

 private:
  Clock::time_point wall_;
  double cpu_ms_;
};

// What writing `bytes` bytes in `writes` writes costs on the terminal, the
// cheapest a presenter sending them could be: the median of a few tries,
// on the wall clock and in CPU time.
Spent bytes_cost(PresenterTerminal& terminal, std::size_t bytes, long writes) {
  if (bytes == 0 || writes <= 0) return {};
  const std::string chunk(bytes / static_cast<std::size_t>(writes) + 1, 'x');
  std::vector<double> tries;
  std::vector<double> cpu_tries;
  for (int t = 0; t < 9; ++t) {
    terminal.settled_bytes();
    const Stopwatch watch;
    std::size_t left = bytes;
    for (long w = 0; w < writes && left > 0; ++w) {
      const std::size_t n = w + 1 == writes ? left : std::min(left, chunk.size());
      std::size_t done = 0;
      while (done < n) {
        const ssize_t k =
            ::write(terminal.slave_fd(), chunk.data(), std::min(n - done, chunk.size()));
        if (k <= 0) return {};
        done += static_cast<std::size_t>(k);
      }
      left -= n;
    }
    const Spent spent = watch.spent();
    tries.push_back(spent.wall_ms);
    cpu_tries.push_back(spent.cpu_ms);
  }
  std::sort(tries.begin(), tries.end());
  std::sort(cpu_tries.begin(), cpu_tries.end());
  return {tries[tries.size() / 2], cpu_tries[cpu_tries.size() / 2]};
}

// Each run starts after a quiet spell longer than a frame interval, as a
// chosen benchmark starts after the typed Enter, and ends with the frame
// that the program shows before it waits for the next key.  Then the
// kernel alone (the presenter taken off the adapter) and the bytes alone
// are timed, for the presenter's own cost beside the cost of its output,
// on the wall clock and in this thread's CPU time (the presenter_cpu_ms
// and bytes_cpu_ms counters), which a loaded machine moves less.
template <typename Presenter, typename RunKernel>
void count_frames(benchmark::State& state, PresenterTerminal& terminal, Presenter& presenter,
                  VideoAdapter& adapter, RunKernel run_kernel,
                  const std::function<void()>& before_wait) {
  long frames = 0;
  double run_ms = 0;
  double run_cpu_ms = 0;
  long runs = 0;
  const std::size_t bytes0 = terminal.settled_bytes();
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::nanoseconds(kFrameInterval_ns) + 2ms);
    const long frames0 = presenter.frames();
    state.ResumeTiming();
    const Stopwatch watch;
    run_kernel();
    if (before_wait) before_wait();
    const Spent spent = watch.spent();
    run_ms += spent.wall_ms;
    run_cpu_ms += spent.cpu_ms;
    ++runs;
    frames += presenter.frames() - frames0;
  }
  const std::size_t bytes = terminal.settled_bytes() - bytes0;
  adapter.set_presenter(nullptr);
  double kernel_ms = 0;
  double kernel_cpu_ms = 0;
  for (long i = 0; i < runs; ++i) {
    const Stopwatch watch;
    run_kernel();
    const Spent spent = watch.spent();
    kernel_ms += spent.wall_ms;
    kernel_cpu_ms += spent.cpu_ms;
  }
  const double per_run = runs > 0 ? 1.0 / static_cast<double>(runs) : 0;
  const double presenter_ms = std::max(0.0, (run_ms - kernel_ms) * per_run);
  const double presenter_cpu_ms = std::max(0.0, (run_cpu_ms - kernel_cpu_ms) * per_run);
  const Spent bytes_spent = bytes_cost(terminal, static_cast<std::size_t>(bytes * per_run),
                                       std::max(1L, frames / std::max(1L, runs)));
  const double bytes_ms = bytes_spent.wall_ms;
  using benchmark::Counter;
  state.counters["frames"] = Counter(static_cast<double>(frames), Counter::kAvgIterations);
  state.counters["tty_kB"] = Counter(static_cast<double>(bytes) / 1024.0, Counter::kAvgIterations);
  state.counters["kernel_ms"] = Counter(kernel_ms * per_run);
  state.counters["presenter_ms"] = Counter(presenter_ms);
  state.counters["bytes_ms"] = Counter(bytes_ms);
  state.counters["presenter_per_bytes"] = Counter(bytes_ms > 0 ? presenter_ms / bytes_ms : 0);
  state.counters["presenter_cpu_ms"] = Counter(presenter_cpu_ms);
  state.counters["bytes_cpu_ms"] = Counter(bytes_spent.cpu_ms);
}

// Edition 1's kernels with the curses presenter of its terminal host.
void Edition1Presenter(benchmark::State& state, basic::Kernel kernel) {
  PresenterTerminal terminal(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!terminal.ok()) {
    state.SkipWithError("no curses screen on a pseudo-terminal (C.UTF-8, xterm-256color)");
    return;
  }
  PresenterMachine machine;
  // Without the picture's hold, which would leave out the frames that
  // follow a picture while the kernel runs.
  CursesPresenter presenter(terminal.screen(), machine.adapter,
                            TerminalGlyphs::for_current_locale(),
                            CursesPresenter::Options{nullptr, nullptr, 0});
  machine.adapter.set_presenter(&presenter);
  basic::StatementPrinter printer(machine.pc, machine.lines);
  basic::Basic basic{machine.pc, printer};
  basic::start_program(basic);
  float start_time = 0, finish_time = 0;
  count_frames(
      state, terminal, presenter, machine.adapter,
      [&] {
        kernel(basic, start_time, finish_time);
        machine.dos.clear_requests();
      },
      [&] { presenter.present(); });
  machine.adapter.set_presenter(nullptr);
}

// Edition 2's graphics kernel with the picture presenter of its terminal
// host, which draws only while mode 6 is on.
void Edition2PicturePresenter(benchmark::State& state) {
  PresenterTerminal terminal(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!terminal.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  PresenterMachine machine;
  PicturePresenter presenter(terminal.slave_fd(), machine.adapter);
  machine.adapter.set_presenter(&presenter);
  crt::CRuntime rt(machine.pc);
  count_frames(
      state, terminal, presenter, machine.adapter,
      [&] {
        crt::PixelGraphicsKernel(rt);
        machine.dos.clear_requests();
      },
      nullptr);
  machine.adapter.set_presenter(nullptr);
}

// Short runs: the start-up figures take about 0.2 s each, the prompt one
// second each, a kernel run about a tenth of a second.
constexpr double kMinTime_s = 0.2;
constexpr int kKernelRuns = 5;
constexpr int kPresenterRuns = 20;

BENCHMARK_CAPTURE(StartAndQuitPipes, edition1, 1)->UseManualTime()->MinTime(kMinTime_s);
BENCHMARK_CAPTURE(StartAndQuitPipes, edition2, 2)->UseManualTime()->MinTime(kMinTime_s);
BENCHMARK_CAPTURE(StartAndQuitTerminal, edition1, 1)->UseManualTime()->MinTime(kMinTime_s);
BENCHMARK_CAPTURE(StartAndQuitTerminal, edition2, 2)->UseManualTime()->MinTime(kMinTime_s);
BENCHMARK_CAPTURE(WaitAtPrompt, edition1, 1)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(WaitAtPrompt, edition2, 2)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(KernelOnTerminal, edition1_X, 1, 'x')->UseManualTime()->Iterations(kKernelRuns);
BENCHMARK_CAPTURE(KernelOnTerminal, edition1_G, 1, 'g')->UseManualTime()->Iterations(kKernelRuns);
BENCHMARK_CAPTURE(KernelOnTerminal, edition2_X, 2, 'x')->UseManualTime()->Iterations(kKernelRuns);
BENCHMARK_CAPTURE(KernelOnTerminal, edition2_G, 2, 'g')->UseManualTime()->Iterations(kKernelRuns);
// The terminal's columns and rows.
void terminal_sizes(benchmark::internal::Benchmark* b) {
  b->Args({kTerminalColumns, kTerminalRows})->Args({200, 60})->ArgNames({"columns", "rows"});
}
BENCHMARK_CAPTURE(Edition1Presenter, X, basic::TextOutputKernel)
    ->Apply(terminal_sizes)
    ->Iterations(kPresenterRuns);
BENCHMARK_CAPTURE(Edition1Presenter, G, basic::PixelGraphicsKernel)
    ->Apply(terminal_sizes)
    ->Iterations(kPresenterRuns);
BENCHMARK(Edition2PicturePresenter)
    ->Name("Edition2PicturePresenter/G")
    ->Apply(terminal_sizes)
    ->Iterations(kPresenterRuns);

}  // namespace
}  // namespace zembench

// Every figure here is in milliseconds.
int main(int argc, char** argv) {
  benchmark::SetDefaultTimeUnit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
