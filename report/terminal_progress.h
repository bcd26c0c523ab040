#pragma once
// What the user sees of the work while it runs: a progress bar on a
// terminal, and whether the text may be coloured.
#include <chrono>
#include <cstddef>

#include "report/measure/runner.h"

namespace zembench::report {

// A bar on standard error with the time left, redrawn at most ten times a
// second; only on a terminal.  It is cut to the terminal's width, so that
// it never wraps and leaves no trail of lines, and the line is cleared when
// the work is done.
class TerminalProgress final : public Progress {
 public:
  void update(Benchmark b, int edition, std::size_t done, std::size_t total) override;
  void finish() override;

 private:
  std::chrono::steady_clock::time_point began_{}, last_{};
  std::size_t last_done_ = 0;
  bool drawn_ = false;
};

// The bar when standard error is a terminal, else quiet.
Progress& progress_for_terminal(TerminalProgress& bar, NoProgress& quiet);

// Colours for the text on a terminal that has them, unless NO_COLOR is set.
bool colours_wanted();

}  // namespace zembench::report
