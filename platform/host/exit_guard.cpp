#include "platform/host/exit_guard.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace zembench {

namespace {

// Signal handlers can reach nothing but process-wide state; this is the one
// place in the host that keeps some.
UndoStack* g_undo = nullptr;
// The first ending signal that arrived (0: none yet).
volatile std::sig_atomic_t g_ending = 0;
// The errno of a failed standard output whose end is running (0: none).
int g_output_failure = 0;
// From the installation until the last reverse of the stack has run.
bool g_installed = false;
const char* g_program_name = "zembench";

struct CleanupSlot {
  SignalCleanup cleanup = nullptr;
  void* context = nullptr;
};
constexpr std::size_t kCleanupSlots = 4;
std::array<CleanupSlot, kCleanupSlots> g_cleanups{};
// The ending signal noted for the next safe point (0: none), and how many
// SignalWaits are open.
volatile std::sig_atomic_t g_pending = 0;
volatile std::sig_atomic_t g_waiting = 0;

constexpr std::array<int, 4> kEndingSignals = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

void run_undo_once() {
  UndoStack* undo = g_undo;
  g_undo = nullptr;
  if (undo != nullptr) undo->run();
}

void run_signal_cleanups() {
  for (const CleanupSlot& slot : g_cleanups) {
    if (slot.cleanup != nullptr) slot.cleanup(slot.context);
  }
}

// Removes what must not outlive the process, gives the terminal back, then
// lets the signal end the process with its default action, so that the
// parent sees the signal as the cause.  The signal is blocked while its
// handler runs; the raise takes effect on return.
void end_by_signal(int signal_number) {
  g_ending = signal_number;
  run_signal_cleanups();
  run_undo_once();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void on_ending_signal(int signal_number) {
  if (g_ending == 0) g_ending = signal_number;
  if (g_waiting > 0 || g_pending == signal_number) {
    end_by_signal(signal_number);
    return;
  }
  if (g_pending == 0) g_pending = signal_number;
}

[[noreturn]] void on_terminate() {
  run_undo_once();
  std::abort();
}

// Sets a disposition and registers the one it replaced.
void replace_action(UndoStack& undo, int signal_number, const struct sigaction& action) {
  struct sigaction previous {};
  if (::sigaction(signal_number, &action, &previous) != 0) return;
  undo.push([signal_number, previous] { ::sigaction(signal_number, &previous, nullptr); });
}

struct sigaction handler_action(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = flags;
  return action;
}

}  // namespace

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
  return set;
}

void install_exit_guard(UndoStack& undo, const char* program_name) {
  g_undo = &undo;
  g_program_name = program_name != nullptr ? program_name : "zembench";
  g_installed = true;
  undo.push([] {
    g_undo = nullptr;
    g_installed = false;
  });

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  replace_action(undo, SIGPIPE, ignore);

  for (int s : kEndingSignals) {
    // A signal the process was started with ignored (nohup, a background
    // job) stays ignored.
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    replace_action(undo, s, handler_action(on_ending_signal, 0));
  }

  const std::terminate_handler previous = std::set_terminate(on_terminate);
  undo.push([previous] { std::set_terminate(previous); });
}

namespace {

// Blocks the ending signals and SIGWINCH, forgets the stack and runs it.
// A signal noted before is raised again under the restored dispositions,
// to take effect when the mask allows it.  Answers the signal mask from
// before.
sigset_t run_undo_held(UndoStack& undo) {
  sigset_t held = ending_signals();
  sigaddset(&held, SIGWINCH);
  sigset_t previous;
  sigemptyset(&previous);
  ::sigprocmask(SIG_BLOCK, &held, &previous);
  g_undo = nullptr;
  undo.run();
  if (const int noted = g_pending; noted != 0) {
    g_pending = 0;
    std::raise(noted);
  }
  return previous;
}

// The end after a failed standard output, once the stack has run.
[[noreturn]] void end_for_output_failure(const sigset_t& previous) {
  if (g_output_failure == EPIPE) {
    // As the default action of SIGPIPE would have ended it, whatever the
    // disposition the process was started with.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
    std::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);
  }
  const std::string message =
      std::string(g_program_name) + ": standard output: " + std::strerror(g_output_failure) + "\n";
  [[maybe_unused]] const ssize_t ignored = ::write(2, message.data(), message.size());
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  ::_exit(1);
}

}  // namespace

void end_exit_guard(UndoStack& undo) {
  const sigset_t previous = run_undo_held(undo);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void exit_process(UndoStack& undo, int exit_code) {
  const sigset_t previous = run_undo_held(undo);
  std::fflush(nullptr);
  if (g_output_failure != 0) end_for_output_failure(previous);
  // A signal noted before the end ends the process as that signal.
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  ::_exit(exit_code);
}

SignalWait::SignalWait() {
  g_waiting = g_waiting + 1;
  // A signal noted just before the wait would otherwise wait with it.
  signal_safe_point();
}

SignalWait::~SignalWait() { g_waiting = g_waiting - 1; }

void signal_safe_point() {
  const int noted = g_pending;
  // Once the stack has been taken, the end is already running.
  if (noted == 0 || g_undo == nullptr) return;
  const sigset_t held = ending_signals();
  ::sigprocmask(SIG_BLOCK, &held, nullptr);
  g_pending = 0;
  end_by_signal(noted);
  ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

void add_signal_cleanup(UndoStack& undo, SignalCleanup cleanup, void* context) {
  for (CleanupSlot& slot : g_cleanups) {
    if (slot.cleanup != nullptr) continue;
    slot.context = context;
    slot.cleanup = cleanup;
    undo.push([&slot] { slot = CleanupSlot{}; });
    return;
  }
}

bool ending_signal_arrived() { return g_ending != 0; }

void standard_output_failed(int errno_value) {
  // After an ending signal the writes give up on purpose; the signal ends
  // the process.
  if (g_output_failure != 0 || !g_installed || g_ending != 0) return;
  g_output_failure = errno_value != 0 ? errno_value : EIO;
  // During the normal end the stack is running already; the end then
  // takes the failure.
  if (g_undo == nullptr) return;
  end_for_output_failure(run_undo_held(*g_undo));
}

}  // namespace zembench
