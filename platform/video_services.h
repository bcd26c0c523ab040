#pragma once
// The BIOS video services (int 10h): the mode numbers, the service as the
// programs call it, its functions as typed calls (the function numbers in
// AH, what each one takes and what it answers), and the presenter that the
// emulated adapter behind the service tells of every change to the picture.
// The programs call through the typed helpers instead of filling request
// blocks by hand; the emulated adapter answers by the same numbers.
#include <cstdint>

#include "platform/regs.h"

namespace zembench {

// Video mode numbers of int 10h function 00h.
namespace video_mode {
inline constexpr std::uint8_t kText40Mono = 0;
inline constexpr std::uint8_t kText40 = 1;
inline constexpr std::uint8_t kText80Mono = 2;
inline constexpr std::uint8_t kText80 = 3;
inline constexpr std::uint8_t kGraphics640 = 6;
inline constexpr std::uint8_t kMonochrome = 7;
inline constexpr std::uint8_t kNoClear = 0x80;
}  // namespace video_mode

// int 10h.  The caller fills the request block; the service answers in the
// same block.  Functions provided: 00h set mode, 01h cursor shape, 02h
// cursor position, 03h read cursor, 0Ch write pixel, 0Fh get mode, 12h with
// BL = 10h enhanced adapter information, 1Ah with AL = 00h display
// combination.
class Video {
 public:
  virtual ~Video() = default;
  virtual void int10(Regs& regs) = 0;
};

// The emulated adapter that answers the service (platform/emu/video_adapter.h).
class VideoAdapter;

// Shows the emulated display somewhere.  Every hook has a default that does
// nothing, so a presenter takes only what it needs.
class VideoPresenter {
 public:
  virtual ~VideoPresenter() = default;
  // Before a mode set replaces the buffers: the last chance to show the old
  // picture (every stay in mode 6 is shown at least once).
  virtual void before_mode_set(const VideoAdapter&, std::uint8_t /*new_mode*/) {}
  virtual void after_mode_set(const VideoAdapter&) {}
  // The program stored into video memory or a pixel was written through the
  // BIOS; the presenter shows it at a frame rate of its own choice.
  virtual void memory_written(const VideoAdapter&) {}
  virtual void cursor_changed(const VideoAdapter&) {}
};

}  // namespace zembench

namespace zembench::int10 {

// Function numbers (AH).
inline constexpr std::uint8_t kSetMode = 0x00;
inline constexpr std::uint8_t kSetCursorShape = 0x01;
inline constexpr std::uint8_t kSetCursorPosition = 0x02;
inline constexpr std::uint8_t kReadCursor = 0x03;
inline constexpr std::uint8_t kWritePixel = 0x0C;
inline constexpr std::uint8_t kGetMode = 0x0F;
inline constexpr std::uint8_t kAlternateSelect = 0x12;
inline constexpr std::uint8_t kDisplayCombination = 0x1A;

// Function 12h's subfunction (BL) for the enhanced adapter's information,
// and the block it is sent with: BH = FFh and CL = 0Fh, values no enhanced
// adapter answers, so that a BIOS without the function is recognised by the
// block coming back as sent.
inline constexpr std::uint8_t kEgaInformation = 0x10;
inline constexpr std::uint8_t kEgaQueryBh = 0xFF;
inline constexpr std::uint8_t kEgaQueryCl = 0x0F;
// Function 1Ah's subfunction (AL) that reads the display combination.
inline constexpr std::uint8_t kReadDisplayCombination = 0x00;

// Function 0Ch's colour in AL: bit 0 the colour of the two-colour mode,
// bit 7 to combine it with the pixel by exclusive or.
inline constexpr std::uint8_t kPixelColour = 0x01;
inline constexpr std::uint8_t kPixelXor = 0x80;

// Bit 5 of the cursor's start line switches the hardware cursor off.
inline constexpr std::uint8_t kCursorOffBit = 0x20;

struct ModeInfo {
  std::uint8_t mode;     // without the no-clear bit
  std::uint8_t columns;  // AH
  std::uint8_t page;     // BH, the active page
};

struct CursorInfo {
  std::uint8_t start_line, end_line;  // CH, CL
  std::uint8_t row, column;           // DH, DL
};

// Function 0Fh.  The mode comes back without its no-clear bit.
inline ModeInfo get_mode(Video& video) {
  Regs regs;
  regs.set_ah(kGetMode);
  video.int10(regs);
  return {static_cast<std::uint8_t>(regs.al() & ~video_mode::kNoClear), regs.ah(), regs.bh()};
}

// Function 00h.  Without video_mode::kNoClear in the mode the screen is
// cleared.
inline void set_mode(Video& video, std::uint8_t mode) {
  Regs regs;
  regs.set_ah(kSetMode);
  regs.set_al(mode);
  video.int10(regs);
}

// Function 01h: CH is the start line, CL the end line.
inline void set_cursor_shape(Video& video, std::uint8_t start_line, std::uint8_t end_line) {
  Regs regs;
  regs.set_ah(kSetCursorShape);
  regs.set_ch(start_line);
  regs.set_cl(end_line);
  video.int10(regs);
}

// Function 02h: BH the page, DH the row, DL the column.
inline void set_cursor_position(Video& video, std::uint8_t page, int row, int column) {
  Regs regs;
  regs.set_ah(kSetCursorPosition);
  regs.set_bh(page);
  regs.set_dh(static_cast<std::uint8_t>(row));
  regs.set_dl(static_cast<std::uint8_t>(column));
  video.int10(regs);
}

// Function 03h for a page: the cursor's shape and position.
inline CursorInfo read_cursor(Video& video, std::uint8_t page) {
  Regs regs;
  regs.set_ah(kReadCursor);
  regs.set_bh(page);
  video.int10(regs);
  return {regs.ch(), regs.cl(), regs.dh(), regs.dl()};
}

// Function 0Ch on a request block whose CX (column) and DX (row) the caller
// keeps: AL the colour, BH the page.
inline void write_pixel(Video& video, Regs& regs, std::uint8_t colour, std::uint8_t page) {
  regs.set_ah(kWritePixel);
  regs.set_al(colour);
  regs.set_bh(page);
  video.int10(regs);
}

// Function 12h with BL = 10h: the request block as the BIOS answered it.
inline Regs ask_enhanced_adapter(Video& video) {
  Regs regs;
  regs.set_ah(kAlternateSelect);
  regs.set_bl(kEgaInformation);
  regs.set_bh(kEgaQueryBh);
  regs.set_cl(kEgaQueryCl);
  video.int10(regs);
  return regs;
}

// Function 1Ah with AL = 00h: the request block as the BIOS answered it.
inline Regs ask_display_combination(Video& video) {
  Regs regs;
  regs.set_ah(kDisplayCombination);
  regs.set_al(kReadDisplayCombination);
  video.int10(regs);
  return regs;
}

}  // namespace zembench::int10
