#pragma once
// The two signals after which the screen is drawn anew.  SIGWINCH: the
// terminal changed its size.  SIGCONT: a program stopped from outside
// (SIGSTOP) finds the terminal in the shell's modes when it is continued,
// so the screen sets its modes again as well.  Each raises the resize flag
// and wakes a reader that waits on resize_wake_fd(); SIGCONT raises the
// continue flag too.
#include "platform/host/undo_stack.h"

namespace zembench {

// Opens the wake pipe and installs the handler of both signals (the ending
// signals held back while it runs), and registers on the stack the closing
// of the pipe and the dispositions they replaced.  The host installs it
// after the exit guard, so that the stack removes it first.
void install_resize_signals(UndoStack& undo);

// Set by SIGWINCH and SIGCONT; take_resize() answers and clears it.
bool take_resize();
// Set by SIGCONT; take_continued() answers and clears it.
bool take_continued();
// The read end of a pipe that receives a byte for every SIGWINCH and
// SIGCONT, for a reader that waits with poll(); -1 before it is open.
int resize_wake_fd();
// Reads the bytes that are waiting in the wake pipe.
void drain_resize_wake();

}  // namespace zembench
