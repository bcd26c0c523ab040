#include "platform/host/transcript_presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/host/screen_text.h"
#include "platform/host/typed_row.h"

namespace zembench {

namespace {

// The cells of a row from column 0 up to (not including) `column`.
std::string row_cells(const VideoAdapter& adapter, int row, int column) {
  std::string cells;
  const int end = std::clamp(column, 0, adapter.columns());
  for (int c = 0; c < end; ++c) cells.push_back(static_cast<char>(adapter.char_at(row, c)));
  return cells;
}

}  // namespace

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
  const std::string line =
      transcript_line(adapter_.text_page(), adapter_.columns(), row, column, glyphs_);
  failed_ = !write_fully(fd_, line);
  written_since_shown_ = true;
  // Standard output that cannot take the transcript ends the program.
  if (failed_ && fd_ == STDOUT_FILENO) standard_output_failed(errno);
}

void TranscriptPresenter::line_advance(int row, int column) {
  signal_safe_point();
  put_line(row, column);
}

void TranscriptPresenter::finish() {
  const CursorState& cursor = adapter_.cursor();
  if (cursor.column > 0) {
    put_line(cursor.row, cursor.column);
  } else if (typed_row_ >= 0) {
    write_fully(typed_fd_, typed_row_update(typed_shown_, "", typed_glyphs_));
    typed_row_ = -1;
    typed_shown_.clear();
  }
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
