#include "platform/host/curses_presenter.h"

#include <algorithm>
#include <vector>

#include "platform/display.h"
#include "platform/emu/cp437.h"
#include "platform/host/braille.h"
#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/host/host_clock.h"
#include "platform/host/screen_text.h"

namespace zembench {

namespace {

constexpr std::size_t kBytesPerCell = 2;

// Attribute bits of a text cell: foreground in bits 0 to 2 with intensity in
// bit 3, background in bits 4 to 6.  Light grey on black (7) is the
// terminal's normal text.
attr_t curses_attributes(std::uint8_t attribute) {
  attr_t a = A_NORMAL;
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  if ((attribute & 0x08) != 0) a |= A_BOLD;
  if (background != 0 && foreground == 0) a |= A_REVERSE;
  return a;
}

// Curses writes the cursor's visibility to the terminal at once.  A terminal
// that takes no output holds that write, as it holds a refresh: an ending
// signal must still end the program there.
void set_cursor_visibility(int visibility) {
  const SignalWait waiting;
  ::curs_set(visibility);
}

}  // namespace

std::string too_small_message(int terminal_columns, int terminal_lines, int screen_columns) {
  if (terminal_columns >= screen_columns && terminal_lines >= kTextRows) return {};
  return "Terminal " + std::to_string(terminal_columns) + "x" + std::to_string(terminal_lines) +
         " is too small: please enlarge it to " + std::to_string(screen_columns) + "x" +
         std::to_string(kTextRows);
}

CursesPresenter::CursesPresenter(CursesScreen& screen, VideoAdapter& adapter, NowFunction now)
    : screen_(screen), adapter_(adapter), now_(now != nullptr ? now : monotonic_ns) {}

void CursesPresenter::changed() {
  signal_safe_point();
  if (throttle_.change(now_())) present();
}

void CursesPresenter::before_mode_set(const VideoAdapter& adapter, std::uint8_t new_mode) {
  signal_safe_point();
  if (adapter.graphics() && new_mode != video_mode::kGraphics640 && throttle_.pending()) present();
}

void CursesPresenter::after_mode_set(const VideoAdapter&) {
  clear_first_ = true;
  changed();
}

void CursesPresenter::memory_written(const VideoAdapter&) { changed(); }
void CursesPresenter::cursor_changed(const VideoAdapter&) { changed(); }
void CursesPresenter::line_advance(const VideoAdapter&, int, int) { changed(); }

void CursesPresenter::present() {
  if (screen_.ended()) return;
  if (take_continued()) {
    screen_.resume();
    clear_first_ = true;
  }
  if (take_resize() && screen_.update_size()) clear_first_ = true;
  draw();
  throttle_.shown(now_());
  ++frames_;
}

void CursesPresenter::redraw() {
  if (screen_.ended()) return;
  screen_.update_size();
  clear_first_ = true;
  present();
}

void CursesPresenter::draw() {
  if (clear_first_) {
    ::clearok(curscr, TRUE);
    ::werase(stdscr);
    clear_first_ = false;
  }
  if (adapter_.graphics()) {
    draw_picture();
  } else {
    draw_text();
  }
  // A terminal that takes no output holds the refresh in its write; an
  // ending signal must still end the program then.
  const SignalWait waiting;
  ::wrefresh(stdscr);
}

void CursesPresenter::draw_text() {
  const std::span<const std::uint8_t> page = adapter_.text_page();
  const int columns = adapter_.columns();
  const int lines = screen_.lines();
  const int shown_columns = std::min(columns, screen_.columns());
  const std::string message = too_small_message(screen_.columns(), lines, columns);
  const int shown_rows = std::min(kTextRows, message.empty() ? lines : lines - 1);

  std::vector<cchar_t> row_cells(static_cast<std::size_t>(std::max(shown_columns, 0)) + 1);
  for (int row = 0; row < shown_rows; ++row) {
    for (int c = 0; c < shown_columns; ++c) {
      const std::size_t offset =
          (static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(c)) *
          kBytesPerCell;
      const std::uint8_t ch = offset < page.size() ? page[offset] : ' ';
      const std::uint8_t attribute = offset + 1 < page.size() ? page[offset + 1] : kNormalAttribute;
      wchar_t glyph[2] = {ch == 0 ? L' ' : static_cast<wchar_t>(kCp437[ch]), 0};
      ::setcchar(&row_cells[static_cast<std::size_t>(c)], glyph, curses_attributes(attribute), 0,
                 nullptr);
    }
    ::mvwadd_wchnstr(stdscr, row, 0, row_cells.data(), shown_columns);
  }
  if (!message.empty() && lines > 0) {
    ::wattron(stdscr, A_REVERSE);
    ::mvwaddnstr(stdscr, lines - 1, 0, message.c_str(), screen_.columns());
    ::wattroff(stdscr, A_REVERSE);
    ::wclrtoeol(stdscr);
  }

  const CursorState& cursor = adapter_.cursor();
  const bool visible = !cursor.hidden() && cursor.row < shown_rows && cursor.column < shown_columns;
  set_cursor_visibility(visible ? 1 : 0);
  if (visible) ::wmove(stdscr, cursor.row, cursor.column);
}

void CursesPresenter::draw_picture() {
  const std::span<std::uint8_t> buffer = adapter_.segment(kVideoSegment);
  const std::vector<std::string> rows =
      braille_picture(buffer, screen_.columns(), screen_.lines());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ::mvwaddstr(stdscr, static_cast<int>(r), 0, rows[r].c_str());
  }
  set_cursor_visibility(0);
}

void CursesPresenter::finish(int output_fd) {
  if (screen_.ended()) return;
  // After an ending signal the last frame is not drawn: the terminal may
  // take no output at all.
  if (throttle_.pending() && !ending_signal_arrived()) present();
  const std::string last_screen =
      adapter_.graphics() ? std::string() : plain_screen_text(adapter_.text_page(), adapter_.columns());
  screen_.end();
  write_fully(output_fd, last_screen);
}

}  // namespace zembench
