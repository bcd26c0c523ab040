#pragma once
// Typed text from a UTF-8 terminal as the PC's code page 437: the decoder
// that both the console's line input and the keyboard's byte decoder use.
#include <cstdint>
#include <optional>
#include <string>

namespace zembench {

// Decodes UTF-8 a byte at a time into code page 437 bytes.  A complete
// sequence becomes the byte whose glyph it is, or nothing when code page 437
// has no such glyph or shows it on a control position (a typed "◘" is no
// Backspace); bytes that cannot be UTF-8 (a lone 94h, an overlong or
// broken sequence) pass unchanged, so that text already in code page 437
// still arrives as it was.  ASCII bytes pass unchanged.
class Utf8ToCp437 {
 public:
  Utf8ToCp437() = default;
  // A complete sequence without a usable glyph gives this byte instead of
  // nothing.
  explicit Utf8ToCp437(char stand_in) : stand_in_(stand_in) {}

  void feed(std::uint8_t byte, std::string& out);
  // Passes an unfinished sequence on as its bytes.
  void finish(std::string& out);
  bool pending() const { return have_ > 0; }

 private:
  void pass_pending(std::string& out);

  std::uint8_t bytes_[4] = {};
  int have_ = 0;
  int need_ = 0;
  char32_t code_point_ = 0;
  std::optional<char> stand_in_;
};

}  // namespace zembench
