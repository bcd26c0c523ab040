#pragma once
// Edition 1's screen in a terminal with curses: the 25 rows of the text
// page with code page 437 glyphs, the hardware cursor where the adapter has
// it (when it is not switched off), and mode 6 as a braille picture.  It
// shows the display at most once per frame interval while the program
// stores into it, and always before the program waits for a key and before
// a mode set leaves the picture.
#include <cstdint>
#include <string>

#include "platform/emu/video_adapter.h"
#include "platform/host/curses_screen.h"
#include "platform/host/frame_throttle.h"

namespace zembench {

// The line shown at the bottom of a terminal smaller than the emulated
// screen; empty when it is large enough.
std::string too_small_message(int terminal_columns, int terminal_lines, int screen_columns);

class CursesPresenter final : public VideoPresenter {
 public:
  CursesPresenter(CursesScreen& screen, VideoAdapter& adapter, NowFunction now = nullptr);

  void before_mode_set(const VideoAdapter& adapter, std::uint8_t new_mode) override;
  void after_mode_set(const VideoAdapter& adapter) override;
  void memory_written(const VideoAdapter& adapter) override;
  void cursor_changed(const VideoAdapter& adapter) override;
  void line_advance(const VideoAdapter& adapter, int row, int column) override;

  // Shows what changed since the last frame, now.
  void present();
  // Draws everything again (after a resize).
  void redraw();
  // The program ends: the last frame, curses ended, and the last text screen
  // printed again as plain text, because curses leaves the alternate screen
  // that showed it.
  void finish(int output_fd);

  long frames() const { return frames_; }

 private:
  void changed();
  void draw();
  void draw_text();
  void draw_picture();

  CursesScreen& screen_;
  VideoAdapter& adapter_;
  NowFunction now_;
  FrameThrottle throttle_;
  bool clear_first_ = true;
  long frames_ = 0;
};

}  // namespace zembench
