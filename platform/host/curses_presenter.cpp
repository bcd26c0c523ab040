#include "platform/host/curses_presenter.h"

#include <algorithm>
#include <cstring>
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
// terminal's normal text.  The terminal shows four looks of them: normal,
// bold (look 1), reverse (look 2) and both.
constexpr unsigned kBoldLook = 1;
constexpr unsigned kReverseLook = 2;
unsigned text_look(std::uint8_t attribute) {
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  unsigned look = 0;
  if ((attribute & 0x08) != 0) look |= kBoldLook;
  if (background != 0 && foreground == 0) look |= kReverseLook;
  return look;
}
attr_t look_attributes(unsigned look) {
  attr_t a = A_NORMAL;
  if ((look & kBoldLook) != 0) a |= A_BOLD;
  if ((look & kReverseLook) != 0) a |= A_REVERSE;
  return a;
}

// The index of the first and one past the last cell in which two rows of
// character and attribute bytes differ; first == last when they are equal.
std::pair<std::size_t, std::size_t> changed_cells(const std::uint8_t* now,
                                                  const std::uint8_t* before, std::size_t cells) {
  std::size_t first = 0;
  while (first < cells && std::memcmp(now + first * kBytesPerCell, before + first * kBytesPerCell,
                                      kBytesPerCell) == 0) {
    ++first;
  }
  std::size_t last = cells;
  while (last > first && std::memcmp(now + (last - 1) * kBytesPerCell,
                                     before + (last - 1) * kBytesPerCell, kBytesPerCell) == 0) {
    --last;
  }
  return {first, last};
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
      throttle_(kFrameInterval_ns, options.changes_per_clock_read > 0 ? options.changes_per_clock_read
                                   : options.now != nullptr      ? 1
                                                                 : kChangesPerClockRead) {
  const wchar_t blank[2] = {L' ', 0};
  ::setcchar(&blank_cell_, blank, A_NORMAL, 0, nullptr);
  ::setcchar(&corner_mark_, blank, A_INVIS, 0, nullptr);
}

const cchar_t& CursesPresenter::text_cell(std::uint8_t byte, std::uint8_t attribute) {
  const unsigned look = text_look(attribute);
  const std::size_t index = static_cast<std::size_t>(look) * 256 + byte;
  if (!text_cells_made_[index]) {
    const wchar_t glyph[2] = {glyphs_.glyph(byte), 0};
    ::setcchar(&text_cells_[index], glyph, look_attributes(look), 0, nullptr);
    text_cells_made_[index] = true;
  }
  return text_cells_[index];
}

CursesPresenter::CursesPresenter(CursesScreen& screen, VideoAdapter& adapter, NowFunction now)
    : CursesPresenter(screen, adapter, TerminalGlyphs::for_current_locale(),
                      Options{now, nullptr, kPictureHold_ns}) {}

// During a burst most changes are only counted, by the adapter, which
// passes them by: the safe point for an ending signal, the clock and the
// hold wait for the change that reads the clock, a few microseconds later.
void CursesPresenter::changed() {
  if (throttle_.change_without_clock()) return;
  signal_safe_point();
  const std::int64_t now_ns = now_();
  const bool due = throttle_.change(now_ns);
  if (holding_ && now_ns >= hold_end_ns_) end_hold();
  if (due && !holding_) present();
  adapter_.pass_notices_by(throttle_.pass_by_counted_changes());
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
  // The mode set clears the screen: the next frame overwrites what differs
  // from the last.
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
  adapter_.pass_notices_by(0);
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
  if (clear_first_) {
    // After a resize or a continue the terminal's contents are unknown:
    // curses clears it at its next refresh and draws it whole.
    ::clearok(curscr, TRUE);
    erase_window(drawn_columns_, drawn_rows_);
    shown_picture_ = PictureCells{};
    clear_first_ = false;
    refresh_due_ = true;
  }
  if (picture) {
    if (shown_picture_.dots.empty()) blank_text_for_picture();
    draw_picture(adapter_.graphics() ? adapter_.segment(kVideoSegment) : held_picture_);
    return;
  }
  if (!shown_picture_.dots.empty()) leave_picture();
  // Nothing is refreshed that is unchanged: curses would compare the whole
  // screen to find that out.
  if (!draw_text() && !refresh_due_) return;
  refresh_due_ = false;
  // A terminal that takes no output holds the refresh in its write; an
  // ending signal must still end the program then.
  const SignalWait waiting;
  ::wrefresh(stdscr);
}

void CursesPresenter::erase_window(int columns, int rows) {
  ::werase(stdscr);
  drawn_columns_ = std::max(columns, 0);
  drawn_rows_ = std::max(rows, 0);
  drawn_text_.assign(static_cast<std::size_t>(drawn_columns_) *
                         static_cast<std::size_t>(drawn_rows_) * kBytesPerCell,
                     0);
  for (std::size_t i = 0; i < drawn_text_.size(); i += kBytesPerCell) {
    drawn_text_[i] = ' ';
    drawn_text_[i + 1] = kNormalAttribute;
  }
  mark_bottom_corner(false);
}

// At every refresh curses looks for blank rows at the bottom of the screen,
// to clear them with one sequence, comparing each of their cells: below the
// text of a G run that is some 3 500 cells at 80 x 25 and 14 000 below an
// 80 x 25 text area on a terminal of 200 x 60, most of a frame's cost.  It
// looks only when the bottom-right cell is a blank it could clear that way:
// a blank shown invisible there, which looks the same, spares it the
// search.  Curses sends the mark after it has cleared the terminal, and
// then takes the terminal to hold it.  Not on a terminal of 24 lines, whose
// bottom row is the print window's last: the mark would move up with every
// scroll there, and curses would send the blank it left.
void CursesPresenter::mark_bottom_corner(bool terminal_blank) {
  const int lines = screen_.lines();
  const int columns = screen_.columns();
  if (lines < kTextRows || columns <= 0) return;
  if (!too_small_message(columns, lines, adapter_.columns()).empty()) return;
  const int row = lines - 1;
  const int column = columns - 1;
  if (row < drawn_rows_ && column < drawn_columns_) {
    const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(drawn_columns_) +
                            static_cast<std::size_t>(column)) *
                           kBytesPerCell;
    if (drawn_text_[at] != ' ' || text_look(drawn_text_[at + 1]) != 0) return;
  }
  // Where the window's and curses' cursors stand stays as it was: curses
  // would move the terminal's cursor to the corner otherwise.
  auto mark = [&](WINDOW* window) {
    const int cursor_row = ::getcury(window);
    const int cursor_column = ::getcurx(window);
    ::mvwadd_wchnstr(window, row, column, &corner_mark_, 1);
    ::wmove(window, cursor_row, cursor_column);
  };
  mark(stdscr);
  if (terminal_blank) mark(curscr);
}

// The rows that hold text are overwritten by blanks in the window and in
// curses' own record of the terminal (curscr), which marks them for the
// next refresh; the picture's first frame clears the terminal.  So curses
// need not compare the whole screen to send what a clear sends.
void CursesPresenter::blank_text_for_picture() {
  const int cursor_row = ::getcury(curscr);
  const int cursor_column = ::getcurx(curscr);
  const auto width = static_cast<std::size_t>(drawn_columns_);
  row_cells_.assign(width + 1, blank_cell_);
  for (int row = 0; row < drawn_rows_; ++row) {
    std::uint8_t* const drawn =
        drawn_text_.data() + static_cast<std::size_t>(row) * width * kBytesPerCell;
    bool blank = true;
    for (std::size_t c = 0; c < width && blank; ++c) {
      blank = drawn[c * kBytesPerCell] == ' ' && text_look(drawn[c * kBytesPerCell + 1]) == 0;
    }
    if (blank) continue;
    ::mvwadd_wchnstr(stdscr, row, 0, row_cells_.data(), drawn_columns_);
    ::mvwadd_wchnstr(curscr, row, 0, row_cells_.data(), drawn_columns_);
    for (std::size_t c = 0; c < width; ++c) {
      drawn[c * kBytesPerCell] = ' ';
      drawn[c * kBytesPerCell + 1] = kNormalAttribute;
    }
  }
  const int lines = screen_.lines();
  if (lines > 0 && !too_small_message(screen_.columns(), lines, adapter_.columns()).empty()) {
    for (WINDOW* window : {stdscr, curscr}) {
      ::wmove(window, lines - 1, 0);
      ::wclrtoeol(window);
    }
  }
  // Where curses has the terminal's cursor.
  ::wmove(curscr, cursor_row, cursor_column);
  mark_bottom_corner(true);
  clear_for_picture_ = true;
}

void CursesPresenter::leave_picture() {
  std::string out = screen_.clear_sequence();
  append_curses_cursor(out);
  mark_bottom_corner(true);
  shown_picture_ = PictureCells{};
  const SignalWait waiting;
  write_fully(screen_.output_fd(), out);
}

void CursesPresenter::append_curses_cursor(std::string& out) const {
  screen_.append_cursor_address(out, std::max(::getcury(curscr), 0),
                                std::max(::getcurx(curscr), 0));
}

// Each row of the text is compared with what the window holds, and only the
// cells from the first to the last that changed go to curses, so that
// curses compares only those rows with the terminal.
bool CursesPresenter::draw_text() {
  const std::span<const std::uint8_t> page = adapter_.text_page();
  const int columns = adapter_.columns();
  const int lines = screen_.lines();
  const int shown_columns = std::max(std::min(columns, screen_.columns()), 0);
  const std::string message = too_small_message(screen_.columns(), lines, columns);
  const int shown_rows = std::max(std::min(kTextRows, message.empty() ? lines : lines - 1), 0);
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

  if (shown_columns != drawn_columns_ || shown_rows != drawn_rows_) {
    erase_window(shown_columns, shown_rows);
  }
  const auto width = static_cast<std::size_t>(shown_columns);
  std::vector<std::uint8_t> row_bytes(width * kBytesPerCell);
  row_cells_.resize(width + 1);
  bool changed = false;
  for (int row = 0; row < shown_rows; ++row) {
    const std::size_t start = static_cast<std::size_t>(first_row + row) *
                              static_cast<std::size_t>(columns) * kBytesPerCell;
    const std::uint8_t* now = nullptr;
    if (start + width * kBytesPerCell <= page.size()) {
      now = page.data() + start;
    } else {
      for (std::size_t c = 0; c < width; ++c) {
        for (std::size_t b = 0; b < kBytesPerCell; ++b) {
          row_bytes[c * kBytesPerCell + b] = cell(first_row + row, static_cast<int>(c), b);
        }
      }
      now = row_bytes.data();
    }
    std::uint8_t* const drawn =
        drawn_text_.data() + static_cast<std::size_t>(row) * width * kBytesPerCell;
    const auto [first, last] = changed_cells(now, drawn, width);
    if (first == last) continue;
    changed = true;
    for (std::size_t c = first; c < last; ++c) {
      row_cells_[c - first] = text_cell(now[c * kBytesPerCell], now[c * kBytesPerCell + 1]);
    }
    ::mvwadd_wchnstr(stdscr, row, static_cast<int>(first), row_cells_.data(),
                     static_cast<int>(last - first));
    std::memcpy(drawn + first * kBytesPerCell, now + first * kBytesPerCell,
                (last - first) * kBytesPerCell);
  }
  if (!message.empty() && lines > 0) {
    ::wattron(stdscr, A_REVERSE);
    ::mvwaddnstr(stdscr, lines - 1, 0, message.c_str(), screen_.columns());
    ::wattroff(stdscr, A_REVERSE);
    ::wclrtoeol(stdscr);
    changed = true;
  }

  if (changed) mark_bottom_corner(false);

  const int cursor_row = cursor.row - first_row;
  const bool visible = !cursor.hidden() && cursor_row >= 0 && cursor_row < shown_rows &&
                       cursor.column < shown_columns;
  set_cursor_visibility(visible ? 1 : 0);
  if (visible) ::wmove(stdscr, cursor_row, cursor.column);
  const int shown_row = visible ? cursor_row : -1;
  const int shown_column = visible ? cursor.column : -1;
  if (shown_row != refreshed_cursor_row_ || shown_column != refreshed_cursor_column_) {
    refreshed_cursor_row_ = shown_row;
    refreshed_cursor_column_ = shown_column;
    changed = true;
  }
  return changed;
}

// The cells that changed go to the terminal as one write, with the cursor
// put back where curses has it; the window stays blank.  Curses takes the
// terminal as blank meanwhile: the first frame clears it, and so does the
// first text frame after the picture.
void CursesPresenter::draw_picture(std::span<const std::uint8_t> buffer) {
  const PictureCells& cells = picture_converter_.cells(buffer, screen_.columns(), screen_.lines());
  std::string out;
  if (clear_for_picture_) {
    out = screen_.clear_sequence();
    clear_for_picture_ = false;
  }
  if (shown_picture_.columns != cells.columns || shown_picture_.rows != cells.rows) {
    shown_picture_ =
        PictureCells{cells.columns, cells.rows, std::vector<std::uint8_t>(cells.dots.size())};
  }
  out += picture_update(shown_picture_, cells, picture_glyphs_,
                        [this](std::string& text, int row, int column) {
                          screen_.append_cursor_address(text, row, column);
                        });
  shown_picture_ = cells;
  set_cursor_visibility(0);
  if (out.empty()) return;
  append_curses_cursor(out);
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
