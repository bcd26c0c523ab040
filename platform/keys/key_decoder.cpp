/*
 * Turns input bytes into PC keys one byte at a time. Bytes from 80h up go to the UTF-8 converter,
 * and lower bytes become keys directly; a half-read letter and a CR just seen are remembered
 * between calls.
 */
#include "platform/keys/key_decoder.h"

#include "platform/keys/pc_keys.h"

namespace zembench {

namespace {
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kBackspace = 0x08;
}  // namespace

// Letters from UTF-8 (or bytes that were not UTF-8) come with scan code 0,
// as a character typed by its code on the numeric pad does.
void KeyDecoder::emit_letters(const std::string& bytes, std::vector<Key>& keys) {
  for (char c : bytes) keys.push_back(character_key(static_cast<std::uint8_t>(c), 0));
}

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, std::vector<Key>& keys) {
  for (const std::uint8_t b : bytes) {
    letters_.clear();
    if (b >= 0x80) {
      utf8_.feed(b, letters_);
      emit_letters(letters_, keys);
      after_cr_ = false;
      continue;
    }
    // A byte below 80h cannot continue a UTF-8 letter, so an unfinished one is flushed first to
    // keep the input's order.
    utf8_.finish(letters_);
    emit_letters(letters_, keys);
    // Reads after_cr_ before the next line replaces it: in CR LF LF the first LF is dropped and
    // the second is an Enter.
    const bool lf_after_cr = b == kLineFeed && after_cr_;
    after_cr_ = b == kCarriageReturn;
    if (lf_after_cr) continue;
    if (b == kLineFeed || b == kCarriageReturn) {
      keys.push_back(kEnterKey);
    } else if (b == kDelete || b == kBackspace) {
      keys.push_back(kBackspaceKey);
    } else {
      keys.push_back(character_key(b));
    }
  }
}

void KeyDecoder::end_letter(std::vector<Key>& keys) {
  letters_.clear();
  utf8_.finish(letters_);
  emit_letters(letters_, keys);
}

void KeyDecoder::finish(std::vector<Key>& keys) {
  end_letter(keys);
  after_cr_ = false;
  keys.push_back(kEndOfInputKey);
}

}  // namespace zembench
