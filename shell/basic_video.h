#pragma once
// The few int 10h requests that edition 1's shell makes itself: the mode
// and page, the cursor shape and position, the mode set at program end.
#include <cstdint>

#include "platform/bios.h"
#include "platform/regs.h"

namespace zembench::basic {

// Bit 5 of the cursor's start line switches the hardware cursor off.
inline constexpr std::uint8_t kCursorOffBit = 0x20;

struct VideoModeInfo {
  std::uint8_t mode;
  std::uint8_t columns;
  std::uint8_t page;
};

// Function 0Fh.  The mode comes back without its no-clear bit.
inline VideoModeInfo get_video_mode(Video& video) {
  Regs regs;
  regs.set_ah(0x0F);
  video.int10(regs);
  return {static_cast<std::uint8_t>(regs.al() & ~video_mode::kNoClear), regs.ah(), regs.bh()};
}

// Function 01h: CH is the start line, CL the end line.
inline void set_cursor_shape(Video& video, std::uint8_t start_line, std::uint8_t end_line) {
  Regs regs;
  regs.set_ah(0x01);
  regs.set_ch(start_line);
  regs.set_cl(end_line);
  video.int10(regs);
}

// Function 02h: BH the page, DH the row, DL the column.
inline void set_cursor_position(Video& video, std::uint8_t page, int row, int column) {
  Regs regs;
  regs.set_ah(0x02);
  regs.set_bh(page);
  regs.set_dh(static_cast<std::uint8_t>(row));
  regs.set_dl(static_cast<std::uint8_t>(column));
  video.int10(regs);
}

// Function 00h with the no-clear bit clear: the screen is cleared.
inline void set_video_mode(Video& video, std::uint8_t mode) {
  Regs regs;
  regs.set_ah(0x00);
  regs.set_al(mode);
  video.int10(regs);
}

}  // namespace zembench::basic
