#pragma once
// Every line the statement printer finishes on the double, as it stood when
// the print position left it: the cells of the row it leaves from column 0
// to its print column, so that a test sees what scrolled off the screen.
#include <string>
#include <utility>
#include <vector>

#include "platform/emu/cp437.h"
#include "platform/fake/fake_pc.h"

namespace zembench {

struct TranscriptLine {
  std::string cells;  // code page 437 bytes, trailing blanks kept
  int row = 0;
  int column = 0;
  int clock_reads = 0;  // how often the clock had been read by then
};

class TranscriptRecorder {
 public:
  explicit TranscriptRecorder(FakePc& fake) : fake_(fake) {
    fake.on_line_advance([this](int row, int column) {
      TranscriptLine line{{}, row, column, fake_.clock.reads()};
      for (int c = 0; c < column; ++c) line.cells += static_cast<char>(fake_.video.char_at(row, c));
      lines_.push_back(std::move(line));
    });
  }
  ~TranscriptRecorder() { fake_.on_line_advance({}); }
  TranscriptRecorder(const TranscriptRecorder&) = delete;
  TranscriptRecorder& operator=(const TranscriptRecorder&) = delete;

  const std::vector<TranscriptLine>& lines() const { return lines_; }
  // The lines' cells as bytes.
  std::vector<std::string> cells() const {
    std::vector<std::string> out;
    for (const TranscriptLine& l : lines_) out.push_back(l.cells);
    return out;
  }
  // The lines as UTF-8 text, trailing blanks removed.
  std::vector<std::string> text() const {
    std::vector<std::string> out;
    for (const TranscriptLine& l : lines_) {
      std::string line;
      for (char ch : l.cells) append_glyph_utf8(line, static_cast<std::uint8_t>(ch));
      line.erase(line.find_last_not_of(' ') + 1);
      out.push_back(std::move(line));
    }
    return out;
  }
  // Where each line advance left the print position: row and column.
  std::vector<std::pair<int, int>> advances() const {
    std::vector<std::pair<int, int>> out;
    for (const TranscriptLine& l : lines_) out.emplace_back(l.row, l.column);
    return out;
  }
  void clear() { lines_.clear(); }

 private:
  FakePc& fake_;
  std::vector<TranscriptLine> lines_;
};

}  // namespace zembench
