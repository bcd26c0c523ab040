#pragma once
// Edition 1's line input at the menu prompt: keys straight from the keyboard
// service, echoed on the text screen through the statement printer, with
// Backspace, the left-arrow key and Esc to take characters back.
#include <string>
#include <string_view>

#include "platform/bios.h"
#include "runtime/basic_runtime.h"

namespace zembench::basic {

class LineEditor {
 public:
  explicit LineEditor(Basic& basic) : basic_(basic) {}

  // Handles one key: appends and echoes it, erases, or ignores it.  Answers
  // true when the line is complete, by Enter or because the keyboard has
  // ended.
  bool handle(const Key& key);

  const std::string& line() const { return line_; }
  bool end_of_input() const { return end_of_input_; }

 private:
  void erase_last();

  Basic& basic_;
  std::string line_;
  bool end_of_input_ = false;
};

struct LineRead {
  std::string line;
  bool end_of_input = false;
};

// Writes the prompt at the print position, shows the hardware cursor behind
// it and keeps it there while the line is typed, reads keys until Enter (or
// the end of the keyboard's input), then ends the line and hides the cursor.
// Keys typed before the prompt appeared are taken first, in their order.
LineRead read_line(Basic& basic, std::string_view prompt);

}  // namespace zembench::basic
