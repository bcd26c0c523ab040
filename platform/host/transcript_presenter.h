#pragma once
// Edition 1's screen when standard output is not a terminal: each line the
// statement printer finishes (it takes the machine's printed lines) goes
// out as one line of UTF-8 text, read from the adapter's text page, and
// nothing else does (no picture, no cursor, no blank rows of a cleared
// screen).  Each finished screen line goes out once:
//
// - A row that the printer leaves because it is full (a line longer than
//   the screen is wide) waits until the printed line ends, because the
//   line editor's erase can go back into it; it then goes out as it stands.
//   On the transcript's own terminal, which shows the row being typed, it
//   goes out at once.
// - After an ending signal only what was finished before it has gone out:
//   the line being printed is not finished, and is not written.
//
// When a person types at a terminal meanwhile, the row with the cursor (the
// prompt and what has been typed) is shown on that terminal before each
// wait for a key.  On a terminal of its own (standard output a pipe or a
// file) the shown row is wiped again when it is finished, and the
// transcript's bytes stay exactly as they are without it; when the
// transcript itself goes to the terminal (one that cannot place its cursor)
// the finished row is completed in place, so that the terminal ends up
// showing the transcript.
#include <string>
#include <vector>

#include "platform/emu/video_adapter.h"
#include "platform/emu/text_page.h"
#include "platform/printed_lines.h"

namespace zembench {

class TranscriptPresenter final : public PrintedLines {
 public:
  // The lines go out as UTF-8 glyphs, or as `glyphs` writes them (for a
  // terminal, in its locale's character set).
  TranscriptPresenter(int fd, const VideoAdapter& adapter, GlyphAppender glyphs = append_glyph_utf8)
      : fd_(fd), adapter_(adapter), glyphs_(std::move(glyphs)) {}

  void line_advance(int row, int column) override;
  // The program ends: the line the cursor stands in, when the cursor is past
  // its first column (a report printed without a line end).  Nothing goes
  // out after it.
  void finish();

  // Shows the row being typed on the terminal behind `fd` from now on, its
  // glyphs as `glyphs` writes them; `fd` may be the transcript's own.
  void show_typed_row_on(int fd, GlyphAppender glyphs = append_glyph_utf8) {
    typed_fd_ = fd;
    typed_glyphs_ = std::move(glyphs);
  }
  // The program is about to wait for a key.
  void before_key_wait();
  // The process was stopped and continued: a shell may have written over
  // the shown row, so the next wait shows it whole again, from the start
  // of the terminal's line.
  void continued();

 private:
  void put_line(int row, int column);
  void put_text(const std::string& line);
  // Writes the full rows that wait for the end of their line.
  void put_waiting_rows();
  bool typed_row_shared() const { return typed_fd_ == fd_; }

  int fd_;
  const VideoAdapter& adapter_;
  GlyphAppender glyphs_;
  GlyphAppender typed_glyphs_ = append_glyph_utf8;
  bool failed_ = false;
  bool finished_ = false;
  int typed_fd_ = -1;
  int typed_row_ = -1;       // the row shown on the terminal, or -1
  std::string typed_shown_;  // its cells as the terminal shows them
  bool written_since_shown_ = true;
  // The full rows of the line being printed, from the top, as the printer
  // left them; and the row each stands in now.
  struct WaitingRow {
    int row;
    std::string line;
  };
  std::vector<WaitingRow> waiting_rows_;
};

}  // namespace zembench
