#pragma once
// Edition 1's screen in a terminal with curses: the 25 rows of the text
// page with code page 437 glyphs, the hardware cursor where the adapter has
// it (when it is not switched off), and mode 6 as a picture of braille
// patterns (or plain characters where the locale lacks them).  It
// shows the display at most once per frame interval while the program
// stores into it, and always before the program waits for a key and before
// a mode set leaves the picture.
//
// A terminal of 24 lines shows 24 of the 25 rows: the print window (rows 0
// to 23), or the rows down to the cursor when the cursor stands in row 24,
// or the lowest 24 rows when the cursor is off and row 24 holds text.
//
// A picture stays in the terminal for a moment after the program has left
// mode 6 (the hold), so that a person can see it: the text screen that
// follows is drawn at the first change once the hold is over, or, at the
// latest, before the program waits for a key, after sleeping out the rest
// of the hold.  The program never waits for the terminal while it runs.
#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/emu/video_adapter.h"
#include "platform/host/braille.h"
#include "platform/host/curses_screen.h"
#include "platform/host/frame_throttle.h"
#include "platform/host/picture_hold.h"
#include "platform/host/terminal_glyphs.h"

namespace zembench {

// The line shown at the bottom of a terminal smaller than the emulated
// screen; empty when it is large enough.
std::string too_small_message(int terminal_columns, int terminal_lines, int screen_columns);

// The first of the 25 rows that a terminal showing `shown_rows` of them
// shows: 0 while all fit; else the view follows a visible cursor, and
// without one it shows the lowest rows when the last row holds text.
int first_shown_row(int shown_rows, int cursor_row, bool cursor_hidden, bool last_row_has_text);

class CursesPresenter final : public VideoPresenter {
 public:
  struct Options {
    NowFunction now = nullptr;      // the monotonic clock when null
    SleepFunction sleep = nullptr;  // a real sleep, ended by a resize, when null
    std::int64_t picture_hold_ns = kPictureHold_ns;
    // How often a burst reads the clock: every change with a test's clock,
    // every kChangesPerClockRead-th with the real one, when 0.
    int changes_per_clock_read = 0;
  };
  CursesPresenter(CursesScreen& screen, VideoAdapter& adapter, TerminalGlyphs glyphs,
                  Options options);
  CursesPresenter(CursesScreen& screen, VideoAdapter& adapter, NowFunction now = nullptr);

  void before_mode_set(const VideoAdapter& adapter, std::uint8_t new_mode) override;
  void after_mode_set(const VideoAdapter& adapter) override;
  void memory_written(const VideoAdapter& adapter) override;
  void cursor_changed(const VideoAdapter& adapter) override;

  // Shows what changed since the last frame, now.
  void present();
  // The program is about to wait for a key: the rest of a picture's hold,
  // then the display as it is.
  void before_key_wait();
  // Draws everything again (after a resize).
  void redraw();
  // The program ends: the last frame, curses ended, and the last text screen
  // printed again as plain text, because curses leaves the alternate screen
  // that showed it.
  void finish(int output_fd);

  long frames() const { return frames_; }
  // The picture the terminal shows, as cells of dots; no cells while it
  // shows text.
  const PictureCells& shown_picture() const { return shown_picture_; }

 private:
  void changed();
  void draw();
  // Answers whether the window changed since curses last showed it.
  bool draw_text();
  void draw_picture(std::span<const std::uint8_t> buffer);
  void end_hold();
  // The cell that shows a text byte with its attribute.
  const cchar_t& text_cell(std::uint8_t byte, std::uint8_t attribute);
  // The window erased, and its text area taken as blank at this size.
  void erase_window(int columns, int rows);
  // A blank shown invisible in the window's bottom-right cell, where it
  // holds a blank (see there); also in curses' record of the terminal when
  // the terminal shows a blank there.
  void mark_bottom_corner(bool terminal_blank);
  // Before the first frame of a picture: the window and curses' record of
  // the terminal blank, the terminal to be cleared by the frame.
  void blank_text_for_picture();
  // Before the first text frame after a picture: the terminal cleared
  // around curses, so that curses' idea of the terminal (blank) holds
  // again.
  void leave_picture();
  // Puts the terminal's cursor back where curses has it, after output that
  // went around curses.
  void append_curses_cursor(std::string& out) const;

  CursesScreen& screen_;
  VideoAdapter& adapter_;
  TerminalGlyphs glyphs_;
  // The cells for each code page 437 byte in each of the four looks that a
  // text attribute gives (normal, bold, reverse, both), made when first
  // shown.
  static constexpr std::size_t kTextLooks = 4;
  std::array<cchar_t, 256 * kTextLooks> text_cells_{};
  std::bitset<256 * kTextLooks> text_cells_made_;
  cchar_t blank_cell_{};
  cchar_t corner_mark_{};
  std::vector<cchar_t> row_cells_;
  // The text as the window holds it: the character and attribute bytes of
  // each shown row, so that a frame hands curses only the cells that
  // changed since the last.  Blank after an erase; the window holds nothing
  // else but the line that says the terminal is too small.
  std::vector<std::uint8_t> drawn_text_;
  int drawn_columns_ = -1;
  int drawn_rows_ = -1;
  // The cursor as curses last showed it (-1 while hidden), and whether the
  // terminal needs a refresh even where no cell changed.
  int refreshed_cursor_row_ = -1;
  int refreshed_cursor_column_ = -1;
  bool refresh_due_ = true;
  bool clear_for_picture_ = false;
  PictureGlyphs picture_glyphs_ = PictureGlyphs::for_current_locale();
  // The picture goes to the terminal around curses, one write of the cells
  // that changed per frame (curses would pass each row on by itself, and
  // compare them again when the text comes back); the window stays blank,
  // and curses takes the terminal as blank meanwhile.  What the terminal
  // holds of it; no cells while it holds text.
  PictureCells shown_picture_;
  PictureConverter picture_converter_;
  NowFunction now_;
  SleepFunction sleep_;
  std::int64_t picture_hold_ns_;
  FrameThrottle throttle_;
  bool clear_first_ = true;
  long frames_ = 0;
  // The first frame of the present stay in mode 6, and the end of the hold
  // after it while the text screen waits.
  bool picture_shown_ = false;
  std::int64_t picture_shown_ns_ = 0;
  bool holding_ = false;
  std::int64_t hold_end_ns_ = 0;
  // The picture that the hold shows, kept from the graphics buffer when the
  // program left mode 6, so that a resize during the hold draws it again.
  std::vector<std::uint8_t> held_picture_;
};

}  // namespace zembench
