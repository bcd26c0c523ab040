#include "platform/keys/terminal_keys.h"

#include <map>

#include "platform/curses/curses_wide.h"
#include "platform/keys/curses_keys.h"

namespace zembench {

namespace {

constexpr char kEscape = '\x1b';
// Longer than any sequence a key sends; what grows past it is no key.
constexpr std::size_t kLongestSequence_bytes = 16;

// The sequences of the keys beyond the cursor keys, as the common terminals
// send them: the cursor block as CSI n ~, F1 to F4 as SS3 P to S, F1 to F12
// as CSI n ~ and the Linux console's CSI [ A to E for F1 to F5.
const KeyDefinition kOtherKeys[] = {
    {"\x1b[1~", KEY_HOME},   {"\x1b[2~", KEY_IC},     {"\x1b[3~", KEY_DC},
    {"\x1b[4~", KEY_END},    {"\x1b[5~", KEY_PPAGE},  {"\x1b[6~", KEY_NPAGE},
    {"\x1b[7~", KEY_HOME},   {"\x1b[8~", KEY_END},    {"\x1b[E", KEY_B2},
    {"\x1bOE", KEY_B2},      {"\x1b[Z", KEY_BTAB},    {"\x1bOM", KEY_ENTER},
    {"\x1bOP", KEY_F(1)},    {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},
    {"\x1bOS", KEY_F(4)},    {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)},
    {"\x1b[13~", KEY_F(3)},  {"\x1b[14~", KEY_F(4)},  {"\x1b[15~", KEY_F(5)},
    {"\x1b[17~", KEY_F(6)},  {"\x1b[18~", KEY_F(7)},  {"\x1b[19~", KEY_F(8)},
    {"\x1b[20~", KEY_F(9)},  {"\x1b[21~", KEY_F(10)}, {"\x1b[23~", KEY_F(11)},
    {"\x1b[24~", KEY_F(12)}, {"\x1b[[A", KEY_F(1)},   {"\x1b[[B", KEY_F(2)},
    {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},   {"\x1b[[E", KEY_F(5)},
};

// Each known sequence and the PC key the full screen reports for it.
const std::map<std::string, Key>& known_sequences() {
  static const std::map<std::string, Key> known = [] {
    std::map<std::string, Key> keys;
    std::vector<KeyDefinition> definitions = cursor_key_definitions();
    definitions.insert(definitions.end(), std::begin(kOtherKeys), std::end(kOtherKeys));
    for (const KeyDefinition& d : definitions) {
      if (const std::optional<Key> key = key_for_curses(true, static_cast<std::uint32_t>(d.code))) {
        keys.emplace(d.sequence, *key);
      }
    }
    return keys;
  }();
  return known;
}

bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }
// CSI parameter (30h to 3Fh) and intermediate (20h to 2Fh) bytes.
bool is_inner_byte(char c) { return c >= 0x20 && c <= 0x3F; }

}  // namespace

EscapeSequence classify_escape_sequence(const std::string& held) {
  if (held.size() > kLongestSequence_bytes) return EscapeSequence::kNone;
  if (held.size() < 2) return EscapeSequence::kUnfinished;
  const char kind = held[1];
  if (kind != '[' && kind != 'O') return EscapeSequence::kNone;
  if (held.size() == 2) return EscapeSequence::kUnfinished;
  const char last = held.back();
  if (kind == 'O') return is_final_byte(last) ? EscapeSequence::kComplete : EscapeSequence::kNone;
  // The Linux console's function keys: Esc [ [ and one letter.
  if (held[2] == '[') {
    if (held.size() == 3) return EscapeSequence::kUnfinished;
    return held.size() == 4 && is_final_byte(last) ? EscapeSequence::kComplete
                                                   : EscapeSequence::kNone;
  }
  if (is_final_byte(last)) return EscapeSequence::kComplete;
  return is_inner_byte(last) ? EscapeSequence::kUnfinished : EscapeSequence::kNone;
}

std::optional<Key> key_for_escape_sequence(const std::string& sequence) {
  const auto& known = known_sequences();
  if (const auto found = known.find(sequence); found != known.end()) return found->second;
  return std::nullopt;
}

void TerminalKeyDecoder::pass_held(std::vector<Key>& keys) {
  bytes_.feed(std::span(reinterpret_cast<const std::uint8_t*>(held_.data()), held_.size()), keys);
  held_.clear();
}

void TerminalKeyDecoder::take(std::uint8_t byte, std::int64_t now_ns, std::vector<Key>& keys) {
  const char c = static_cast<char>(byte);
  if (held_.empty()) {
    if (c != kEscape) {
      bytes_.feed(std::span(&byte, 1), keys);
      return;
    }
    // A letter cut off before the Esc comes before whatever the Esc starts.
    bytes_.end_letter(keys);
    held_.push_back(c);
    held_since_ns_ = now_ns;
    return;
  }
  held_.push_back(c);
  switch (classify_escape_sequence(held_)) {
    case EscapeSequence::kUnfinished: return;
    case EscapeSequence::kComplete:
      // A complete sequence of a key the PC lacks gives no key, as on the
      // full screen.
      if (const std::optional<Key> key = key_for_escape_sequence(held_)) keys.push_back(*key);
      held_.clear();
      return;
    case EscapeSequence::kNone:
      held_.pop_back();
      pass_held(keys);
      take(byte, now_ns, keys);
      return;
  }
}

void TerminalKeyDecoder::feed(std::span<const std::uint8_t> bytes, std::int64_t now_ns,
                              std::vector<Key>& keys) {
  expire(now_ns, keys);
  for (const std::uint8_t b : bytes) take(b, now_ns, keys);
}

std::optional<std::int64_t> TerminalKeyDecoder::deadline_ns() const {
  if (held_.empty()) return std::nullopt;
  return held_since_ns_ + kSequenceWait_ns;
}

void TerminalKeyDecoder::expire(std::int64_t now_ns, std::vector<Key>& keys) {
  if (!held_.empty() && now_ns >= held_since_ns_ + kSequenceWait_ns) pass_held(keys);
}

void TerminalKeyDecoder::finish(std::vector<Key>& keys) {
  pass_held(keys);
  bytes_.finish(keys);
}

}  // namespace zembench
