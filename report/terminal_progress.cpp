/*
 * Redraws one line on standard error in place. Each update first settles the clock of the current
 * series, then drops out if the last drawing is too recent, and otherwise estimates the time left
 * and fits the line to the terminal's width.
 */
#include "report/terminal_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report/standard_output.h"

namespace zembench::report {

void TerminalProgress::update(Benchmark b, int edition, std::size_t done, std::size_t total) {
  const auto now = std::chrono::steady_clock::now();
  // A count that did not grow marks a new series, whose time left must not be reckoned from the
  // old start.
  if (!drawn_ || done <= last_done_) began_ = now;
  last_done_ = done;
  // The last step is drawn even within the interval, so the bar is seen full.
  if (drawn_ && now - last_ < std::chrono::milliseconds(100) && done < total) return;
  last_ = now;
  drawn_ = true;
  std::string left;
  const double elapsed = std::chrono::duration<double>(now - began_).count();
  if (done > 0 && done < total && elapsed > 0.5) {
    // Assumes runs of equal length: 10 of 40 done in 2 s leaves 2 * 30 / 10 = 6 s.
    const double rest = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
    char text[32];
    std::snprintf(text, sizeof text, " %.0f s left", std::ceil(rest));
    left = text;
  }
  const std::string counts = " " + std::to_string(done) + "/" + std::to_string(total) + left;
  const std::string label =
      std::string("  ") + info(b).letter + " edition " + std::to_string(edition) + " [";
  winsize ws{};
  const int columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
  // One column stays free: a line that fills the last column wraps on
  // some terminals.
  const int room = columns - 1 - static_cast<int>(label.size() + 1 + counts.size());
  std::string line = label;
  if (room >= 5) {
    const int width = std::min(room, 30);
    const int filled =
        total == 0 ? 0 : static_cast<int>(static_cast<std::size_t>(width) * done / total);
    line += std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(width - filled), ' ') + "]" + counts;
  } else {
    // Too narrow for a bar: the counts stand alone, without their leading space.
    line = counts.substr(1);
  }
  if (static_cast<int>(line.size()) > columns - 1)
    line.resize(static_cast<std::size_t>(std::max(columns - 1, 0)));
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
}

void TerminalProgress::finish() {
  if (drawn_) std::fprintf(stderr, "\r\033[K");
  // The next update then draws at once and restarts the clock.
  drawn_ = false;
  std::fflush(stderr);
}

Progress& progress_for_terminal(TerminalProgress& bar, NoProgress& quiet) {
  return isatty(STDERR_FILENO) ? static_cast<Progress&>(bar) : quiet;
}

bool colours_wanted() {
  const char* term = std::getenv("TERM");
  return text_on_terminal() && std::getenv("NO_COLOR") == nullptr && term != nullptr &&
         std::strcmp(term, "dumb") != 0;
}

}  // namespace zembench::report
