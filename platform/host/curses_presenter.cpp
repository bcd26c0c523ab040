#include "platform/host/curses_presenter.h"

#include <algorithm>
#include <vector>

#include "platform/display.h"
#include "platform/emu/cp437.h"
#include "platform/emu/text_page.h"
#include "platform/host/braille.h"
#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/host/host_clock.h"
#include "platform/host/resize_signals.h"

namespace zembench {

namespace {

constexpr std::size_t kBytesPerCell = 2;
constexpr int kLowestRow = kTextRows - 1;
// A terminal shows at least the print window, the rows above the 25th.
constexpr int kMinimumLines = kTextRows - 1;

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
  if (terminal_columns >= screen_columns && terminal_lines >= kMinimumLines) return {};
  return "Terminal " + std::to_string(terminal_columns) + "x" + std::to_string(terminal_lines) +
         " is too small: please enlarge it to " + std::to_string(screen_columns) + "x" +
         std::to_string(kMinimumLines);
}

int first_shown_row(int shown_rows, int cursor_row, bool cursor_hidden, bool last_row_has_text) {
  if (shown_rows >= kTextRows || shown_rows <= 0) return 0;
  if (!cursor_hidden) return std::clamp(cursor_row - shown_rows + 1, 0, kTextRows - shown_rows);
  return last_row_has_text ? kTextRows - shown_rows : 0;
}

CursesPresenter::CursesPresenter(CursesScreen& screen, VideoAdapter& adapter, TerminalGlyphs glyphs,
                                 Options options)
    : screen_(screen),
      adapter_(adapter),
      glyphs_(std::move(glyphs)),
      now_(options.now != nullptr ? options.now : monotonic_ns),
      sleep_(options.sleep != nullptr ? options.sleep : sleep_unless_resized_ns),
      picture_hold_ns_(options.picture_hold_ns),
      throttle_(kFrameInterval_ns, options.now != nullptr ? 1 : kChangesPerClockRead) {
  for (int dots = 0; dots < 256; ++dots) {
    const wchar_t glyph[2] = {picture_glyphs_.glyph(static_cast<std::uint8_t>(dots)), 0};
    ::setcchar(&picture_cells_[static_cast<std::size_t>(dots)], glyph, A_NORMAL, 0, nullptr);
  }
}

CursesPresenter::CursesPresenter(CursesScreen& screen, VideoAdapter& adapter, NowFunction now)
    : CursesPresenter(screen, adapter, TerminalGlyphs::for_current_locale(),
                      Options{now, nullptr, kPictureHold_ns}) {}

void CursesPresenter::changed() {
  signal_safe_point();
  const bool due = throttle_.change_on(now_);
  if (holding_) {
    if (now_() < hold_end_ns_) return;
    end_hold();
  }
  if (due) present();
}

void CursesPresenter::end_hold() {
  holding_ = false;
  held_picture_.clear();
}

void CursesPresenter::before_mode_set(const VideoAdapter& adapter, std::uint8_t new_mode) {
  signal_safe_point();
  if (!adapter.graphics() || new_mode == video_mode::kGraphics640) return;
  if (throttle_.pending()) present();
  if (picture_shown_ && picture_hold_ns_ > 0) {
    const std::span<std::uint8_t> buffer = adapter_.segment(kVideoSegment);
    held_picture_.assign(buffer.begin(), buffer.end());
  }
}

void CursesPresenter::after_mode_set(const VideoAdapter& adapter) {
  if (!adapter.graphics() && picture_shown_ && picture_hold_ns_ > 0) {
    holding_ = true;
    hold_end_ns_ = picture_shown_ns_ + picture_hold_ns_;
  }
  picture_shown_ = false;
  // The mode set clears the screen: the window is erased, and curses sends
  // the terminal what differs from its last frame.
  erase_first_ = true;
  changed();
}

void CursesPresenter::memory_written(const VideoAdapter&) { changed(); }
void CursesPresenter::cursor_changed(const VideoAdapter&) { changed(); }

void CursesPresenter::present() {
  if (screen_.ended()) return;
  if (take_continued()) {
    screen_.resume();
    clear_first_ = true;
  }
  if (take_resize() && screen_.update_size()) clear_first_ = true;
  draw();
  const std::int64_t frame_ns = now_();
  if (adapter_.graphics() && !picture_shown_) {
    picture_shown_ = true;
    picture_shown_ns_ = frame_ns;
  }
  throttle_.shown(frame_ns);
  ++frames_;
}

void CursesPresenter::before_key_wait() {
  // The rest of the hold; a resize meanwhile draws the held picture at the
  // terminal's new size.
  while (holding_) {
    const std::int64_t rest_ns = hold_end_ns_ - now_();
    if (rest_ns <= 0) break;
    sleep_(rest_ns);
    if (now_() < hold_end_ns_) present();
  }
  end_hold();
  present();
}

void CursesPresenter::redraw() {
  if (screen_.ended()) return;
  screen_.update_size();
  clear_first_ = true;
  present();
}

void CursesPresenter::draw() {
  const bool picture = adapter_.graphics() || (holding_ && !held_picture_.empty());
  // Text after a picture that went around curses: curses no longer knows
  // what the terminal shows, and draws it whole.
  const bool after_picture = !picture && !shown_picture_.dots.empty();
  const bool cleared = clear_first_ || erase_first_ || after_picture;
  if (cleared) {
    // After a resize or a continue the terminal's contents are unknown too.
    if (clear_first_ || after_picture) ::clearok(curscr, TRUE);
    ::werase(stdscr);
    clear_first_ = false;
    erase_first_ = false;
    shown_picture_ = PictureCells{};
  }
  if (picture) {
    draw_picture(adapter_.graphics() ? adapter_.segment(kVideoSegment) : held_picture_, cleared);
    return;
  }
  draw_text();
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
  auto cell = [&](int row, int column, std::size_t byte) -> std::uint8_t {
    const std::size_t offset = (static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                static_cast<std::size_t>(column)) *
                                   kBytesPerCell +
                               byte;
    return offset < page.size() ? page[offset] : (byte == 0 ? ' ' : kNormalAttribute);
  };
  bool last_row_has_text = false;
  for (int c = 0; c < columns && !last_row_has_text; ++c) {
    last_row_has_text = cell(kLowestRow, c, 0) != ' ' && cell(kLowestRow, c, 0) != 0;
  }
  const CursorState& cursor = adapter_.cursor();
  const int first_row = first_shown_row(shown_rows, cursor.row, cursor.hidden(), last_row_has_text);

  std::vector<cchar_t> row_cells(static_cast<std::size_t>(std::max(shown_columns, 0)) + 1);
  for (int row = 0; row < shown_rows; ++row) {
    for (int c = 0; c < shown_columns; ++c) {
      wchar_t glyph[2] = {glyphs_.glyph(cell(first_row + row, c, 0)), 0};
      ::setcchar(&row_cells[static_cast<std::size_t>(c)], glyph,
                 curses_attributes(cell(first_row + row, c, 1)), 0, nullptr);
    }
    ::mvwadd_wchnstr(stdscr, row, 0, row_cells.data(), shown_columns);
  }
  if (!message.empty() && lines > 0) {
    ::wattron(stdscr, A_REVERSE);
    ::mvwaddnstr(stdscr, lines - 1, 0, message.c_str(), screen_.columns());
    ::wattroff(stdscr, A_REVERSE);
    ::wclrtoeol(stdscr);
  }

  const int cursor_row = cursor.row - first_row;
  const bool visible = !cursor.hidden() && cursor_row >= 0 && cursor_row < shown_rows &&
                       cursor.column < shown_columns;
  set_cursor_visibility(visible ? 1 : 0);
  if (visible) ::wmove(stdscr, cursor_row, cursor.column);
}

// The rows that changed go into the window as rows of ready characters,
// and to the terminal as one write of the changed cells, after a clear when
// the window was erased or the terminal's size changed.  The next text
// frame draws the terminal whole (clearok), since curses sent none of it.
void CursesPresenter::draw_picture(std::span<const std::uint8_t> buffer, bool cleared) {
  PictureCells cells = picture_cells(buffer, screen_.columns(), screen_.lines());
  std::string out;
  if (cleared || shown_picture_.columns != cells.columns || shown_picture_.rows != cells.rows) {
    if (!cleared) ::werase(stdscr);
    out = screen_.clear_sequence();
    shown_picture_ =
        PictureCells{cells.columns, cells.rows, std::vector<std::uint8_t>(cells.dots.size())};
  }
  const auto width = static_cast<std::size_t>(cells.columns);
  row_cells_.resize(width + 1);
  for (int r = 0; r < cells.rows; ++r) {
    const std::size_t start = static_cast<std::size_t>(r) * width;
    if (std::equal(cells.dots.begin() + static_cast<std::ptrdiff_t>(start),
                   cells.dots.begin() + static_cast<std::ptrdiff_t>(start + width),
                   shown_picture_.dots.begin() + static_cast<std::ptrdiff_t>(start))) {
      continue;
    }
    for (std::size_t c = 0; c < width; ++c) row_cells_[c] = picture_cells_[cells.dots[start + c]];
    ::mvwadd_wchnstr(stdscr, r, 0, row_cells_.data(), cells.columns);
  }
  out += picture_update(shown_picture_, cells, picture_glyphs_,
                        [this](std::string& text, int row, int column) {
                          screen_.append_cursor_address(text, row, column);
                        });
  shown_picture_ = std::move(cells);
  ::clearok(curscr, TRUE);
  set_cursor_visibility(0);
  // The terminal may take no output; an ending signal must still end the
  // program then.
  const SignalWait waiting;
  write_fully(screen_.output_fd(), out);
}

void CursesPresenter::finish(int output_fd) {
  if (screen_.ended()) return;
  // After an ending signal the last frame is not drawn: the terminal may
  // take no output at all.
  if (throttle_.pending() && !ending_signal_arrived()) present();
  const std::string last_screen =
      adapter_.graphics() ? std::string()
                          : plain_screen_text(adapter_.text_page(), adapter_.columns(),
                                              [this](std::string& out, std::uint8_t byte) {
                                                glyphs_.append(out, byte);
                                              });
  screen_.end();
  write_fully(output_fd, last_screen);
}

}  // namespace zembench
