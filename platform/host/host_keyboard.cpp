#include "platform/host/host_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/exit_guard.h"
#include "platform/host/host_clock.h"
#include "platform/host/resize_signals.h"
#include "platform/keys/curses_keys.h"
#include "platform/keys/pc_keys.h"

namespace zembench {

namespace {
constexpr std::size_t kReadChunk_bytes = 4096;
}  // namespace

bool ByteStreamKeyboard::wait_for_rest_of_sequence() {
  const std::optional<std::int64_t> deadline = terminal_ ? terminal_->deadline_ns() : std::nullopt;
  if (!deadline) return true;
  const std::int64_t now = monotonic_ns();
  if (now < *deadline) {
    constexpr std::int64_t kNsPerMs = 1'000'000;
    const auto timeout_ms = static_cast<int>((*deadline - now + kNsPerMs - 1) / kNsPerMs);
    struct pollfd p {
      fd_, POLLIN, 0
    };
    int ready;
    {
      const SignalWait waiting;
      ready = ::poll(&p, 1, timeout_ms);
    }
    // A signal ends the wait early: the caller waits again.
    if (ready > 0) return true;
    if (ready < 0) return false;
  }
  std::vector<Key> keys;
  terminal_->expire(monotonic_ns(), keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return false;
}

bool ByteStreamKeyboard::wait_for_bytes() {
  if (resize_wake_fd() < 0) return true;
  for (;;) {
    std::array<struct pollfd, 2> fds{};
    fds[0] = {fd_, POLLIN, 0};
    fds[1] = {resize_wake_fd(), POLLIN, 0};
    int ready;
    {
      const SignalWait waiting;
      ready = ::poll(fds.data(), fds.size(), -1);
    }
    // A signal ends the poll early: the continue is looked for all the same.
    if (ready < 0 && errno != EINTR) return true;
    if ((fds[1].revents & POLLIN) != 0) drain_resize_wake();
    if (take_continued()) {
      continued_();
      return false;
    }
    if (fds[0].revents != 0) return true;
  }
}

void ByteStreamKeyboard::read_once(bool wait) {
  if (wait && !wait_for_rest_of_sequence()) return;
  if (wait && continued_ && !wait_for_bytes()) return;
  std::array<std::uint8_t, kReadChunk_bytes> bytes{};
  ssize_t n;
  for (;;) {
    {
      const SignalWait waiting;
      n = ::read(fd_, bytes.data(), bytes.size());
    }
    if (n >= 0) break;
    if (errno == EINTR) continue;
    // A descriptor in non-blocking mode (another process may have set it on
    // the shared input) has no bytes yet: that is not the end of input.
    if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    if (!wait) return;
    struct pollfd p {
      fd_, POLLIN, 0
    };
    const SignalWait waiting;
    ::poll(&p, 1, -1);
  }
  std::vector<Key> keys;
  if (n > 0) {
    const std::span<const std::uint8_t> got(bytes.data(), static_cast<std::size_t>(n));
    if (terminal_) {
      terminal_->feed(got, monotonic_ns(), keys);
    } else {
      decoder_.feed(got, keys);
    }
  } else {
    // The end of the file, or a read error: no key will ever come.
    if (terminal_) {
      terminal_->finish(keys);
    } else {
      decoder_.finish(keys);
    }
    ended_ = true;
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

bool ByteStreamKeyboard::key_waiting() {
  signal_safe_point();
  if (!keys_.empty() || ended_) return true;
  struct pollfd p {
    fd_, POLLIN, 0
  };
  if (::poll(&p, 1, 0) > 0) {
    read_once(false);
  } else if (terminal_) {
    std::vector<Key> keys;
    terminal_->expire(monotonic_ns(), keys);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  return !keys_.empty();
}

Key ByteStreamKeyboard::read_key() {
  signal_safe_point();
  while (keys_.empty()) {
    if (ended_) return kEndOfInputKey;
    if (before_wait_) before_wait_();
    read_once(true);
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<CursesKeyboard::Input> CursesKeyboard::next_input() {
  if (!read_ahead_.empty()) {
    const Input input = read_ahead_.front();
    read_ahead_.pop_front();
    return input;
  }
  wint_t code = 0;
  const int status = ::wget_wch(screen_.input_window(), &code);
  if (status == ERR) return std::nullopt;
  return Input{status == KEY_CODE_YES, code};
}

// Curses answers a sequence it has no definition for with the Esc alone and
// the rest as characters, all at hand at once.  A complete sequence is its
// key, or no key; what is no sequence is the Esc key and the characters
// after it, read again.
void CursesKeyboard::take_escape() {
  constexpr wint_t kLastAscii = 0x7F;
  std::string held(1, '\x1b');
  std::deque<Input> taken;
  EscapeSequence state = EscapeSequence::kUnfinished;
  while (state == EscapeSequence::kUnfinished) {
    const std::optional<Input> input = next_input();
    if (!input) break;
    taken.push_back(*input);
    if (input->function_key || input->code > kLastAscii) break;
    held.push_back(static_cast<char>(input->code));
    state = classify_escape_sequence(held);
  }
  if (state == EscapeSequence::kComplete) {
    if (const std::optional<Key> key = key_for_escape_sequence(held)) keys_.push_back(*key);
    return;
  }
  keys_.push_back(kEscKey);
  read_ahead_.insert(read_ahead_.begin(), taken.begin(), taken.end());
}

bool CursesKeyboard::poll_curses() {
  constexpr wint_t kEscape = 0x1B;
  for (;;) {
    const std::optional<Input> input = next_input();
    if (!input) return false;
    if (input->function_key && input->code == KEY_RESIZE) {
      if (on_resize_) on_resize_();
      continue;
    }
    if (!input->function_key && input->code == kEscape) {
      take_escape();
      if (!keys_.empty()) return true;
      continue;
    }
    if (const std::optional<Key> key = key_for_curses(input->function_key, input->code)) {
      keys_.push_back(*key);
      return true;
    }
  }
}

// Sleeps in poll() until the terminal has input or the window changed size.
void CursesKeyboard::wait_for_input() {
  std::array<struct pollfd, 2> fds{};
  fds[0] = {screen_.input_fd(), POLLIN, 0};
  fds[1] = {resize_wake_fd(), POLLIN, 0};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  {
    const SignalWait waiting;
    if (::poll(fds.data(), count, -1) < 0) return;
  }
  if (count == 2 && (fds[1].revents & POLLIN) != 0) drain_resize_wake();
  // A terminal that went away stays readable for ever (every read fails),
  // so it ends the input; keys that came before it are still taken first.
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) ended_ = true;
}

bool CursesKeyboard::key_waiting() {
  signal_safe_point();
  if (!keys_.empty() || ended_) return true;
  return poll_curses();
}

Key CursesKeyboard::read_key() {
  signal_safe_point();
  bool shown = false;
  while (keys_.empty()) {
    if (poll_curses()) break;
    if (ended_) return kEndOfInputKey;
    if (take_resize()) {
      if (on_resize_) on_resize_();
      shown = false;
      continue;
    }
    if (!shown && before_wait_) before_wait_();
    shown = true;
    wait_for_input();
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace zembench
