/*
 * Sends text through ::write in loops that cut off what each short write took and try again with
 * the rest. write_fully chooses its path once, on entry: normally it sleeps without limit under a
 * SignalWait, but after an ending signal it hands the whole text to write_within, which polls
 * against a deadline.
 */
#include "platform/host/fd_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/exit_guard.h"
#include "platform/host/host_clock.h"

namespace zembench {

void wait_until_writable(int fd) {
  struct pollfd p {
    fd, POLLOUT, 0
  };
  const SignalWait waiting;
  ::poll(&p, 1, -1);
}

WriteOutcome write_fully(int fd, std::string_view text) {
  if (ending_signal_arrived()) {
    if (write_within(fd, text, kEndingWriteLimit_ms)) return {text.size(), 0};
    errno = EAGAIN;
    return {0, EAGAIN};
  }
  WriteOutcome outcome;
  while (outcome.written < text.size()) {
    const std::string_view rest = text.substr(outcome.written);
    ssize_t n;
    {
      // A terminal or pipe that nobody reads must not hold off an ending
      // signal.
      const SignalWait waiting;
      n = ::write(fd, rest.data(), rest.size());
    }
    if (n > 0) {
      outcome.written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_until_writable(fd);
    } else {
      // A write that returns 0 sets no errno; without EIO the error could stay 0 and the outcome
      // would read as success with bytes missing.
      outcome.error = n < 0 ? errno : EIO;
      errno = outcome.error;
      break;
    }
  }
  return outcome;
}

bool write_within(int fd, std::string_view text, int limit_ms) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  constexpr long kNsPerMs = 1000000;
  // Fixed once before the loop, so retries share one budget: 200 ms becomes 200,000,000 ns from
  // now.
  const long long deadline = monotonic_ns() + static_cast<long long>(limit_ms) * kNsPerMs;
  bool written = true;
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Rounds down: 900,000 ns left gives 0 and ends the wait. A negative value must not reach
    // poll, which would take it as no limit.
    const long long left_ms = (deadline - monotonic_ns()) / kNsPerMs;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && left_ms > 0) {
      struct pollfd p {
        fd, POLLOUT, 0
      };
      ::poll(&p, 1, static_cast<int>(left_ms));
      continue;
    }
    written = false;
    break;
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
  return written;
}

}  // namespace zembench
