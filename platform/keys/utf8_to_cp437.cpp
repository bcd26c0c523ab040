/*
 * Turns typed UTF-8 into code page 437 one byte at a time, holding a sequence's bytes until it is
 * complete or broken. feed() first tries a byte against the held sequence; one that does not fit
 * releases the held bytes unchanged and is then judged afresh as a possible start. finish() has to
 * follow the last byte, or an unfinished sequence stays held.
 */
#include "platform/keys/utf8_to_cp437.h"

#include "platform/emu/cp437.h"

namespace zembench {

namespace {

bool is_continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The range the byte after a lead byte must lie in: narrower than 80h..BFh
// after E0h, EDh, F0h and F4h, which keeps out overlong forms, surrogates
// and code points beyond 10FFFFh.
bool second_byte_fits(std::uint8_t lead, std::uint8_t b) {
  switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return is_continuation(b);
  }
}

}  // namespace

void Utf8ToCp437::pass_pending(std::string& out) {
  for (int i = 0; i < have_; ++i) out.push_back(static_cast<char>(bytes_[i]));
  have_ = 0;
  need_ = 0;
}

void Utf8ToCp437::feed(std::uint8_t byte, std::string& out) {
  if (have_ > 0) {
    const bool fits = have_ == 1 ? second_byte_fits(bytes_[0], byte) : is_continuation(byte);
    if (fits) {
      bytes_[have_++] = byte;
      // Each continuation byte adds its low six bits: C3h B6h starts as 03h and becomes (03h << 6)
      // | 36h = F6h, "ö".
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (have_ == need_) {
        if (const std::optional<std::uint8_t> cp437 = cp437_from_typed_unicode(code_point_)) {
          out.push_back(static_cast<char>(*cp437));
        } else if (stand_in_) {
          out.push_back(*stand_in_);
        }
        have_ = 0;
        need_ = 0;
      }
      return;
    }
    pass_pending(out);
  }
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  // C0h and C1h could only start overlong forms, so they reach the last branch and pass unchanged.
  if (byte >= 0xC2 && byte <= 0xDF) {
    need_ = 2;
    code_point_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    need_ = 3;
    code_point_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    need_ = 4;
    code_point_ = byte & 0x07;
  } else {
    out.push_back(static_cast<char>(byte));
    return;
  }
  bytes_[0] = byte;
  have_ = 1;
}

void Utf8ToCp437::finish(std::string& out) { pass_pending(out); }

}  // namespace zembench
