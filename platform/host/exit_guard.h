#pragma once
// The ways out of the process that do not pass through DOS terminate:
// SIGHUP (the terminal went away), SIGINT, SIGTERM and SIGQUIT sent from
// outside, and std::terminate.  Each runs the host's undo stack first, so
// that the terminal is given back as it was found, and then ends the process
// as the signal or the abort would have.  SIGPIPE is ignored: a write to a
// closed pipe answers an error instead of killing the program.
//
// SIGWINCH is caught as well; it only raises the resize flag and wakes a
// reader that waits on resize_wake_fd().
#include <csignal>

#include "platform/host/undo_stack.h"

namespace zembench {

// Installs the handlers and registers their removal on the stack.  One
// guard per process; the stack must outlive it (until its own run).
void install_exit_guard(UndoStack& undo);
// Forgets the stack (after it has run), so that a late signal ends the
// process without touching objects that are gone.
void release_exit_guard();

// Runs the stack with the ending signals held back, then ends the process
// with the exit code.  Standard output streams are flushed first.
[[noreturn]] void exit_process(UndoStack& undo, int exit_code);

// Set by SIGWINCH; take_resize() answers and clears it.
bool take_resize();
// The read end of a pipe that receives a byte for every SIGWINCH, for a
// reader that waits with poll(); -1 before the guard is installed.
int resize_wake_fd();
// Reads the bytes that are waiting in the wake pipe.
void drain_resize_wake();

}  // namespace zembench
