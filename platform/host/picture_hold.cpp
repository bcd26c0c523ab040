/*
 * Parses the hold time and provides two sleeps, one that lasts its full time and one that a resize
 * cuts short; the second falls back on the first when there is no wake descriptor.
 */
#include "platform/host/picture_hold.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/host/exit_guard.h"
#include "platform/host/resize_signals.h"

namespace zembench {

namespace {
constexpr std::int64_t kMaximumPictureHold_ms = 10'000;
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
}  // namespace

std::int64_t picture_hold_ns(const char* variable_value) {
  if (variable_value == nullptr) return kPictureHold_ns;
  const char* const end = variable_value + std::strlen(variable_value);
  std::int64_t ms = -1;
  const auto [stop, error] = std::from_chars(variable_value, end, ms);
  // The number must fill the whole string: "1.5" parses as 1 but stops at the point, so it is
  // refused.
  if (error != std::errc() || stop != end || ms < 0 || ms > kMaximumPictureHold_ms) {
    return kPictureHold_ns;
  }
  return ms * kNanosecondsPerMillisecond;
}

void sleep_ns(std::int64_t duration_ns) {
  if (duration_ns <= 0) return;
  struct timespec left {
    static_cast<time_t>(duration_ns / kNanosecondsPerSecond),
        static_cast<long>(duration_ns % kNanosecondsPerSecond)
  };
  const SignalWait waiting;
  // nanosleep stores the unslept time in left, so an interrupted sleep goes on with the rest
  // instead of starting over.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void sleep_unless_resized_ns(std::int64_t duration_ns) {
  if (duration_ns <= 0) return;
  const int wake = resize_wake_fd();
  if (wake < 0) {
    sleep_ns(duration_ns);
    return;
  }
  struct pollfd p {
    wake, POLLIN, 0
  };
  // Rounded up to poll's whole milliseconds: 1 ns becomes 1 ms, not a timeout of 0.
  const auto timeout_ms =
      static_cast<int>((duration_ns + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond);
  int ready;
  {
    const SignalWait waiting;
    ready = ::poll(&p, 1, timeout_ms);
  }
  if (ready > 0) drain_resize_wake();
}

}  // namespace zembench
