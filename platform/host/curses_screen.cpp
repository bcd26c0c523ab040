#include "platform/host/curses_screen.h"

#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/braille.h"
#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/host/terminal_types.h"
#include "platform/keys/curses_keys.h"

namespace zembench {

namespace {

// The cursor address of the ANSI terminals, CSI row;column H from 1, in
// terminfo's parameter language.
constexpr const char* kAnsiCursorAddress = "\x1b[%i%p1%d;%p2%dH";

}  // namespace

std::unique_ptr<CursesScreen> CursesScreen::open(std::FILE* out, std::FILE* in, const char* type,
                                                 bool take_keyboard) {
  if (!load_curses()) return nullptr;
  struct termios modes {};
  const bool have_modes = ::tcgetattr(fileno(out), &modes) == 0;
  SCREEN* screen = ::newterm(type, out, in);
  if (screen == nullptr) return nullptr;
  ::set_term(screen);
  char* const cursor_address = ::tigetstr("cup");
  if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) {
    ::endwin();
    ::delscreen(screen);
    return nullptr;
  }
  // Until a screen has once been left and taken up again, curses flushes
  // its output after every cursor move, so that a refresh reaches the
  // terminal as a write per line or less.  Leaving it at once and taking
  // it up again (the refresh) makes every later refresh one write.  Before
  // the modes and the keypad are set: leaving resets them.
  ::endwin();
  ::wrefresh(stdscr);
  std::unique_ptr<CursesScreen> session(new CursesScreen(screen, out, fileno(in)));
  session->ansi_cursor_address_ = std::strcmp(cursor_address, kAnsiCursorAddress) == 0;
  session->have_modes_ = have_modes;
  session->modes_ = modes;
  auto capability = [](const char* name) {
    const char* const sequence = ::tigetstr(name);
    return sequence == nullptr || sequence == reinterpret_cast<char*>(-1)
               ? std::string()
               : without_delays(sequence);
  };
  // Out of the full-screen mode: the keypad's normal mode, the normal
  // attributes, the cursor shown, the normal screen.
  for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"}) {
    const std::string sequence = capability(name);
    if (session->leave_size_ + sequence.size() > session->leave_.size()) continue;
    std::memcpy(session->leave_.data() + session->leave_size_, sequence.data(), sequence.size());
    session->leave_size_ += sequence.size();
  }
  // Leaving curses puts the cursor on the bottom row and then goes back to
  // the normal screen.  Where the program's drawing stays instead, the
  // screen is cleared at the end, so that the last screen's text written
  // after it starts at the top, where the program left its cursor.
  if (drawing_stays_after_exit(!capability("rmcup").empty(), std::getenv("STY")))
    session->clear_at_end_ = capability("clear");
  ::noecho();
  ::nonl();
  if (take_keyboard) {
    // Keys are read through a pad of their own: curses refreshes a window
    // it reads from when that has changed, never a pad, and a refresh of
    // stdscr at a look for a key would send the text out of the
    // presenter's turn, during a picture too.  Every frame refreshes stdscr
    // itself.
    WINDOW* const keys = ::newpad(1, 1);
    if (keys == nullptr) return nullptr;
    session->input_window_ = keys;
    ::raw();
    ::keypad(keys, TRUE);
    ::meta(keys, TRUE);
    ::nodelay(keys, TRUE);
    ::set_escdelay(kEscDelay_ms);
    for (const KeyDefinition& d : cursor_key_definitions())
      ::define_key(d.sequence.c_str(), d.code);
  }
  ::leaveok(stdscr, FALSE);
  ::curs_set(0);
  return session;
}

std::string CursesScreen::clear_sequence() const {
  const char* const clear = ::tigetstr("clear");
  if (clear == nullptr || clear == reinterpret_cast<char*>(-1)) return "\x1b[H\x1b[2J";
  return without_delays(clear);
}

void CursesScreen::append_cursor_address(std::string& out, int row, int column) const {
  // Most descriptions give the ANSI sequence, which is written here as
  // curses would expand it; that costs a few digits instead of a run of the
  // description's parameter language.
  if (ansi_cursor_address_) {
    place_cursor_ansi(out, row, column);
    return;
  }
  // The padding a description asks for ($<5> in vt100's) is for curses to
  // send as delays; written as it stands it would show on the screen.
  const char* const address = ::tiparm(::tigetstr("cup"), row, column);
  if (address != nullptr) out += without_delays(address);
}

CursesScreen::~CursesScreen() {
  end();
  if (input_window_ != nullptr) ::delwin(input_window_);
  ::delscreen(screen_);
}

void CursesScreen::end() {
  if (ended_) return;
  ended_ = true;
  if (ending_signal_arrived() || given_back_) {
    give_back_now();
    return;
  }
  ::set_term(screen_);
  ::curs_set(1);
  ::endwin();
  if (!clear_at_end_.empty()) std::fputs(clear_at_end_.c_str(), output_);
  // Curses may leave its last output (the switch back from the alternate
  // screen) in the stream's buffer; what is written after it must follow.
  std::fflush(output_);
}

void CursesScreen::give_back_now() {
  if (given_back_) return;
  given_back_ = true;
  const int fd = fileno(output_);
  ::tcflush(fd, TCOFLUSH);
  __fpurge(output_);
  write_within(fd, std::string_view(leave_.data(), leave_size_), kEndingWriteLimit_ms);
  if (have_modes_) ::tcsetattr(fd, TCSANOW, &modes_);
}

void CursesScreen::resume() {
  if (ended_) return;
  ::set_term(screen_);
  ::reset_prog_mode();
  ::clearok(curscr, TRUE);
}

bool CursesScreen::update_size() {
  struct winsize size {};
  if (::ioctl(fileno(output_), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  if (!::is_term_resized(size.ws_row, size.ws_col)) return false;
  ::resize_term(size.ws_row, size.ws_col);
  return true;
}

}  // namespace zembench
