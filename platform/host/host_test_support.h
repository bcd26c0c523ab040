#pragma once
// Descriptors for the host's tests: pipes and a pseudo-terminal that the
// test makes itself, so that no test touches the terminal it runs in.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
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

}  // namespace zembench::testing
