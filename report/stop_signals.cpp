/*
 * Catches the ending signals while an object lives: the handler stores the signal's number, and
 * the destructor restores the earlier actions.
 */
#include "report/stop_signals.h"

namespace zembench::report {

volatile std::sig_atomic_t stop_signal = 0;

namespace {

extern "C" void note_stop_signal(int signal_number) { stop_signal = signal_number; }

}  // namespace

StopSignals::StopSignals() {
  // Zero flags leave out SA_RESTART, so a blocked read returns with EINTR.
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}
StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

}  // namespace zembench::report
