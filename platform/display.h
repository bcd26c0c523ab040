#pragma once
// The display hardware a program may touch directly: the video buffers and
// the CRT status register.
#include <cstddef>
#include <cstdint>
#include <span>

namespace zembench {

inline constexpr std::uint16_t kVideoSegment = 0xB800;      // colour text and graphics
inline constexpr std::uint16_t kMonoVideoSegment = 0xB000;  // monochrome text (mode 7)
inline constexpr std::size_t kColourVideoBytes = 0x8000;
inline constexpr std::size_t kMonoVideoBytes = 0x1000;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCells = 80 * 25;
inline constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black

// Mode 6: 640 x 200, one bit a pixel, leftmost pixel in bit 7.  Even rows
// lie in the first half of the buffer, odd rows from 2000h on.  The
// coordinates are those of a point on the screen (never negative).
inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 200;
inline constexpr std::size_t kGraphicsBytesPerRow = 80;
inline constexpr std::size_t kHalfBankOffset = 0x2000;
constexpr std::size_t pixel_offset(int x, int y) {
  const auto column = static_cast<std::size_t>(static_cast<unsigned>(x));
  const auto row = static_cast<std::size_t>(static_cast<unsigned>(y));
  return (row & 1) * kHalfBankOffset + (row >> 1) * kGraphicsBytesPerRow + (column >> 3);
}
constexpr std::uint8_t pixel_mask(int x) {
  return static_cast<std::uint8_t>(0x80u >> (static_cast<unsigned>(x) & 7));
}

// Port 3DAh: bit 0 is set while the beam is in the horizontal retrace.
inline constexpr std::uint8_t kCrtRetrace = 0x01;

class DisplayMemory {
 public:
  virtual ~DisplayMemory() = default;
  // The video buffer at a segment: B800h (32 KiB) or B000h (4 KiB).  Any
  // other segment answers an empty span.
  virtual std::span<std::uint8_t> segment(std::uint16_t segment) = 0;
  // in al, 3DAh.
  virtual std::uint8_t read_crt_status() = 0;

  // A program that stores into the buffers itself tells the display after
  // each store operation, so that the host can show the change (at its own
  // frame rate) and the test double can count the stores.
  virtual void memory_written() = 0;
};

}  // namespace zembench
