#pragma once
// The emulated adapter driven as the programs drive it, for the tests of the
// presenters: text stored into its memory, and int 10h calls.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/display.h"
#include "platform/emu/video_adapter.h"
#include "platform/regs.h"

namespace zembench::testing {

inline void store_text(VideoAdapter& adapter, int row, int column, std::string_view text) {
  std::span<std::uint8_t> cells = adapter.segment(kVideoSegment);
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells[(static_cast<std::size_t>(row) * 80 + static_cast<std::size_t>(column) + i) * 2] =
        static_cast<std::uint8_t>(text[i]);
  }
  adapter.memory_written();
}

inline void int10(VideoAdapter& adapter, std::uint8_t ah, std::uint8_t al, std::uint16_t cx = 0,
                  std::uint16_t dx = 0) {
  Regs regs;
  regs.set_ah(ah);
  regs.set_al(al);
  regs.cx = cx;
  regs.dx = dx;
  adapter.int10(regs);
}

inline void set_mode(VideoAdapter& adapter, std::uint8_t mode) { int10(adapter, 0x00, mode); }
inline void set_cursor(VideoAdapter& adapter, int row, int column) {
  int10(adapter, 0x02, 0, 0, static_cast<std::uint16_t>(row << 8 | column));
}

}  // namespace zembench::testing
