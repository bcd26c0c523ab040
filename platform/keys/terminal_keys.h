#pragma once
// The keys of a terminal in character mode read as bytes (edition 1 at a
// terminal that cannot show the full screen): the escape sequences that the
// cursor block, the arrows and the function keys send become their PC keys;
// every other byte is what the byte decoder makes of it.  An Esc that no
// further byte of a sequence follows within kSequenceWait_ns is the Esc key,
// so the decoder is fed the time each read arrived and is told when time has
// passed without a read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/keys/curses_keys.h"
#include "platform/keys/key_decoder.h"

namespace zembench {

// Where characters that start with Esc stand: the start of an SS3 (Esc O x)
// or CSI (Esc [ parameters final) sequence, a whole one, or none at all.
enum class EscapeSequence { kUnfinished, kComplete, kNone };
EscapeSequence classify_escape_sequence(const std::string& held);
// The PC key of a whole sequence of the common terminals' keys; nothing for
// a sequence of a key the PC lacks.
std::optional<Key> key_for_escape_sequence(const std::string& sequence);

class TerminalKeyDecoder {
 public:
  // As long as curses waits on the full screen.
  static constexpr std::int64_t kSequenceWait_ns = std::int64_t{kEscDelay_ms} * 1'000'000;

  // Appends the keys that these bytes, read at now_ns, complete.
  void feed(std::span<const std::uint8_t> bytes, std::int64_t now_ns, std::vector<Key>& keys);
  // When the bytes held as the start of a sequence stop waiting for the
  // rest; nothing when no bytes are held.
  std::optional<std::int64_t> deadline_ns() const;
  // No byte came until now_ns: bytes held past their deadline become the
  // keys they are on their own (Esc, then the characters).
  void expire(std::int64_t now_ns, std::vector<Key>& keys);
  // The input has ended: held bytes as their keys, then the end of input.
  void finish(std::vector<Key>& keys);

 private:
  void take(std::uint8_t byte, std::int64_t now_ns, std::vector<Key>& keys);
  void pass_held(std::vector<Key>& keys);

  KeyDecoder bytes_;
  std::string held_;
  std::int64_t held_since_ns_ = 0;
};

}  // namespace zembench
