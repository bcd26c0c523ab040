#pragma once
// One curses session on a terminal: started on the terminal behind an
// output stream, with or without taking its keyboard, and ended once.
#include <termios.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/host/host_curses.h"

namespace zembench {

class CursesScreen {
 public:
  // Starts curses on the terminal behind `out` (terminal type from TERM
  // when `type` is null).  With take_keyboard the terminal is put in raw
  // mode for single keys read from `in`: no echo, no signals from Ctrl+C,
  // the keypad decoded, a short wait for the rest of an escape sequence.
  // Nothing when the terminal type is unknown or cannot place the cursor.
  static std::unique_ptr<CursesScreen> open(std::FILE* out, std::FILE* in, const char* type,
                                            bool take_keyboard);
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // Leaves curses and gives the terminal its modes back; once.  A terminal
  // that keeps the program's drawing (no alternate screen) is cleared, with
  // the cursor at the top.  After an ending signal it waits for nothing:
  // see give_back_now().
  void end();
  bool ended() const { return ended_; }

  // Gives the terminal back without waiting for it, for an ending signal:
  // what it has not taken yet is dropped, the sequences that leave the
  // full-screen mode are written without blocking, and the modes from
  // before the start are set again at once.  Only system calls on data
  // kept ready, so that a signal handler may call it; curses is not used
  // afterwards.
  void give_back_now();

  // The process was stopped and continued from outside: the terminal may be
  // in the shell's modes, so curses' own are set again and the next refresh
  // draws everything.
  void resume();

  int lines() const { return LINES; }
  int columns() const { return COLS; }
  int input_fd() const { return input_fd_; }
  // The window the keys are read through: a pad of their own with
  // take_keyboard.
  WINDOW* input_window() const { return input_window_ != nullptr ? input_window_ : stdscr; }
  // Where curses writes, for output that goes around it (the picture).
  int output_fd() const { return fileno(output_); }
  // The terminal's sequences that clear it (the cursor to the top-left
  // corner) and that put the cursor at a row and column (from 0), without
  // the description's padding.
  std::string clear_sequence() const;
  void append_cursor_address(std::string& out, int row, int column) const;
  // Asks the terminal for its size and tells curses when it changed.
  // Answers whether it did.
  bool update_size();

 private:
  CursesScreen(SCREEN* screen, std::FILE* output, int input_fd)
      : screen_(screen), output_(output), input_fd_(input_fd) {}

  SCREEN* screen_;
  std::FILE* output_;
  int input_fd_;
  WINDOW* input_window_ = nullptr;
  bool ended_ = false;
  // Whether the description's cursor address is the ANSI one.
  bool ansi_cursor_address_ = false;
  volatile bool given_back_ = false;
  bool have_modes_ = false;
  struct termios modes_ {};
  static constexpr std::size_t kLeaveBytes = 128;
  std::array<char, kLeaveBytes> leave_{};
  std::size_t leave_size_ = 0;
  // Written after leaving curses where the drawing stays on the terminal.
  std::string clear_at_end_;
};

}  // namespace zembench
