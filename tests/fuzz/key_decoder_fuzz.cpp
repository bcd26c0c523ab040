// Random bytes through the two readers of typed text: the key decoder of a
// redirected standard input and the console read from a terminal, both with
// their UTF-8 to code page 437 step, and the terminal keyboard's key for
// each code point.  The first input byte says how the rest is cut into
// reads (low four bits: the length of each read less one; 0 with bit 4
// clear: one read of everything); the rest is the bytes.
//
// What must hold for every input:
// - the keys do not depend on where the reads are cut;
// - every byte gives at most one key, and the end-of-input key comes last
//   and only there;
// - the keys with a character below 80h (the control keys, Enter, and the
//   ASCII characters) come from those very bytes, one for one: Enter for
//   each CR and each LF not right after a CR, Backspace for 08h and 7Fh,
//   never from a glyph of several bytes;
// - a letter of code page 437 has scan code 0, and the UTF-8 of its glyph
//   gives the same key again: typing what the screen shows types the keys
//   that put it there;
// - the console read passes the ASCII bytes on in their order, LF as CR LF,
//   with at most one "?" added for each letter (a sequence's lead byte) that
//   code page 437 lacks;
// - the terminal's decoder gives the byte decoder's keys for bytes without
//   an Esc, at most one key per byte otherwise, the same keys wherever reads
//   that come at once are cut, and the end-of-input key last also when every
//   read comes after the wait for the rest of a sequence has run out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emu/cp437.h"
#include "platform/host/console_text.h"
#include "platform/keys/curses_keys.h"
#include "platform/keys/key_decoder.h"
#include "platform/keys/pc_keys.h"
#include "platform/keys/terminal_keys.h"

namespace {

using zembench::Key;

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kFirstLetter = 0x80;
constexpr std::uint8_t kSplitLength = 0x0F;
constexpr std::uint8_t kSplitAtAll = 0x10;

// The reads the bytes arrive in: pieces of one length, or all at once.
std::vector<std::string_view> reads_of(std::string_view bytes, std::uint8_t how) {
  if ((how & (kSplitLength | kSplitAtAll)) == 0) return {bytes};
  const std::size_t length = (how & kSplitLength) + 1u;
  std::vector<std::string_view> reads;
  for (std::size_t at = 0; at < bytes.size(); at += length)
    reads.push_back(bytes.substr(at, length));
  return reads;
}

std::vector<Key> decode(const std::vector<std::string_view>& reads) {
  zembench::KeyDecoder decoder;
  std::vector<Key> keys;
  for (std::string_view read : reads) {
    decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(read.data()), read.size()), keys);
  }
  decoder.finish(keys);
  return keys;
}

// The keys that the bytes below 80h stand for, in their order.
std::vector<Key> keys_of_plain_bytes(std::string_view bytes) {
  std::vector<Key> keys;
  bool after_cr = false;
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    const bool lf_after_cr = b == kLineFeed && after_cr;
    after_cr = b == kCarriageReturn;
    if (b >= kFirstLetter || lf_after_cr) continue;
    if (b == kLineFeed || b == kCarriageReturn) {
      keys.push_back(zembench::kEnterKey);
    } else if (b == kBackspace || b == kDelete) {
      keys.push_back(zembench::kBackspaceKey);
    } else {
      keys.push_back(zembench::character_key(b));
    }
  }
  return keys;
}

// The bytes a person types to give these keys again, reading them off the
// screen: the letters as the UTF-8 of their glyphs.
std::string typed_again(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    if (key == zembench::kEnterKey) {
      text.push_back(static_cast<char>(kCarriageReturn));
    } else if (key.ascii >= kFirstLetter) {
      zembench::append_glyph_utf8(text, key.ascii);
    } else {
      text.push_back(static_cast<char>(key.ascii));
    }
  }
  return text;
}

void check_key_decoder(std::string_view bytes, std::uint8_t how) {
  const std::vector<Key> keys = decode({bytes});
  require(decode(reads_of(bytes, how)) == keys);

  require(!keys.empty() && keys.size() <= bytes.size() + 1);
  require(keys.back() == zembench::kEndOfInputKey);
  std::vector<Key> plain;
  std::vector<Key> typed;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    const Key& key = keys[i];
    require(!key.end_of_input);
    if (key.ascii < kFirstLetter) {
      plain.push_back(key);
    } else {
      require(key.scan == 0);
    }
    typed.push_back(key);
  }
  require(plain == keys_of_plain_bytes(bytes));

  const std::string again = typed_again(typed);
  std::vector<Key> expected = typed;
  expected.push_back(zembench::kEndOfInputKey);
  require(decode({again}) == expected);
}

// The reads arrive at read_gap_ns apart, each after the waits that ran out.
std::vector<Key> decode_from_terminal(const std::vector<std::string_view>& reads,
                                      std::int64_t read_gap_ns) {
  zembench::TerminalKeyDecoder decoder;
  std::vector<Key> keys;
  std::int64_t now_ns = 0;
  for (std::string_view read : reads) {
    decoder.expire(now_ns, keys);
    decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(read.data()), read.size()), now_ns,
                 keys);
    now_ns += read_gap_ns;
  }
  decoder.finish(keys);
  return keys;
}

void check_terminal_key_decoder(std::string_view bytes, std::uint8_t how) {
  const std::vector<Key> keys = decode_from_terminal({bytes}, 0);
  require(decode_from_terminal(reads_of(bytes, how), 0) == keys);
  if (bytes.find('\x1b') == std::string_view::npos) require(keys == decode({bytes}));
  const std::vector<Key> late =
      decode_from_terminal(reads_of(bytes, how), zembench::TerminalKeyDecoder::kSequenceWait_ns);
  for (const std::vector<Key>* k : {&keys, &late}) {
    require(!k->empty() && k->size() <= bytes.size() + 1);
    require(k->back() == zembench::kEndOfInputKey);
    for (std::size_t i = 0; i + 1 < k->size(); ++i) require(!(*k)[i].end_of_input);
  }
}

void check_terminal_input(std::string_view bytes, std::uint8_t how) {
  zembench::TerminalInput whole;
  std::string once = whole.convert(bytes);
  once += whole.finish();
  zembench::TerminalInput pieces;
  std::string cut;
  for (std::string_view read : reads_of(bytes, how)) cut += pieces.convert(read);
  cut += pieces.finish();
  require(cut == once);

  constexpr std::uint8_t kFirstLeadByte = 0xC2;
  std::string plain_in;
  std::size_t letters = 0;
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == kLineFeed) plain_in.push_back(static_cast<char>(kCarriageReturn));
    if (b < kFirstLetter && c != '?') plain_in.push_back(c);
    if (b >= kFirstLeadByte) ++letters;
  }
  std::string plain_out;
  std::size_t marks_out = 0;
  for (char c : once) {
    if (c == '?') {
      ++marks_out;
    } else if (static_cast<std::uint8_t>(c) < kFirstLetter) {
      plain_out.push_back(c);
    }
  }
  require(plain_out == plain_in);
  require(marks_out <=
          static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '?')) + letters);
  require(once.size() <= 2 * bytes.size());
}

// Each group of three bytes as a code point, as curses answers a typed
// character; each group of two as a curses key code.
void check_curses_keys(std::string_view bytes) {
  constexpr char32_t kCodePoints = 0x110000;
  for (std::size_t at = 0; at + 3 <= bytes.size(); at += 3) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i]));
    };
    const char32_t code = ((byte(0) << 16) | (byte(1) << 8) | byte(2)) % kCodePoints;
    const std::optional<Key> key = zembench::key_for_curses(false, code);
    if (code < kFirstLetter) {
      require(key.has_value());
      continue;
    }
    if (!key) continue;
    require(key->ascii >= kFirstLetter && key->scan == 0);
    require(zembench::kCp437[key->ascii] == code);
  }
  for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2) {
    const auto code = static_cast<std::uint32_t>((static_cast<std::uint8_t>(bytes[at]) << 8) |
                                                 static_cast<std::uint8_t>(bytes[at + 1]));
    const std::optional<Key> key = zembench::key_for_curses(true, code);
    if (!key) continue;
    require(*key == zembench::kEnterKey || *key == zembench::kBackspaceKey ||
            (key->ascii == 0 && key->scan != 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t how = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  check_key_decoder(bytes, how);
  check_terminal_input(bytes, how);
  check_terminal_key_decoder(bytes, how);
  check_curses_keys(bytes);
  return 0;
}
