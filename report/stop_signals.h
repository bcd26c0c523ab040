#pragma once
// The ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) noted instead of
// ending the program, so that the work stops where it can stop without
// leaving anything behind.
#include <signal.h>

#include <array>
#include <csignal>

namespace zembench::report {

// The last ending signal caught while a StopSignals was in place, or 0.
extern volatile std::sig_atomic_t stop_signal;

// Interrupting the report stops it before its next run, so that the
// temporary directory and the test file in it are removed.  A signal that
// the report was started with ignored (as nohup does with SIGHUP) stays
// ignored.  The previous actions come back when the run is over.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr std::array<int, 4> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  std::array<struct sigaction, kSignals.size()> previous_{};
};

}  // namespace zembench::report
