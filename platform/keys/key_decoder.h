#pragma once
// The keys that the bytes of a redirected standard input stand for: LF, CR
// and CR LF are each one Enter; 7Fh and 08h are Backspace; UTF-8 letters
// become their code page 437 character, except the glyphs on control
// positions ("◘" 08h, "♪" 0Dh, "←" 1Bh), which give no key; every other
// byte is the character key it names.  A CR at the end of one read and an LF at the start of the
// next are still one Enter.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/keys/utf8_to_cp437.h"

namespace zembench {

class KeyDecoder {
 public:
  // Appends the keys that these bytes complete.
  void feed(std::span<const std::uint8_t> bytes, std::vector<Key>& keys);
  // The input has ended: an unfinished UTF-8 sequence as its bytes, then the
  // end-of-input key.
  void finish(std::vector<Key>& keys);
  // An unfinished UTF-8 sequence as its bytes, for a key that comes from
  // elsewhere after them.
  void end_letter(std::vector<Key>& keys);

 private:
  void emit_letters(const std::string& bytes, std::vector<Key>& keys);

  Utf8ToCp437 utf8_;
  bool after_cr_ = false;
  std::string letters_;
};

}  // namespace zembench
