/*
 * Collects one typed line key by key and keeps the text, the screen and the hardware cursor in
 * step. LineEditor changes the line and echoes through the printer; read_line then moves the
 * cursor to the printer's new position after each key that does not finish the line.
 */
#include "shell/line_editor.h"

#include "console/printer.h"
#include "platform/video_services.h"
#include "shell/selection.h"

namespace zembench::basic {

namespace {
// Cursor left, a blank over the character, cursor left again.
constexpr std::string_view kEraseCharacter = "\x1d \x1d";
}  // namespace

bool LineEditor::handle(const Key& key) {
  switch (classify_key(key)) {
    case KeyAction::kAppend:
      // A full line drops further characters without echo, so screen and line stay equal.
      if (line_.size() < kMaxLineLength) {
        const char ch = static_cast<char>(key.ascii);
        line_.push_back(ch);
        basic_.printer.write_console_bytes(std::string_view(&ch, 1));
      }
      return false;
    case KeyAction::kEraseLast:
      if (!line_.empty()) erase_last();
      return false;
    case KeyAction::kEraseLine:
      while (!line_.empty()) erase_last();
      return false;
    case KeyAction::kEnter: return true;
    case KeyAction::kEndOfInput: end_of_input_ = true; return true;
    case KeyAction::kIgnore: return false;
  }
  return false;
}

// The line must not be empty; both callers test that first.
void LineEditor::erase_last() {
  line_.pop_back();
  basic_.printer.write_console_bytes(kEraseCharacter);
}

LineRead read_line(Basic& basic, std::string_view prompt) {
  StatementPrinter& printer = basic.printer;
  Video& video = basic.pc.video;
  printer.write_console_bytes(prompt);

  const std::uint8_t page = int10::get_mode(video).page;
  const auto shown = static_cast<std::uint8_t>(basic.startup.cursor_start & ~int10::kCursorOffBit);
  int10::set_cursor_shape(video, shown, basic.startup.cursor_end);
  int10::set_cursor_position(video, page, printer.row(), printer.column());

  LineEditor editor(basic);
  while (!editor.handle(basic.pc.keyboard.read_key())) {
    // Echoing moves only the printer's position, so the hardware cursor has to be placed again.
    int10::set_cursor_position(video, page, printer.row(), printer.column());
  }

  printer.end_print_line();
  const auto hidden = static_cast<std::uint8_t>(basic.startup.cursor_start | int10::kCursorOffBit);
  int10::set_cursor_shape(video, hidden, basic.startup.cursor_end);
  return {editor.line(), editor.end_of_input()};
}

}  // namespace zembench::basic
