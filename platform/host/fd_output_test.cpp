#include "platform/host/fd_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/host/exit_guard.h"
#include "platform/host/host_test_support.h"

namespace zembench {
namespace {

using testing::Pipe;

// Puts the write end in non-blocking mode and fills the pipe, so that the
// next write answers EAGAIN.  Answers the bytes it took.
std::size_t fill_non_blocking(const Pipe& pipe) {
  ::fcntl(pipe.w(), F_SETFL, ::fcntl(pipe.w(), F_GETFL) | O_NONBLOCK);
  const std::string chunk(4096, 'f');
  std::size_t filled = 0;
  for (;;) {
    const ssize_t n = ::write(pipe.w(), chunk.data(), chunk.size());
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return filled;
}

// Reads everything until the write end closes, once the writer (the
// thread `writer`) waits for the full pipe; `waited` tells whether it did.
std::string read_all_once_waiting(int fd, pid_t writer, bool& waited) {
  waited = testing::sleeping_in(writer, testing::kDescriptorWaits);
  std::string got;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(WriteFully, AFullNonBlockingDescriptorIsWaitedForNotAFailure) {
  Pipe pipe;
  const std::size_t filled = fill_non_blocking(pipe);
  ASSERT_GT(filled, 0u);
  std::string got;
  const pid_t writer = testing::this_thread_id();
  bool waited = false;
  std::thread reader([&] { got = read_all_once_waiting(pipe.r(), writer, waited); });
  const WriteOutcome outcome = write_fully(pipe.w(), "the last line\n");
  pipe.write_end->reset();
  reader.join();
  EXPECT_TRUE(waited) << "the write did not wait for the full pipe";
  EXPECT_TRUE(outcome);
  EXPECT_EQ(outcome.written, 14u);
  EXPECT_EQ(got.size(), filled + 14);
  EXPECT_EQ(got.substr(filled), "the last line\n");
}

TEST(WriteFully, AReaderThatWentAwayIsStillAFailure) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  Pipe pipe;
  fill_non_blocking(pipe);
  const pid_t writer = testing::this_thread_id();
  bool waited = false;
  std::thread closer([&] {
    waited = testing::sleeping_in(writer, testing::kDescriptorWaits);
    pipe.read_end->reset();
  });
  const WriteOutcome outcome = write_fully(pipe.w(), "x");
  const int error = errno;
  closer.join();
  EXPECT_TRUE(waited) << "the write did not wait for the full pipe";
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.error, EPIPE);
  EXPECT_EQ(error, EPIPE) << "errno tells why as well";
  EXPECT_EQ(outcome.written, 0u);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST(WriteFully, AFullDiskIsAFailureWithItsReason) {
  testing::Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (full.get() < 0) GTEST_SKIP() << "no /dev/full";
  const WriteOutcome outcome = write_fully(full.get(), "a line\n");
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.error, ENOSPC);
  EXPECT_EQ(outcome.written, 0u);
}

TEST(WriteFully, AnEmptyTextIsWrittenWithoutAWrite) {
  testing::Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (full.get() < 0) GTEST_SKIP() << "no /dev/full";
  const WriteOutcome outcome = write_fully(full.get(), "");
  EXPECT_TRUE(outcome);
  EXPECT_EQ(outcome.written, 0u);
}

// Once an ending signal has arrived, a pipe that nobody reads is given up
// after the short limit instead of holding the end: the bytes count as none
// written.
TEST(WriteFullyDeathTest, AfterAnEndingSignalAFullPipeIsGivenUp) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        install_exit_guard(undo);
        Pipe pipe;
        fill_non_blocking(pipe);
        ::fcntl(pipe.w(), F_SETFL, ::fcntl(pipe.w(), F_GETFL) & ~O_NONBLOCK);
        ::raise(SIGTERM);
        const WriteOutcome outcome = write_fully(pipe.w(), "the last line\n");
        const bool blocking = (::fcntl(pipe.w(), F_GETFL) & O_NONBLOCK) == 0;
        testing::put(2, std::to_string(outcome.written) + " written, " +
                            (outcome.error == EAGAIN ? "EAGAIN" : "another error") +
                            (blocking ? ", blocking again" : ", left non-blocking"));
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "^0 written, EAGAIN, blocking again$");
}

}  // namespace
}  // namespace zembench

namespace zembench {
namespace {

// A pipe that nobody reads takes its buffer and no more: the write gives up
// after its limit instead of waiting for a reader, and leaves the
// descriptor in blocking mode as it was.
TEST(WriteWithin, AFullPipeIsGivenUpAfterTheLimit) {
  testing::Pipe pipe;
  const std::string big(1 << 20, 'x');
  EXPECT_FALSE(write_within(pipe.w(), big, 20));
  EXPECT_EQ(::fcntl(pipe.w(), F_GETFL) & O_NONBLOCK, 0);
  const std::string taken = testing::take_available(pipe.r());
  EXPECT_GT(taken.size(), 0u);
  EXPECT_LT(taken.size(), big.size());
  EXPECT_TRUE(write_within(pipe.w(), "the rest\n", 20));
  EXPECT_EQ(testing::take_available(pipe.r()), "the rest\n");
}

}  // namespace
}  // namespace zembench
