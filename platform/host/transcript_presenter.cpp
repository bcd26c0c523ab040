#include "platform/host/transcript_presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/emu/text_page.h"
#include "platform/host/typed_row.h"

namespace zembench {

namespace {

// The printer's window is rows 0 to 23; a line advance from row 23 scrolls
// it up by one row.
constexpr int kLastWindowRow = 23;

// The cells of a row from column 0 up to (not including) `column`.
std::string row_cells(const VideoAdapter& adapter, int row, int column) {
  std::string cells;
  const int end = std::clamp(column, 0, adapter.columns());
  for (int c = 0; c < end; ++c) cells.push_back(static_cast<char>(adapter.char_at(row, c)));
  return cells;
}

}  // namespace

void TranscriptPresenter::put_text(const std::string& line) {
  failed_ = !write_fully(fd_, line);
  written_since_shown_ = true;
  // Standard output that cannot take the transcript ends the program.
  if (failed_ && fd_ == STDOUT_FILENO) standard_output_failed(errno);
}

void TranscriptPresenter::put_waiting_rows() {
  for (const WaitingRow& waiting : waiting_rows_) {
    if (failed_) break;
    put_text(waiting.line);
  }
  waiting_rows_.clear();
}

void TranscriptPresenter::put_line(int row, int column) {
  if (failed_ || finished_ || adapter_.graphics()) return;
  if (typed_row_ >= 0) {
    if (typed_row_shared() && typed_row_ == row) {
      // The terminal shows the start of the line already: complete it.
      const std::string cells = row_cells(adapter_, row, column);
      failed_ = !write_fully(fd_, typed_row_update(typed_shown_, cells, typed_glyphs_) + "\n");
      typed_row_ = -1;
      typed_shown_.clear();
      if (failed_ && fd_ == STDOUT_FILENO) standard_output_failed(errno);
      return;
    }
    write_fully(typed_fd_, typed_row_update(typed_shown_, "", typed_glyphs_));
    typed_row_ = -1;
    typed_shown_.clear();
  }
  put_waiting_rows();
  put_text(transcript_line(adapter_.text_page(), adapter_.columns(), row, column, glyphs_));
}

// A full row waits; a row that an erase has gone back into replaces the
// one it was, and the rows below it.
void TranscriptPresenter::line_advance(int row, int column) {
  signal_safe_point();
  if (failed_ || finished_ || adapter_.graphics()) return;
  while (!waiting_rows_.empty() && waiting_rows_.back().row >= row) waiting_rows_.pop_back();
  // On its own terminal the transcript is what the terminal shows, and the
  // row being typed stands there already: it is completed at once.
  if (column < adapter_.columns() || typed_row_shared()) {
    put_line(row, column);
    return;
  }
  waiting_rows_.push_back(
      {row, transcript_line(adapter_.text_page(), adapter_.columns(), row, column, glyphs_)});
  if (row == kLastWindowRow) {
    for (WaitingRow& waiting : waiting_rows_) --waiting.row;
  }
}

void TranscriptPresenter::finish() {
  // After an ending signal the line being printed was not finished, and
  // the cursor need not stand where the printing does.
  const CursorState& cursor = adapter_.cursor();
  if (ending_signal_arrived()) {
    put_waiting_rows();
    if (typed_row_ >= 0) write_fully(typed_fd_, typed_row_update(typed_shown_, "", typed_glyphs_));
  } else if (cursor.column > 0) {
    put_line(cursor.row, cursor.column);
  } else {
    put_waiting_rows();
    if (typed_row_ >= 0) write_fully(typed_fd_, typed_row_update(typed_shown_, "", typed_glyphs_));
  }
  typed_row_ = -1;
  typed_shown_.clear();
  finished_ = true;
}

void TranscriptPresenter::continued() {
  if (typed_fd_ < 0 || typed_row_ < 0) return;
  write_fully(typed_fd_, "\r");
  typed_shown_.clear();
}

void TranscriptPresenter::before_key_wait() {
  if (typed_fd_ < 0 || adapter_.graphics()) return;
  const CursorState& cursor = adapter_.cursor();
  if (typed_row_ != cursor.row) {
    typed_row_ = cursor.row;
    typed_shown_.clear();
  }
  if (!typed_row_shared() && written_since_shown_) let_pipe_reader_catch_up(fd_);
  written_since_shown_ = false;
  const std::string cells = row_cells(adapter_, cursor.row, cursor.column);
  write_fully(typed_fd_, typed_row_update(typed_shown_, cells, typed_glyphs_));
  typed_shown_ = cells;
}

}  // namespace zembench
