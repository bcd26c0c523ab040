#pragma once
// Edition 2's display in a terminal that the program otherwise uses as a
// plain console: a mode set clears the terminal and puts the cursor in the
// top-left corner, as the PC's mode set clears its screen, and while mode 6
// is on its picture is shown (braille patterns, or plain characters where
// the locale lacks them, in the locale's encoding), at most once per frame
// interval and once more before the mode is left.  Each frame is one write
// of the cells that changed since the last; the text cursor is hidden while
// the picture shows.  With a console hold the clear that leaves a picture,
// and the console output after it, wait for the hold.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emu/video_adapter.h"
#include "platform/host/braille.h"
#include "platform/host/console_hold.h"
#include "platform/host/frame_throttle.h"

namespace zembench {

// Clears the terminal and homes the cursor.
inline constexpr std::string_view kClearTerminal = "\x1b[H\x1b[2J";
// The text cursor hidden while a picture shows, and shown again after it.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

class PicturePresenter final : public VideoPresenter {
 public:
  PicturePresenter(int fd, VideoAdapter& adapter, NowFunction now = nullptr,
                   PictureGlyphs glyphs = PictureGlyphs::for_current_locale());
  void hold_pictures(ConsoleHold* hold, std::int64_t hold_ns) {
    hold_ = hold;
    hold_ns_ = hold_ns;
  }

  void before_mode_set(const VideoAdapter& adapter, std::uint8_t new_mode) override;
  void after_mode_set(const VideoAdapter& adapter) override;
  void memory_written(const VideoAdapter& adapter) override;

  long frames() const { return frames_; }
  // Draws the picture the hold shows again, at the terminal's present size.
  void redraw_held_picture();
  // The program ends: the text cursor is shown again if a picture hid it.
  void finish();

 private:
  void present(std::string_view before = {});
  // The cells as the terminal's present size fits them.
  const PictureCells& cells(std::span<const std::uint8_t> buffer);
  void write(const std::string& text);

  int fd_;
  VideoAdapter& adapter_;
  NowFunction now_;
  PictureGlyphs glyphs_;
  FrameThrottle throttle_;
  bool failed_ = false;
  long frames_ = 0;
  ConsoleHold* hold_ = nullptr;
  std::int64_t hold_ns_ = 0;
  bool picture_shown_ = false;  // in the present stay in mode 6
  std::int64_t picture_shown_ns_ = 0;
  bool cursor_hidden_ = false;
  // What the terminal shows of the picture; no cells after a clear.
  PictureCells shown_;
  PictureConverter converter_;
  // The graphics buffer as the program left mode 6, for the hold.
  std::vector<std::uint8_t> held_picture_;
};

}  // namespace zembench
