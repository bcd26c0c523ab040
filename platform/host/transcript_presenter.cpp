#include "platform/host/transcript_presenter.h"

#include <unistd.h>

#include <cerrno>

#include "platform/host/fd_output.h"
#include "platform/host/screen_text.h"
#include "platform/host/exit_guard.h"

namespace zembench {

void TranscriptPresenter::put_line(const VideoAdapter& adapter, int row, int column) {
  if (failed_ || adapter.graphics()) return;
  const std::string line = transcript_line(adapter.text_page(), adapter.columns(), row, column);
  failed_ = !write_fully(fd_, line);
  // Standard output that cannot take the transcript ends the program.
  if (failed_ && fd_ == STDOUT_FILENO) standard_output_failed(errno);
}

void TranscriptPresenter::line_advance(const VideoAdapter& adapter, int row, int column) {
  signal_safe_point();
  put_line(adapter, row, column);
}

void TranscriptPresenter::finish(const VideoAdapter& adapter) {
  const CursorState& cursor = adapter.cursor();
  if (cursor.column > 0) put_line(adapter, cursor.row, cursor.column);
}

}  // namespace zembench
