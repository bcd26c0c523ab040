#pragma once
// The ways out of the process that do not pass through DOS terminate:
// SIGHUP (the terminal went away), SIGINT, SIGTERM and SIGQUIT sent from
// outside, and std::terminate.  Each runs the host's undo stack first, so
// that the terminal is given back as it was found, and then ends the process
// as the signal or the abort would have.  SIGPIPE is ignored: a write to a
// closed pipe answers an error, and the host decides what follows (for
// standard output: standard_output_failed()).
//
// An ending signal can arrive while the program is inside curses or the
// allocator, where running the stack from the handler could deadlock.  So
// the handler runs it at once only while the program sleeps in a system
// call (inside a SignalWait) or when the same kind of signal comes a second
// time; otherwise it notes the signal, and the next safe point
// (signal_safe_point(), which the host's services call on entry) ends the
// process.  The normal end takes a noted signal too.
//
// SIGWINCH and SIGCONT, after which the screen is drawn anew, have their
// own handler (resize_signals.h).
#include <csignal>

#include "platform/host/undo_stack.h"

namespace zembench {

// Installs the handlers and registers their removal on the stack.  One
// guard per process; the stack must outlive it (until its own run).  The
// program's name begins the message of a failed standard output.
void install_exit_guard(UndoStack& undo, const char* program_name = "zembench");

// SIGHUP, SIGINT, SIGTERM and SIGQUIT, for a handler that must not be
// interrupted by them.
sigset_t ending_signals();

// Work that an ending signal does before anything else, also when it ends
// the process from inside its handler: system calls on data kept ready
// (removing the program's own test file, giving the terminal its modes
// back).  Registered with its removal on the stack; a few at most.
using SignalCleanup = void (*)(void* context);
void add_signal_cleanup(UndoStack& undo, SignalCleanup cleanup, void* context);

// Whether an ending signal has arrived.  From then on nothing may wait for
// the terminal: writes are given a short limit, pending output is dropped.
bool ending_signal_arrived();

// Standard output could not be written (errno_value says why).  Ends the
// process after the stack has run: when its reader has gone (EPIPE) at
// once and quietly, as SIGPIPE would have ended it; otherwise with one line
// on standard error ("zembench1: standard output: No space left on device")
// and status 1.  Called again while that end runs (a reverse that writes),
// it returns, and the caller drops its bytes.
void standard_output_failed(int errno_value);
// The normal end: runs the stack with the ending signals held back, so that
// one arriving meanwhile can neither cut the run short nor end the process
// before the terminal is given back; such a signal then takes effect under
// the dispositions the stack restored.  A late signal touches nothing.
void end_exit_guard(UndoStack& undo);

// Runs the stack with the ending signals held back, then ends the process
// with the exit code.  Standard output streams are flushed first.
[[noreturn]] void exit_process(UndoStack& undo, int exit_code);

// Marks a blocking system call (a read of the keyboard, a write to the
// terminal) as a place where an ending signal ends the process at once.
class SignalWait {
 public:
  SignalWait();
  ~SignalWait();
  SignalWait(const SignalWait&) = delete;
  SignalWait& operator=(const SignalWait&) = delete;
};

// A place between two steps of the program's own, outside curses and the
// allocator: an ending signal noted meanwhile ends the process here, after
// the stack has run.
void signal_safe_point();

}  // namespace zembench
