/*
 * Plays timed reads and timeouts into a TerminalKeyDecoder and compares the keys with those
 * expected. Times are plain numbers passed to feed and expire, so no test waits for a clock. The
 * table test covers whole, split, broken and abandoned sequences; the other two cover a sequence
 * that grows too long and the deadline that a held Esc sets.
 */
#include "platform/keys/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/pc_keys.h"

namespace zembench {
namespace {

constexpr std::int64_t kMs = 1'000'000;
// 50 ms, from kEscDelay_ms; cases written in terms of it stay at the edge of the wait if the delay
// changes.
constexpr std::int64_t kWait_ms = TerminalKeyDecoder::kSequenceWait_ns / kMs;

// A read of these bytes at a moment, or (bytes empty, read false) the
// moment a wait for more bytes ran out.
struct Step {
  std::string bytes;
  std::int64_t at_ms;
  // True by default, so a case can write a read as its bytes and time alone; timeout_at is what
  // sets it to false.
  bool read = true;
};
Step timeout_at(std::int64_t at_ms) { return {"", at_ms, false}; }

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Key> keys;  // before the end-of-input key
};

const Key kLeft = extended_key(scan::kLeft);
const Key kI{'i', 0x17};
const Key kA{'a', 0x1E};
const Key kOpenBracket{'[', 0x1A};
const Key kCapitalD{'D', 0x20};
const Key kCapitalO{'O', 0x18};

// The wait counts from the Esc and is over at exactly 50 ms: a timeout at 49 leaves the Esc held,
// and [D still completes the left arrow. A byte that fits no sequence releases the held bytes and
// is then looked at afresh, so in Esc Esc [ D the first Esc is a key and the second starts the
// arrow. CSI 200 ~ is complete but unknown, so it is swallowed whole and the i after it is typed.
// F5 is F1's scan code plus 4, 3Bh + 4 = 3Fh; F12 lies outside that run.
const SequenceCase kCases[] = {
    // The keys the line editor takes, in both forms the terminals send.
    {"left arrow (CSI)", {{"\x1b[D", 0}}, {kLeft}},
    {"left arrow (SS3, application mode)", {{"\x1bOD", 0}}, {kLeft}},
    {"left arrow split over reads in time", {{"\x1b", 0}, {"[", 10}, {"D", 20}}, {kLeft}},
    {"letters around a left arrow", {{"ai\x1b[Di", 0}}, {kA, kI, kLeft, kI}},
    {"two left arrows in one read", {{"\x1b[D\x1b[D", 0}}, {kLeft, kLeft}},
    {"Ctrl+left arrow", {{"\x1b[1;5D", 0}}, {extended_key(0x73)}},
    {"Alt+left arrow", {{"\x1b[1;3D", 0}}, {extended_key(0x9B)}},
    // The other keys of the cursor block and the function keys: the PC keys
    // the full screen reports for them.
    {"up, down, right",
     {{"\x1b[A\x1b[B\x1bOC", 0}},
     {extended_key(scan::kUp), extended_key(scan::kDown), extended_key(scan::kRight)}},
    {"Home and End in three forms",
     {{"\x1b[H\x1bOF\x1b[1~\x1b[4~", 0}},
     {extended_key(scan::kHome), extended_key(scan::kEnd), extended_key(scan::kHome),
      extended_key(scan::kEnd)}},
    {"Insert and Delete",
     {{"\x1b[2~\x1b[3~", 0}},
     {extended_key(scan::kInsert), extended_key(scan::kDelete)}},
    {"Page Up and Page Down",
     {{"\x1b[5~\x1b[6~", 0}},
     {extended_key(scan::kPageUp), extended_key(scan::kPageDown)}},
    {"F1 as SS3, F1 as CSI, F1 of the Linux console",
     {{"\x1bOP\x1b[11~\x1b[[A", 0}},
     {extended_key(scan::kF1), extended_key(scan::kF1), extended_key(scan::kF1)}},
    {"F5, F10, F12",
     {{"\x1b[15~\x1b[21~\x1b[24~", 0}},
     {extended_key(scan::kF1 + 4), extended_key(scan::kF1 + 9), extended_key(0x86)}},
    {"a sequence of a key the PC lacks gives nothing", {{"\x1b[200~i", 0}}, {kI}},
    // Esc on its own.
    {"a lone Esc at the end of input", {{"\x1b", 0}}, {kEscKey}},
    {"a lone Esc once the wait ran out", {{"\x1b", 0}, timeout_at(kWait_ms)}, {kEscKey}},
    {"a lone Esc, then a letter read after the wait",
     {{"\x1b", 0}, {"i", kWait_ms}},
     {kEscKey, kI}},
    {"Esc, then [ and D typed after the wait",
     {{"\x1b", 0}, {"[D", kWait_ms + 1}},
     {kEscKey, kOpenBracket, kCapitalD}},
    {"Esc [ held past the wait",
     {{"\x1b[", 0}, timeout_at(kWait_ms), {"D", kWait_ms + 5}},
     {kEscKey, kOpenBracket, kCapitalD}},
    {"a wait that has not run out keeps the Esc",
     {{"\x1b", 0}, timeout_at(kWait_ms - 1), {"[D", kWait_ms - 1}},
     {kLeft}},
    {"Esc followed by a letter (Alt+letter)", {{"\x1bi", 0}}, {kEscKey, kI}},
    {"Esc Esc", {{"\x1b\x1b", 0}}, {kEscKey, kEscKey}},
    {"Esc Esc and a left arrow", {{"\x1b\x1b[D", 0}}, {kEscKey, kLeft}},
    {"Esc O and Enter is no sequence", {{"\x1bO\r", 0}}, {kEscKey, kCapitalO, kEnterKey}},
    {"Esc [ and Backspace is no sequence",
     {{"\x1b[\x7f", 0}},
     {kEscKey, kOpenBracket, kBackspaceKey}},
    {"Esc before a UTF-8 letter", {{"\x1b\xc3\xb6", 0}}, {kEscKey, {0x94, 0}}},
    {"a letter cut off by an Esc comes first", {{"\xc3\x1b[D", 0}}, {{0xC3, 0}, kLeft}},
    // What the byte decoder does stays: line ends and Backspace.
    {"Enter and Backspace", {{"i\r\n\x7f\b", 0}}, {kI, kEnterKey, kBackspaceKey, kBackspaceKey}},
};

TEST(TerminalKeyDecoder, SequencesAndTimesBecomeKeys) {
  for (const SequenceCase& c : kCases) {
    TerminalKeyDecoder decoder;
    std::vector<Key> keys;
    for (const Step& step : c.steps) {
      if (step.read) {
        // feed expires held bytes by itself before it takes new ones, so a late read needs no
        // timeout step before it.
        decoder.feed(
            std::span(reinterpret_cast<const std::uint8_t*>(step.bytes.data()), step.bytes.size()),
            step.at_ms * kMs, keys);
      } else {
        decoder.expire(step.at_ms * kMs, keys);
      }
    }
    // Releases an Esc still held when the steps end, then adds the end-of-input key.
    decoder.finish(keys);
    std::vector<Key> expected = c.keys;
    expected.push_back(kEndOfInputKey);
    EXPECT_EQ(keys, expected) << c.name;
  }
}

// Parameters beyond any key's sequence: the bytes are typed as they came.
TEST(TerminalKeyDecoder, AnEndlessSequenceIsNoKey) {
  // classify_escape_sequence gives up above 16 bytes. Esc, [ and 14 digits fill that; the 15th
  // digit makes 17, the held 16 are typed, and with nothing held the remaining digits and the D
  // are typed directly.
  const std::string digits(30, '1');
  const std::string bytes = "\x1b[" + digits + "D";
  TerminalKeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0,
               keys);
  decoder.finish(keys);
  std::vector<Key> expected = {kEscKey, kOpenBracket};
  expected.insert(expected.end(), digits.size(), Key{'1', 0x02});
  expected.push_back(kCapitalD);
  expected.push_back(kEndOfInputKey);
  EXPECT_EQ(keys, expected);
}

TEST(TerminalKeyDecoder, TheDeadlineIsTheWaitAfterTheEsc) {
  TerminalKeyDecoder decoder;
  std::vector<Key> keys;
  EXPECT_EQ(decoder.deadline_ns(), std::nullopt);
  const std::string esc_bracket = "i\x1b[";
  decoder.feed(
      std::span(reinterpret_cast<const std::uint8_t*>(esc_bracket.data()), esc_bracket.size()),
      7 * kMs, keys);
  EXPECT_EQ(keys, (std::vector<Key>{kI}));
  // The i is typed at once and starts no wait. The Esc read at 7 ms does, so the deadline is 7 +
  // 50 = 57 ms, and the [ does not move it.
  EXPECT_EQ(decoder.deadline_ns(), 7 * kMs + TerminalKeyDecoder::kSequenceWait_ns);
  // Exactly at the deadline is late enough, and both held bytes come out.
  decoder.expire(7 * kMs + TerminalKeyDecoder::kSequenceWait_ns, keys);
  EXPECT_EQ(keys, (std::vector<Key>{kI, kEscKey, kOpenBracket}));
  EXPECT_EQ(decoder.deadline_ns(), std::nullopt);
}

}  // namespace
}  // namespace zembench
