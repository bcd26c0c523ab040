#include "platform/host/curses_screen.h"

#include <sys/ioctl.h>

#include "platform/host/curses_keys.h"

namespace zembench {

std::unique_ptr<CursesScreen> CursesScreen::open(std::FILE* out, std::FILE* in, const char* type,
                                                 bool take_keyboard) {
  SCREEN* screen = ::newterm(type, out, in);
  if (screen == nullptr) return nullptr;
  ::set_term(screen);
  char* const cursor_address = ::tigetstr("cup");
  if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) {
    ::endwin();
    ::delscreen(screen);
    return nullptr;
  }
  std::unique_ptr<CursesScreen> session(new CursesScreen(screen, out, fileno(in)));
  ::noecho();
  ::nonl();
  if (take_keyboard) {
    ::raw();
    ::keypad(stdscr, TRUE);
    ::meta(stdscr, TRUE);
    ::nodelay(stdscr, TRUE);
    ::set_escdelay(kEscDelay_ms);
    for (const KeyDefinition& d : cursor_key_definitions()) ::define_key(d.sequence.c_str(), d.code);
  }
  ::leaveok(stdscr, FALSE);
  ::curs_set(0);
  return session;
}

CursesScreen::~CursesScreen() {
  end();
  ::delscreen(screen_);
}

void CursesScreen::end() {
  if (ended_) return;
  ended_ = true;
  ::set_term(screen_);
  ::curs_set(1);
  ::endwin();
  // Curses may leave its last output (the switch back from the alternate
  // screen) in the stream's buffer; what is written after it must follow.
  std::fflush(output_);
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
