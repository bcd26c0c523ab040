#pragma once
// Edition 1's screen when standard output is not a terminal: each finished
// line of the statement printer goes out as one line of UTF-8 text, and
// nothing else does (no picture, no cursor, no blank rows of a cleared
// screen).
#include "platform/emu/video_adapter.h"

namespace zembench {

class TranscriptPresenter final : public VideoPresenter {
 public:
  explicit TranscriptPresenter(int fd) : fd_(fd) {}

  void line_advance(const VideoAdapter& adapter, int row, int column) override;
  // The program ends: the line the cursor stands in, when the cursor is past
  // its first column (a report printed without a line end).
  void finish(const VideoAdapter& adapter);

 private:
  void put_line(const VideoAdapter& adapter, int row, int column);

  int fd_;
  bool failed_ = false;
};

}  // namespace zembench
