/*
 * Turns SIGWINCH and SIGCONT into process-wide flags and a byte in a pipe, so that the drawing can
 * happen outside the handler. The handler raises the flags before it writes, so a reader woken by
 * the pipe finds them set. Taking a flag leaves the pipe's bytes alone: the reader has to drain
 * them too, or poll() reports the pipe ready again at once.
 */
#include "platform/host/resize_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/host/descriptors.h"
#include "platform/host/exit_guard.h"

namespace zembench {

namespace {

// Set from the signal handler, so process-wide.
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
int g_wake_read = -1;
int g_wake_write = -1;

void note_resize_signal(int signal_number) {
  // write() may change errno, and the interrupted code may be about to read it.
  const int saved_errno = errno;
  g_resized = 1;
  if (signal_number == SIGCONT) g_continued = 1;
  if (g_wake_write >= 0) {
    const char byte = 0;
    // The write end does not block, so a full pipe drops the byte; those already waiting wake the
    // reader just as well.
    [[maybe_unused]] const ssize_t ignored = ::write(g_wake_write, &byte, 1);
  }
  errno = saved_errno;
}

void open_resize_wake(UndoStack& undo) {
  // The pipe must not take descriptor 0 of a process started with standard
  // input closed: the keyboard would then read the program's own pipe.
  std::array<int, 2> wake{-1, -1};
  // Without a pipe both descriptors stay -1: the signals still raise the flags, but wake nobody.
  if (::pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_wake_read = off_the_standard_fds(wake[0]);
  g_wake_write = off_the_standard_fds(wake[1]);
  undo.push([] {
    ::close(g_wake_read);
    ::close(g_wake_write);
    g_wake_read = g_wake_write = -1;
  });
}

void catch_signal(UndoStack& undo, int signal_number) {
  struct sigaction action {};
  action.sa_handler = note_resize_signal;
  action.sa_mask = ending_signals();
  action.sa_flags = SA_RESTART;
  struct sigaction previous {};
  if (::sigaction(signal_number, &action, &previous) != 0) return;
  undo.push([signal_number, previous] { ::sigaction(signal_number, &previous, nullptr); });
}

}  // namespace

void install_resize_signals(UndoStack& undo) {
  open_resize_wake(undo);
  catch_signal(undo, SIGWINCH);
  catch_signal(undo, SIGCONT);
}

bool take_resize() {
  const bool resized = g_resized != 0;
  g_resized = 0;
  return resized;
}

bool take_continued() {
  const bool continued = g_continued != 0;
  g_continued = 0;
  return continued;
}

int resize_wake_fd() { return g_wake_read; }

void drain_resize_wake() {
  if (g_wake_read < 0) return;
  std::array<char, 64> bytes{};
  // Ends when the empty pipe answers EAGAIN; a blocking read end would hang here.
  while (::read(g_wake_read, bytes.data(), bytes.size()) > 0) {
  }
}

}  // namespace zembench
