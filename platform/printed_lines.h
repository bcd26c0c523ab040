#pragma once
// Where edition 1's statement printer reports the lines it finishes.  The
// printer stores its text straight into the cells of the text page, so a
// line end leaves no trace in display memory; whoever needs to know where
// the lines end (a host without a screen that keeps a transcript, the
// report's checks, a test) takes the notice here.  The display hardware
// knows nothing of it.

namespace zembench {

class PrintedLines {
 public:
  virtual ~PrintedLines() = default;
  // Called at each line advance of the printer, before it moves the print
  // position, with the row and the print column it leaves: the line is the
  // row's cells from column 0 up to that column.
  virtual void line_advance(int row, int column) = 0;
};

// For a machine on which nothing watches the printer's lines: a screen that
// shows the cells themselves has no use for them.
class UnwatchedLines final : public PrintedLines {
 public:
  void line_advance(int /*row*/, int /*column*/) override {}
};

}  // namespace zembench
