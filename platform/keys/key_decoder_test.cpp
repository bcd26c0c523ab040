/*
 * Feeds byte strings to a KeyDecoder and compares the keys that come out. The table test passes a
 * case's reads to one decoder in turn, ends the input and compares the whole list, so extra,
 * missing and misplaced keys all fail. A second test looks at the keys before the input ends.
 */
#include "platform/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/pc_keys.h"

namespace zembench {
namespace {

struct DecoderCase {
  const char* name;
  std::vector<std::string> reads;  // the bytes of each read of the input
  std::vector<Key> keys;           // before the end-of-input key
};

// Scan codes are written out here instead of taken from character_key, so a wrong entry in its
// table shows up as a failure.
const Key kI{'i', 0x17};
const Key kR{'r', 0x13};
const Key kCapitalA{'A', 0x1E};
const Key kSpace{' ', 0x39};

// C3h B6h is one letter, 94h in code page 437, with scan code 0; C3h followed by i is no letter,
// so C3h passes as it is and i keeps its own scan code 17h. In the last case five bytes give four
// keys, because the 0Ah after 0Dh belongs to the same Enter.
const DecoderCase kCases[] = {
    {"LF ends a line", {"i\n"}, {kI, kEnterKey}},
    {"CR ends a line", {"i\r"}, {kI, kEnterKey}},
    {"CR LF is one Enter", {"i\r\n"}, {kI, kEnterKey}},
    {"CR LF split between two reads is one Enter", {"i\r", "\nr"}, {kI, kEnterKey, kR}},
    {"two CRs are two Enters", {"\r\r"}, {kEnterKey, kEnterKey}},
    {"two LFs are two Enters", {"\n\n"}, {kEnterKey, kEnterKey}},
    {"LF CR is two Enters", {"\n\r"}, {kEnterKey, kEnterKey}},
    {"a letter between CR and LF ends the pairing", {"\rr\n"}, {kEnterKey, kR, kEnterKey}},
    {"DEL and BS are Backspace", {"\x7f\b"}, {kBackspaceKey, kBackspaceKey}},
    {"Esc is a key of its own", {"\x1b"}, {kEscKey}},
    {"letters carry the scan code of their key", {"A "}, {kCapitalA, kSpace}},
    {"a UTF-8 letter is its code page 437 character", {"\xc3\xb6"}, {{0x94, 0}}},
    {"a UTF-8 letter split between reads", {"\xc3", "\xb6i"}, {{0x94, 0}, kI}},
    {"a three-byte glyph", {"\xe2\x96\x91"}, {{0xB0, 0}}},  // light shade
    {"a byte that cannot be UTF-8 passes as it is", {"\x94"}, {{0x94, 0}}},
    {"a broken sequence passes its bytes", {"\xc3i"}, {{0xC3, 0}, kI}},
    {"an unfinished sequence at the end passes its bytes", {"\xe2\x96"}, {{0xE2, 0}, {0x96, 0}}},
    {"a code point without a glyph is dropped",
     {"\xe2\x82\xac"
      "i"},
     {kI}},  // euro sign
    {"an empty read adds nothing", {"", "i"}, {kI}},
    // The glyphs that code page 437 shows on control positions are not the
    // control keys: only the bytes themselves are.
    {"the inverse bullet (08h) is no Backspace", {"xi\u25D8\n"}, {{'x', 0x2D}, kI, kEnterKey}},
    {"the eighth note (0Dh) is no Enter", {"i\u266A"}, {kI}},
    {"the inverse circle (0Ah) is no Enter", {"\u25D9i"}, {kI}},
    {"the left arrow (1Bh) is no Esc", {"abc\u2190"}, {{'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}}},
    {"the house (7Fh) is no Backspace", {"i\u2302"}, {kI}},
    {"the smiling face (01h) is no character", {"\u263A"}, {}},
    {"the bytes keep their meaning",
     {"\x08\x0d\x0a\x1b\x7f"},
     {kBackspaceKey, kEnterKey, kEscKey, kBackspaceKey}},
};

TEST(KeyDecoder, BytesBecomeTheKeysTheyStandFor) {
  for (const DecoderCase& c : kCases) {
    // One decoder serves all reads of a case, since a CR or half a letter at the end of a read has
    // to be remembered for the next.
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const std::string& read : c.reads) {
      decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(read.data()), read.size()),
                   keys);
    }
    decoder.finish(keys);
    std::vector<Key> expected = c.keys;
    expected.push_back(kEndOfInputKey);
    EXPECT_EQ(keys, expected) << c.name;
  }
}

// Does not call finish: the Enter must come with the CR itself, not after a look at whether an LF
// follows.
TEST(KeyDecoder, KeysOfAReadArriveWithoutWaitingForTheEnd) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  const std::string read = "i\r";
  decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(read.data()), read.size()), keys);
  EXPECT_EQ(keys, (std::vector<Key>{kI, kEnterKey}));
}

}  // namespace
}  // namespace zembench
