#include "platform/host/host_keyboard.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/host/host_test_support.h"
#include "platform/keys/pc_keys.h"

namespace zembench {
namespace {

using testing::Pipe;
using testing::put;

TEST(ByteStreamKeyboard, KeysComeInOrderAndTheEndRepeats) {
  Pipe in;
  int waits = 0;
  ByteStreamKeyboard keyboard(in.r(), [&] { ++waits; });
  put(in.w(), "i\r\n\x7f");
  in.write_end->reset();
  const std::vector<Key> expected = {
      {'i', 0x17}, kEnterKey, kBackspaceKey, kEndOfInputKey, kEndOfInputKey};
  std::vector<Key> got;
  for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(keyboard.read_key());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(waits, 2);  // before the read of the bytes and before the read of the end
}

TEST(ByteStreamKeyboard, KeyWaitingLooksWithoutTakingOrBlocking) {
  Pipe in;
  ByteStreamKeyboard keyboard(in.r(), nullptr);
  EXPECT_FALSE(keyboard.key_waiting());
  put(in.w(), "ab");
  EXPECT_TRUE(keyboard.key_waiting());
  EXPECT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.read_key(), (Key{'a', 0x1E}));
  EXPECT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.read_key(), (Key{'b', 0x30}));
  EXPECT_FALSE(keyboard.key_waiting());
  in.write_end->reset();
  EXPECT_TRUE(keyboard.key_waiting());  // the end of input is there to be read
  EXPECT_TRUE(keyboard.read_key().end_of_input);
}

// From a terminal a left arrow's sequence is one key and a lone Esc is the
// Esc key once the wait for the rest has run out, with the input still open;
// from a pipe the same bytes are each their own key.
TEST(ByteStreamKeyboard, ATerminalsSequencesAreKeysAPipesBytesStayBytes) {
  const Key left = extended_key(scan::kLeft);
  for (const bool from_terminal : {true, false}) {
    SCOPED_TRACE(from_terminal ? "from a terminal" : "from a pipe");
    Pipe in;
    ByteStreamKeyboard keyboard(in.r(), nullptr, from_terminal);
    put(in.w(), "\x1b[Di\x1b");
    std::vector<Key> got;
    const std::size_t count = from_terminal ? 3 : 5;
    for (std::size_t i = 0; i < count; ++i) got.push_back(keyboard.read_key());
    const std::vector<Key> expected =
        from_terminal ? std::vector<Key>{left, {'i', 0x17}, kEscKey}
                      : std::vector<Key>{kEscKey, {'[', 0x1A}, {'D', 0x20}, {'i', 0x17}, kEscKey};
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(keyboard.key_waiting());
  }
}

// Standard input may be in non-blocking mode (the flag belongs to the open
// file, which other processes share): an empty read then is a wait for the
// next key, never the end of input.
TEST(ByteStreamKeyboard, ANonBlockingInputWaitsForTheKeyInsteadOfEnding) {
  Pipe in;
  ASSERT_EQ(::fcntl(in.r(), F_SETFL, ::fcntl(in.r(), F_GETFL) | O_NONBLOCK), 0);
  ByteStreamKeyboard keyboard(in.r(), nullptr);
  EXPECT_FALSE(keyboard.key_waiting());
  const pid_t reader = testing::this_thread_id();
  bool waited = false;
  std::thread typist([&] {
    waited = testing::sleeping_in(reader, testing::kDescriptorWaits);
    put(in.w(), "a");
    in.write_end->reset();
  });
  const Key first = keyboard.read_key();
  typist.join();
  EXPECT_TRUE(waited) << "the keyboard did not wait for the key";
  EXPECT_EQ(first, (Key{'a', 0x1E}));
  EXPECT_TRUE(keyboard.read_key().end_of_input);
}

}  // namespace
}  // namespace zembench
