/*
 * Raises the real signals in the test process and watches the flags, the wake pipe and the
 * handlers. The handlers and flags belong to the whole process, so each test runs its own undo
 * stack, and the flag tests first clear what an earlier signal left. The standard-input case needs
 * a process of its own, since it closes descriptor 0.
 */
#include "platform/host/resize_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/undo_stack.h"

namespace zembench {
namespace {

TEST(ResizeSignals, UndoingThemGivesBackTheDispositionsAndClosesTheWakePipe) {
  struct sigaction winch_before {};
  struct sigaction cont_before {};
  ASSERT_EQ(::sigaction(SIGWINCH, nullptr, &winch_before), 0);
  ASSERT_EQ(::sigaction(SIGCONT, nullptr, &cont_before), 0);
  {
    UndoStack undo;
    install_resize_signals(undo);
    struct sigaction during {};
    ::sigaction(SIGWINCH, nullptr, &during);
    // Only the handler pointers are compared, not the masks or flags.
    EXPECT_NE(during.sa_handler, winch_before.sa_handler);
    ::sigaction(SIGCONT, nullptr, &during);
    EXPECT_NE(during.sa_handler, cont_before.sa_handler);
    EXPECT_GE(resize_wake_fd(), 0);
    undo.run();
  }
  struct sigaction after {};
  ::sigaction(SIGWINCH, nullptr, &after);
  EXPECT_EQ(after.sa_handler, winch_before.sa_handler);
  ::sigaction(SIGCONT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, cont_before.sa_handler);
  EXPECT_EQ(resize_wake_fd(), -1);
}

TEST(ResizeSignals, AResizeRaisesTheFlagAndWakesTheReader) {
  UndoStack undo;
  install_resize_signals(undo);
  take_resize();
  ::raise(SIGWINCH);
  EXPECT_TRUE(take_resize());
  // The first call cleared the flag, so one signal is answered once.
  EXPECT_FALSE(take_resize());
  pollfd p{resize_wake_fd(), POLLIN, 0};
  // Taking the flag did not empty the pipe. The timeout of 0 makes poll() answer at once instead
  // of waiting.
  EXPECT_EQ(::poll(&p, 1, 0), 1);
  drain_resize_wake();
  EXPECT_EQ(::poll(&p, 1, 0), 0);
  undo.run();
}

TEST(ResizeSignals, AContinueRaisesTheResizeAndContinueFlagsAndWakesTheReader) {
  UndoStack undo;
  install_resize_signals(undo);
  take_resize();
  take_continued();
  ::raise(SIGCONT);
  EXPECT_TRUE(take_continued());
  EXPECT_FALSE(take_continued());
  EXPECT_TRUE(take_resize());
  pollfd p{resize_wake_fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 1);
  drain_resize_wake();
  undo.run();
}

// Started with standard input closed, the wake pipe stays off descriptor 0,
// where the keyboard would otherwise read it.
TEST(ResizeSignalsDeathTest, TheWakePipeNeverTakesAStandardDescriptor) {
  // The statement runs in a child process, so the runner keeps its standard input. fcntl() failing
  // on descriptor 0 shows that it is still free, and 7 tells success from 8 and from an ordinary
  // exit.
  EXPECT_EXIT(
      {
        ::close(0);
        UndoStack undo;
        install_resize_signals(undo);
        const bool off = resize_wake_fd() > 2 && ::fcntl(0, F_GETFD) < 0;
        ::_exit(off ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace zembench
