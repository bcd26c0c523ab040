#pragma once
#include <cstdint>

namespace zembench {

// The request block of a software interrupt: the general registers, the
// index registers, the carry flag and the flags word, as a real-mode program
// hands them to the firmware.  The byte halves of AX to DX are reached
// through the accessors, so that a program can keep an 8-bit counter in CL
// or DL while the high byte stays as it was.
struct Regs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;
  std::uint16_t flags = 0;

  static constexpr std::uint8_t lo(std::uint16_t w) { return static_cast<std::uint8_t>(w & 0xFF); }
  static constexpr std::uint8_t hi(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
  static constexpr std::uint16_t with_lo(std::uint16_t w, std::uint8_t b) {
    return static_cast<std::uint16_t>((w & 0xFF00) | b);
  }
  static constexpr std::uint16_t with_hi(std::uint16_t w, std::uint8_t b) {
    return static_cast<std::uint16_t>((w & 0x00FF) | (b << 8));
  }

  constexpr std::uint8_t al() const { return lo(ax); }
  constexpr std::uint8_t ah() const { return hi(ax); }
  constexpr std::uint8_t bl() const { return lo(bx); }
  constexpr std::uint8_t bh() const { return hi(bx); }
  constexpr std::uint8_t cl() const { return lo(cx); }
  constexpr std::uint8_t ch() const { return hi(cx); }
  constexpr std::uint8_t dl() const { return lo(dx); }
  constexpr std::uint8_t dh() const { return hi(dx); }

  constexpr void set_al(std::uint8_t b) { ax = with_lo(ax, b); }
  constexpr void set_ah(std::uint8_t b) { ax = with_hi(ax, b); }
  constexpr void set_bl(std::uint8_t b) { bx = with_lo(bx, b); }
  constexpr void set_bh(std::uint8_t b) { bx = with_hi(bx, b); }
  constexpr void set_cl(std::uint8_t b) { cx = with_lo(cx, b); }
  constexpr void set_ch(std::uint8_t b) { cx = with_hi(cx, b); }
  constexpr void set_dl(std::uint8_t b) { dx = with_lo(dx, b); }
  constexpr void set_dh(std::uint8_t b) { dx = with_hi(dx, b); }

  friend constexpr bool operator==(const Regs&, const Regs&) = default;
};

}  // namespace zembench
