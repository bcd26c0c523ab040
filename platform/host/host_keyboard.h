#pragma once
// The PC keyboard (int 16h) on Linux: from the bytes of standard input when
// it is not a terminal, or from the terminal through curses.  Both wait for
// a key without spending processor time and let the display show itself
// before they wait.
#include <deque>
#include <functional>
#include <optional>

#include "platform/bios.h"
#include "platform/host/curses_screen.h"
#include "platform/keys/key_decoder.h"
#include "platform/keys/terminal_keys.h"

namespace zembench {

// Keys decoded from the bytes of a file descriptor; its end is the end of
// input, answered again to every later read.  From a terminal the escape
// sequences of its keys are decoded too; from a pipe or a file every byte
// stands for itself.
class ByteStreamKeyboard final : public Keyboard {
 public:
  ByteStreamKeyboard(int fd, std::function<void()> before_wait, bool from_terminal = false)
      : fd_(fd), before_wait_(std::move(before_wait)) {
    if (from_terminal) terminal_.emplace();
  }
  // Called when the process was continued after a stop while it waited for
  // a key from the terminal; then the display is shown again before the
  // wait goes on.
  void on_continue(std::function<void()> continued) { continued_ = std::move(continued); }

  bool key_waiting() override;
  Key read_key() override;

 private:
  // One read of the descriptor; with `wait`, a descriptor in non-blocking
  // mode is waited on until it has bytes or ends.
  void read_once(bool wait);
  // Waits at most until a held Esc stands alone, which then becomes its
  // key; answers whether bytes came to be read.
  bool wait_for_rest_of_sequence();
  // Sleeps until the descriptor can be read; answers false when a continue
  // after a stop woke it first.
  bool wait_for_bytes();

  int fd_;
  std::function<void()> before_wait_;
  std::function<void()> continued_;
  KeyDecoder decoder_;
  std::optional<TerminalKeyDecoder> terminal_;
  std::deque<Key> keys_;
  bool ended_ = false;
};

// Keys from the terminal that curses reads in raw mode.  A terminal resize
// while it waits calls on_resize; a terminal that went away ends the input.
// The sequence of a key that the terminal description lacks (the terminal
// is of another type than TERM says) is decoded as the byte keyboard does,
// not typed as an Esc and letters.
class CursesKeyboard final : public Keyboard {
 public:
  CursesKeyboard(CursesScreen& screen, std::function<void()> before_wait,
                 std::function<void()> on_resize)
      : screen_(screen), before_wait_(std::move(before_wait)), on_resize_(std::move(on_resize)) {}

  bool key_waiting() override;
  Key read_key() override;

 private:
  // What get_wch answered: a character, or a key code (function_key).
  struct Input {
    bool function_key;
    wint_t code;
  };
  // The next key curses has, without waiting.
  bool poll_curses();
  // The next character or key code, those read ahead first; none when
  // curses has nothing now.
  std::optional<Input> next_input();
  // After an Esc: the rest of a sequence that the terminal description
  // lacks, which curses passes on as characters.
  void take_escape();
  void wait_for_input();

  CursesScreen& screen_;
  std::function<void()> before_wait_;
  std::function<void()> on_resize_;
  std::deque<Input> read_ahead_;
  std::deque<Key> keys_;
  bool ended_ = false;
};

}  // namespace zembench
