#pragma once
// Descriptors for the host's tests: pipes and a pseudo-terminal that the
// test makes itself, so that no test touches the terminal it runs in.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zembench::testing {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

struct Pipe {
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read_end = std::make_unique<Fd>(fds[0]);
      write_end = std::make_unique<Fd>(fds[1]);
    }
  }
  int r() const { return read_end->get(); }
  int w() const { return write_end->get(); }
  std::unique_ptr<Fd> read_end, write_end;
};

inline void put(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Everything readable now, without waiting.
inline std::string take_available(int fd) {
  std::string got;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// A pseudo-terminal pair.  The slave side is what the code under test
// sees as its terminal; the test plays the user at the master side.
struct Pty {
  Pty() {
    master = std::make_unique<Fd>(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master->get() < 0 || ::grantpt(master->get()) != 0 || ::unlockpt(master->get()) != 0) {
      return;
    }
    const char* name = ::ptsname(master->get());
    if (name == nullptr) return;
    slave = std::make_unique<Fd>(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  }
  bool ok() const { return slave && slave->get() >= 0; }
  int m() const { return master->get(); }
  int s() const { return slave->get(); }
  std::unique_ptr<Fd> master, slave;
};

// Reads the master side of a pseudo-terminal on a thread of its own, so
// that a writer on the slave side never blocks on a full buffer.
class Drain {
 public:
  explicit Drain(int fd) : fd_(fd), thread_([this] { run(); }) {}
  ~Drain() {
    stop_ = true;
    thread_.join();
  }
  std::size_t bytes() const { return bytes_; }
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  void run() {
    char buffer[8192];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0 || (p.revents & POLLIN) == 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) continue;
      bytes_ += static_cast<std::size_t>(n);
      std::lock_guard<std::mutex> lock(mutex_);
      if (text_.size() < kKept_bytes) text_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  static constexpr std::size_t kKept_bytes = 1 << 20;
  int fd_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> bytes_{0};
  std::mutex mutex_;
  std::string text_;
  std::thread thread_;
};

// The calling thread's id, for sleeping_in() from another thread.
inline pid_t this_thread_id() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The system call a thread of a process sleeps in, as the kernel shows it
// in /proc/PROCESS/task/THREAD/syscall: the file names the call only while
// the thread is blocked in it, and says "running" otherwise.  Answers -1
// when the thread runs or the file cannot be read.
inline long blocking_system_call(pid_t process, pid_t thread) {
  std::ifstream file("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) +
                     "/syscall");
  long number = -1;
  if (!(file >> number)) return -1;
  return number;
}

// The calls in which a thread waits for a descriptor to become ready.
inline constexpr std::initializer_list<long> kDescriptorWaits = {
#ifdef SYS_poll
    SYS_poll,
#endif
#ifdef SYS_select
    SYS_select,
#endif
    SYS_ppoll, SYS_pselect6};

// Waits until the thread sleeps in one of the calls, checking every
// millisecond for at most the timeout; answers whether it did.  A test
// that must act only once the code under test blocks calls this instead of
// pausing for a while and hoping.
inline bool sleeping_in(pid_t process, pid_t thread, std::initializer_list<long> calls,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    const long now = blocking_system_call(process, thread);
    for (const long call : calls) {
      if (now == call) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// The same for a thread of this process.
inline bool sleeping_in(pid_t thread, std::initializer_list<long> calls) {
  return sleeping_in(::getpid(), thread, calls);
}

}  // namespace zembench::testing
