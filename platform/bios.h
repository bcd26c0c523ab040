#pragma once
// PC BIOS services: the time-of-day tick count (int 1Ah) and the keyboard
// (int 16h).  The video services (int 10h) have a header of their own,
// platform/video_services.h.
#include <cstdint>

namespace zembench {

// The timer runs at 1193180 Hz and the BIOS counts one tick per 65536 input
// clocks: about 18.2 ticks a second, 1573040 a day (1800B0h).
inline constexpr double kTimerInputHz = 1193180.0;
inline constexpr double kTimerDivisor = 65536.0;
inline constexpr double kTicksPerSecond = kTimerInputHz / kTimerDivisor;
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

class BiosClock {
 public:
  virtual ~BiosClock() = default;
  // int 1Ah, 00h: ticks since midnight (CX high word, DX low word).  The
  // midnight flag is not reported: no caller uses it.
  virtual std::uint32_t read_tick_count() = 0;
};

// One key as int 16h delivers it: the character code in AL and the scan code
// in AH.  Extended keys (function keys, arrows) have character code 0 or E0h
// and the scan code identifies them.  end_of_input marks that the keyboard
// will never deliver another key (the host's standard input has ended).
struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  bool end_of_input = false;
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

namespace scan {
inline constexpr std::uint8_t kEsc = 0x01;
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kEnter = 0x1C;
inline constexpr std::uint8_t kF1 = 0x3B;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPageUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPageDown = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
}  // namespace scan

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // int 16h, 01h: is a key waiting?  Does not take it.
  virtual bool key_waiting() = 0;
  // int 16h, 00h: takes the next key, waiting for one (without spending
  // processor time) when none is there yet.
  virtual Key read_key() = 0;
};

}  // namespace zembench
