/*
 * Shows a row being typed with plain output and backspaces. typed_row_update works out the bytes
 * from the old and new cells and keeps no state; the key mode functions switch the terminal and
 * register the way back; the pipe wait orders two outputs that may share a screen.
 */
#include "platform/host/typed_row.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>

#include <algorithm>

#include "platform/emu/cp437.h"
#include "platform/host/exit_guard.h"

namespace zembench {

namespace {

constexpr char kBackspace = '\b';
constexpr int kCatchUpPolls = 20;
constexpr int kCatchUpPoll_ms = 10;
// After the pipe is empty the reader still has to write what it took.
constexpr long kReaderWrite_ns = 5'000'000;

}  // namespace

std::string typed_row_update(std::string_view shown, std::string_view now,
                             const GlyphAppender& append) {
  std::size_t same = 0;
  while (same < shown.size() && same < now.size() && shown[same] == now[same]) ++same;
  // From "Wahl: x" to "Wahl: i" six cells agree, so one backspace goes out before the i.
  std::string out(shown.size() - same, kBackspace);
  for (std::size_t i = same; i < now.size(); ++i) {
    append(out, static_cast<std::uint8_t>(now[i]));
  }
  if (shown.size() > now.size()) {
    // Writing the blanks moves the cursor right, so as many backspaces return it to the end of the
    // row.
    const std::size_t left = shown.size() - now.size();
    out.append(left, ' ');
    out.append(left, kBackspace);
  }
  return out;
}

namespace {

bool set_key_mode(int fd, struct termios mode) {
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return ::tcsetattr(fd, TCSANOW, &mode) == 0;
}

}  // namespace

bool take_terminal_keys(int fd, UndoStack& undo) {
  struct termios saved {};
  // set_key_mode changes its own copy, so saved still holds the old mode for the reverse.
  if (::tcgetattr(fd, &saved) != 0 || !set_key_mode(fd, saved)) return false;
  undo.push([fd, saved] { ::tcsetattr(fd, TCSANOW, &saved); });
  return true;
}

void retake_terminal_keys(int fd) {
  struct termios mode {};
  if (::tcgetattr(fd, &mode) == 0) set_key_mode(fd, mode);
}

void let_pipe_reader_catch_up(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  // Twenty polls of 10 ms bound the wait to about 200 ms when nobody reads.
  for (int i = 0; i < kCatchUpPolls; ++i) {
    int unread = 0;
    if (::ioctl(fd, FIONREAD, &unread) != 0) return;
    if (unread == 0) break;
    const SignalWait waiting;
    ::poll(nullptr, 0, kCatchUpPoll_ms);
  }
  struct timespec pause {
    0, kReaderWrite_ns
  };
  const SignalWait waiting;
  ::nanosleep(&pause, nullptr);
}

}  // namespace zembench
