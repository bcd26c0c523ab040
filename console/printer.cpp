// Edition 1's printer stores every character itself into the text cells of
// the active page: two bytes a cell, the character and then attribute 7,
// row after row.  It keeps its own print position and never moves the
// hardware cursor.  Rows 0 to 23 form the print window; a line advance on
// its last row moves rows 1 to 23 up by one and blanks row 23, so row 24
// keeps whatever it shows.
#include <algorithm>
#include <array>
#include <cstring>

#include "console/printer.h"

namespace zembench::basic {

namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kLineAdvance = 0x0D;
constexpr std::uint8_t kCursorLeft = 0x1D;
constexpr int kLastWindowRow = kPrintWindowRows - 1;
constexpr int kDefaultColumns = 80;
constexpr std::size_t kBytesPerCell = 2;
constexpr std::size_t kWidestRow = 80;

// One row of blank cells in the normal attribute, the widest the printer
// has, for blanking a row in one move.
constexpr std::array<std::uint8_t, kWidestRow* kBytesPerCell> kBlankRow = [] {
  std::array<std::uint8_t, kWidestRow * kBytesPerCell> row{};
  for (std::size_t i = 0; i < row.size(); i += kBytesPerCell) {
    row[i] = kBlank;
    row[i + 1] = kNormalAttribute;
  }
  return row;
}();

// Does the text hold a byte that the printer acts on instead of storing
// it?  Both are 0Dh with or without bit 4, so one mask finds either.  The
// text is tested eight bytes at a time: a word whose masked bytes, each
// compared with 0Dh, contain a zero byte holds one (the zero-byte test
// answers exactly whether there is one, if not where); the last word is
// the text's last eight bytes.
static_assert((kLineAdvance & 0xEF) == 0x0D && (kCursorLeft & 0xEF) == 0x0D);
bool has_control(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kMask = kOnes * 0xEF;
  constexpr std::uint64_t kControl = kOnes * 0x0D;
  constexpr std::uint64_t kHighBits = kOnes * 0x80;
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  auto word_has = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, kWord);
    const std::uint64_t x = (word & kMask) ^ kControl;
    return ((x - kOnes) & ~x & kHighBits) != 0;
  };
  if (bytes.size() < kWord) {
    for (char c : bytes) {
      if ((static_cast<std::uint8_t>(c) & 0xEF) == 0x0D) return true;
    }
    return false;
  }
  for (std::size_t at = 0; at + kWord < bytes.size(); at += kWord) {
    if (word_has(at)) return true;
  }
  return word_has(bytes.size() - kWord);
}

}  // namespace

StatementPrinter::StatementPrinter(Pc& pc, PrintedLines& lines) : display_(pc.display), lines_(lines) {
  attach(kDefaultColumns, kVideoSegment, 0);
}

void StatementPrinter::attach(int columns, std::uint16_t segment, std::size_t page_offset) {
  width_ = columns;
  const std::span<std::uint8_t> memory = display_.segment(segment);
  const std::size_t page_bytes =
      static_cast<std::size_t>(kTextRows) * static_cast<std::size_t>(columns) * kBytesPerCell;
  const bool fits =
      columns > 0 && page_offset <= memory.size() && memory.size() - page_offset >= page_bytes;
  cells_ = fits ? memory.data() + page_offset : nullptr;
  set_position(row_, column_);
}

void StatementPrinter::set_position(int row, int column) {
  row_ = std::clamp(row, 0, kTextRows - 1);
  column_ = std::clamp(column, 0, std::max(width_ - 1, 0));
}

// On a plain colour adapter a store during the visible part of a scan line
// shows as snow.  The wait lets a retrace that is already under way pass
// and then waits for the next one to begin, so that the store falls at the
// start of a full retrace.
void StatementPrinter::wait_for_retrace() {
  while ((display_.read_crt_status() & kCrtRetrace) != 0) {
  }
  while ((display_.read_crt_status() & kCrtRetrace) == 0) {
  }
}

void StatementPrinter::store_cell(std::size_t cell, std::uint8_t ch) {
  if (cells_ == nullptr) return;
  if (snow_wait_) wait_for_retrace();
  cells_[cell * kBytesPerCell] = ch;
  cells_[cell * kBytesPerCell + 1] = kNormalAttribute;
  stored_ = true;
}

// The row of cells that begins at first_cell, blanked in moves of whole
// blank rows, without the retrace wait.
void StatementPrinter::blank_row(std::size_t first_cell) {
  const std::size_t row_cells = static_cast<std::size_t>(width_);
  std::uint8_t* row = cells_ + first_cell * kBytesPerCell;
  if (row_cells == kWidestRow) {
    std::memcpy(row, kBlankRow.data(), sizeof kBlankRow);
    return;
  }
  for (std::size_t c = 0; c < row_cells; c += kWidestRow) {
    const std::size_t part = std::min<std::size_t>(row_cells - c, kWidestRow);
    std::memcpy(row + c * kBytesPerCell, kBlankRow.data(), part * kBytesPerCell);
  }
}

// Rows 1 to 23 move up to rows 0 to 22 in one block move, and row 23 is
// blanked from a row of blank cells.  With the retrace wait every cell is
// moved and blanked on its own.
void StatementPrinter::scroll_window() {
  if (cells_ == nullptr) return;
  const std::size_t row_cells = static_cast<std::size_t>(width_);
  const std::size_t moved_cells = row_cells * kLastWindowRow;
  if (snow_wait_) {
    for (std::size_t cell = 0; cell < moved_cells; ++cell) {
      wait_for_retrace();
      std::memcpy(cells_ + cell * kBytesPerCell, cells_ + (cell + row_cells) * kBytesPerCell,
                  kBytesPerCell);
    }
    for (std::size_t c = 0; c < row_cells; ++c) store_cell(moved_cells + c, kBlank);
  } else {
    std::memmove(cells_, cells_ + row_cells * kBytesPerCell, moved_cells * kBytesPerCell);
    blank_row(moved_cells);
  }
  stored_ = true;
}

void StatementPrinter::line_advance() {
  lines_.line_advance(row_, column_);
  column_ = 0;
  if (row_ < kLastWindowRow) {
    ++row_;
  } else {
    row_ = kLastWindowRow;
    scroll_window();
  }
}

void StatementPrinter::write_byte(std::uint8_t byte) {
  if (byte == kLineAdvance) {
    line_advance();
    return;
  }
  if (byte == kCursorLeft) {
    if (column_ > 0) {
      --column_;
    } else if (row_ > 0) {
      --row_;
      column_ = width_ - 1;
    }
    return;
  }
  store_cell(static_cast<std::size_t>(row_) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(column_),
             byte);
  if (++column_ >= width_) line_advance();
}

// An item that would run past the last column starts on the next line,
// also when the print position is already at column 0.
void StatementPrinter::wrap_check(std::size_t length) {
  if (static_cast<std::size_t>(column_) + length > static_cast<std::size_t>(width_)) {
    line_advance();
  }
}

void StatementPrinter::end_operation() {
  if (!stored_) return;
  stored_ = false;
  display_.memory_written();
}

// An item after its wrap check.  When the item has no control bytes and
// ends within the row, its cells are stored in one pass and the print
// position moves once, which is what storing it a byte at a time would do;
// anything else (the retrace wait, a printer without cells, an item wider
// than the row) goes a byte at a time.
void StatementPrinter::print_item(std::string_view bytes) {
  if (has_control(bytes)) {
    for (char c : bytes) write_byte(static_cast<std::uint8_t>(c));
    return;
  }
  store_item(bytes);
}

// An item without control bytes, after its wrap check.
void StatementPrinter::store_item(std::string_view bytes) {
  const std::size_t end_column = static_cast<std::size_t>(column_) + bytes.size();
  if (snow_wait_ || cells_ == nullptr || end_column > static_cast<std::size_t>(width_)) {
    for (char c : bytes) write_byte(static_cast<std::uint8_t>(c));
    return;
  }
  std::uint8_t* cell = cells_ + (static_cast<std::size_t>(row_) * static_cast<std::size_t>(width_) +
                                 static_cast<std::size_t>(column_)) *
                                    kBytesPerCell;
  for (char c : bytes) {
    cell[0] = static_cast<std::uint8_t>(c);
    cell[1] = kNormalAttribute;
    cell += kBytesPerCell;
  }
  if (!bytes.empty()) stored_ = true;
  column_ = static_cast<int>(end_column);
  if (column_ >= width_) line_advance();
}

void StatementPrinter::print_string_item(std::string_view bytes) {
  wrap_check(bytes.size());
  print_item(bytes);
  end_operation();
}

// Whole numbers take the number printer's shortcut straight into a buffer
// of their own.
void StatementPrinter::print_number_item(long double value) {
  WholeNumberText whole;
  const std::size_t length = render_whole_number(value, whole);
  if (length > 0) {
    wrap_check(length);
    store_item(std::string_view(whole.data(), length));
  } else {
    const std::string text = render_number_general(value);
    wrap_check(text.size());
    print_item(text);
  }
  end_operation();
}

// The zone separator pads to the next multiple of 14, unless that zone
// would leave less than a full zone before the right edge: then the line
// ends instead and nothing is written.
void StatementPrinter::next_print_zone() {
  const int pad = kPrintZoneColumns - column_ % kPrintZoneColumns;
  if (column_ + pad + kPrintZoneColumns >= width_) {
    line_advance();
  } else {
    for (int i = 0; i < pad; ++i) write_byte(kBlank);
  }
  end_operation();
}

void StatementPrinter::end_print_line() {
  line_advance();
  end_operation();
}

void StatementPrinter::write_console_bytes(std::string_view bytes) {
  for (char c : bytes) write_byte(static_cast<std::uint8_t>(c));
  end_operation();
}

// The print window first, then row 24 on its own; without the retrace
// wait a row at a time.
void StatementPrinter::clear_screen() {
  const std::size_t row_cells = static_cast<std::size_t>(width_);
  const std::size_t window_cells = row_cells * kPrintWindowRows;
  if (!snow_wait_ && cells_ != nullptr) {
    for (int row = 0; row < kTextRows; ++row) blank_row(static_cast<std::size_t>(row) * row_cells);
    stored_ = true;
  } else {
    for (std::size_t cell = 0; cell < window_cells; ++cell) store_cell(cell, kBlank);
    for (std::size_t c = 0; c < row_cells; ++c) store_cell(window_cells + c, kBlank);
  }
  row_ = 0;
  column_ = 0;
  end_operation();
}

}  // namespace zembench::basic
