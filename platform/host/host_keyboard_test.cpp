#include "platform/host/host_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/emu/pc_keys.h"
#include "platform/host/host_test_support.h"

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
  const std::vector<Key> expected = {{'i', 0x17}, kEnterKey, kBackspaceKey, kEndOfInputKey,
                                     kEndOfInputKey};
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

// Standard input may be in non-blocking mode (the flag belongs to the open
// file, which other processes share): an empty read then is a wait for the
// next key, never the end of input.
TEST(ByteStreamKeyboard, ANonBlockingInputWaitsForTheKeyInsteadOfEnding) {
  Pipe in;
  ASSERT_EQ(::fcntl(in.r(), F_SETFL, ::fcntl(in.r(), F_GETFL) | O_NONBLOCK), 0);
  ByteStreamKeyboard keyboard(in.r(), nullptr);
  EXPECT_FALSE(keyboard.key_waiting());
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    put(in.w(), "a");
    in.write_end->reset();
  });
  const Key first = keyboard.read_key();
  typist.join();
  EXPECT_EQ(first, (Key{'a', 0x1E}));
  EXPECT_TRUE(keyboard.read_key().end_of_input);
}

}  // namespace
}  // namespace zembench
