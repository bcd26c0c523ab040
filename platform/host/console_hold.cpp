/*
 * Console bytes gather in one string from start() on, and flush() alone writes them out. No timer
 * ends a hold: the first keep() or before_input() to find the time over does, or an explicit
 * flush().
 */
#include "platform/host/console_hold.h"

#include "platform/host/fd_output.h"
#include "platform/host/host_clock.h"
#include "platform/host/resize_signals.h"

namespace zembench {

ConsoleHold::ConsoleHold(int fd, NowFunction now, SleepFunction sleep)
    : fd_(fd),
      now_(now != nullptr ? now : monotonic_ns),
      sleep_(sleep != nullptr ? sleep : sleep_unless_resized_ns) {}

void ConsoleHold::start(std::int64_t end_ns, std::string first) {
  // Bytes of a hold still running go out first, or the assignment below would lose them.
  flush();
  holding_ = true;
  end_ns_ = end_ns;
  kept_ = std::move(first);
}

bool ConsoleHold::keep(std::string_view bytes) {
  if (!holding_) return false;
  if (now_() < end_ns_) {
    kept_.append(bytes);
    return true;
  }
  flush();
  return false;
}

void ConsoleHold::before_input() {
  if (!holding_) return;
  for (;;) {
    const std::int64_t rest_ns = end_ns_ - now_();
    if (rest_ns <= 0) break;
    sleep_(rest_ns);
    // A resize can cut the sleep short, so the loop works out the rest again.
    if (now_() < end_ns_ && take_resize() && redraw_) redraw_();
  }
  flush();
}

void ConsoleHold::flush() {
  if (!holding_) return;
  holding_ = false;
  write_fully(fd_, kept_);
  kept_.clear();
}

}  // namespace zembench
