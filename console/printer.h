#pragma once
// Edition 1's statement-style printer: items straight into the text cells of
// the active page, with its own print position, a 24-row print window, wrap
// before an item that does not fit, print zones of 14 columns, scrolling
// that spares row 24.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "platform/display.h"
#include "platform/pc.h"
#include "platform/printed_lines.h"
#include "platform/regs.h"

namespace zembench::basic {

// The text of a number: sign position, up to 16 significant digits of the
// exact value, one trailing blank ("Finish 20000 ", " 5.46875E-002 ").
std::string render_number(long double value);
// The same text by the general rule alone, without the shortcut that
// render_number takes for whole numbers; the tests hold the two together.
std::string render_number_general(long double value);
// The shortcut: the text of a whole number of magnitude 1 to 2^52 - 1 into
// text, as render_number gives it; answers its length, or 0 for any other
// value.  It holds no control bytes.
using WholeNumberText = std::array<char, 1 + 16 + 1>;  // sign, 16 digits, blank
std::size_t render_whole_number(long double value, WholeNumberText& text);

inline constexpr int kPrintWindowRows = 24;  // rows 0 to 23; row 24 is spared
inline constexpr int kPrintZoneColumns = 14;

class StatementPrinter {
 public:
  // Prints into the machine's display memory, on page 0 of an 80-column
  // colour text screen until attach() says otherwise, and tells the
  // machine's printed lines of every line advance.
  StatementPrinter(Pc& pc, PrintedLines& lines);

  // The text screen to print on: its width (40 or 80), the segment of its
  // buffer (B800h, or B000h for mode 7) and the byte offset of the page.
  // A page that does not lie within the buffer leaves the printer without
  // cells: it keeps its print position but stores nothing.
  void attach(int columns, std::uint16_t segment, std::size_t page_offset);
  // Retrace-timed cell access for a plain colour graphics adapter.
  void set_snow_wait(bool wait) { snow_wait_ = wait; }

  void print_string_item(std::string_view bytes);
  void print_number_item(long double value);
  void next_print_zone();
  void end_print_line();
  void write_console_bytes(std::string_view bytes);
  void clear_screen();

  int row() const { return row_; }
  int column() const { return column_; }
  int width() const { return width_; }
  // The print position, kept within the 25 rows and the width.
  void set_position(int row, int column);

 private:
  void write_byte(std::uint8_t byte);
  void print_item(std::string_view bytes);
  void store_item(std::string_view bytes);
  void store_cell(std::size_t cell, std::uint8_t ch);
  void line_advance();
  void scroll_window();
  void blank_row(std::size_t first_cell);
  void wait_for_retrace();
  void wrap_check(std::size_t length);
  // Tells the display once that the operation just done stored cells.
  void end_operation();

  DisplayMemory& display_;
  PrintedLines& lines_;
  std::uint8_t* cells_ = nullptr;
  int width_ = 80;
  int row_ = 0, column_ = 0;
  bool snow_wait_ = false;
  bool stored_ = false;
};

}  // namespace zembench::basic
