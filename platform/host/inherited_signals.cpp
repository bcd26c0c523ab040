/*
 * Resets the signal dispositions and mask that outlive exec: a listed signal is changed only when
 * it is found ignored, while SIGXFSZ is set outright.
 */
#include "platform/host/inherited_signals.h"

#include <signal.h>

#include <array>

namespace zembench {

namespace {

// Signals whose inherited "ignore" the programs cannot live with.
constexpr std::array<int, 3> kDefaultActionSignals = {SIGCHLD, SIGTERM, SIGPIPE};

void set_action(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void reset_inherited_signals() {
  for (int s : kDefaultActionSignals) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      set_action(s, SIG_DFL);
    }
  }
  set_action(SIGXFSZ, SIG_IGN);
  // The mask is emptied last, so that a pending blocked signal meets the dispositions set above.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace zembench
