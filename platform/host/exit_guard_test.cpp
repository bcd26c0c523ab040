#include "platform/host/exit_guard.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>

#include "platform/host/host_test_support.h"

namespace zembench {
namespace {

using testing::put;

struct EndingCase {
  const char* name;
  int signal_number;
};

const EndingCase kEndingSignals[] = {
    {"the terminal went away", SIGHUP},
    {"an interrupt sent from outside", SIGINT},
    {"a termination request", SIGTERM},
    {"a quit request", SIGQUIT},
};

// Inside a blocking wait the signal ends the process at once.
TEST(ExitGuardDeathTest, AnEndingSignalInAWaitUndoesTheChangesAndEndsTheProcessBySignal) {
  for (const EndingCase& c : kEndingSignals) {
    EXPECT_EXIT(
        {
          UndoStack undo;
          undo.push([] { put(2, "terminal restored"); });
          install_exit_guard(undo);
          {
            const SignalWait waiting;
            ::raise(c.signal_number);
            put(2, ", survived the wait");
          }
          ::_exit(0);
        },
        ::testing::KilledBySignal(c.signal_number), "^terminal restored$")
        << c.name;
  }
}

// Elsewhere the program may be inside curses or the allocator: the signal
// is noted, the program goes on to its next safe point, and ends there.
TEST(ExitGuardDeathTest, AnEndingSignalOutsideAWaitEndsTheProcessAtTheNextSafePoint) {
  for (const EndingCase& c : kEndingSignals) {
    EXPECT_EXIT(
        {
          UndoStack undo;
          undo.push([] { put(2, "terminal restored"); });
          install_exit_guard(undo);
          ::raise(c.signal_number);
          put(2, "went on, ");
          signal_safe_point();
          put(2, ", survived the safe point");
          ::_exit(0);
        },
        ::testing::KilledBySignal(c.signal_number), "^went on, terminal restored$")
        << c.name;
  }
}

// A program that never reaches a safe point (stuck in a loop) still ends on
// the second signal of the same kind; a wait begun after a noted signal
// does not hold it back either.
TEST(ExitGuardDeathTest, ANotedSignalIsNotHeldBackByASecondOneOrAWait) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, "terminal restored"); });
        install_exit_guard(undo);
        ::raise(SIGTERM);
        put(2, "went on, ");
        ::raise(SIGTERM);
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^went on, terminal restored$");
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, "terminal restored"); });
        install_exit_guard(undo);
        ::raise(SIGHUP);
        const SignalWait waiting;
        put(2, ", survived the wait");
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "^terminal restored$");
}

// The program's own end does not swallow a signal noted before it.
TEST(ExitGuardDeathTest, ANotedSignalEndsTheProcessAfterTheNormalEnd) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, "terminal restored"); });
        install_exit_guard(undo);
        ::raise(SIGINT);
        exit_process(undo, 0);
      },
      ::testing::KilledBySignal(SIGINT), "^terminal restored$");
}

TEST(ExitGuardDeathTest, StdTerminateUndoesTheChangesBeforeItAborts) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, "terminal restored"); });
        install_exit_guard(undo);
        std::terminate();
      },
      ::testing::KilledBySignal(SIGABRT), "terminal restored");
}

TEST(ExitGuardDeathTest, ExitProcessRunsEachReverseOnceNewestFirst) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, "b"); });
        install_exit_guard(undo);
        undo.push([] { put(2, "a"); });
        exit_process(undo, 3);
      },
      ::testing::ExitedWithCode(3), "^ab$");
}

// A signal that arrives while the normal end runs the stack waits until the
// whole stack has run, and then still ends the process as it would have.
TEST(ExitGuardDeathTest, ASignalDuringTheNormalEndWaitsUntilEveryChangeIsUndone) {
  for (const EndingCase& c : kEndingSignals) {
    EXPECT_EXIT(
        {
          UndoStack undo;
          undo.push([] { put(2, "terminal restored"); });
          install_exit_guard(undo);
          undo.push([&c] { ::raise(c.signal_number); });
          end_exit_guard(undo);
          put(2, ", survived");
          ::_exit(0);
        },
        ::testing::KilledBySignal(c.signal_number), "^terminal restored$")
        << c.name;
  }
}

TEST(ExitGuardDeathTest, AWriteToAClosedPipeAnswersAnErrorInsteadOfEndingTheProcess) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        install_exit_guard(undo);
        int fds[2];
        if (::pipe(fds) != 0) ::_exit(2);
        ::close(fds[0]);
        const bool refused = ::write(fds[1], "x", 1) < 0 && errno == EPIPE;
        ::_exit(refused ? 5 : 6);
      },
      ::testing::ExitedWithCode(5), "");
}

TEST(ExitGuard, UndoingTheGuardGivesBackTheSignalDispositions) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    UndoStack undo;
    install_exit_guard(undo);
    struct sigaction during {};
    ::sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    undo.run();
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A failed standard output ends the process after the stack has run: a
// reader that has gone as SIGPIPE would have, anything else with one line
// on standard error and status 1.
TEST(ExitGuardDeathTest, AFailedStandardOutputEndsTheProcessAfterTheStackHasRun) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, "terminal restored"); });
        install_exit_guard(undo, "zembench1");
        standard_output_failed(EPIPE);
        put(2, ", survived");
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGPIPE), "^terminal restored$");
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, "terminal restored\n"); });
        install_exit_guard(undo, "zembench2");
        standard_output_failed(ENOSPC);
        put(2, "survived");
        ::_exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^terminal restored\nzembench2: standard output: No space left on device\n$");
}

// A reverse that writes to the failed output while the stack runs does not
// start the end again; the normal end takes a failure met in its stack.
TEST(ExitGuardDeathTest, AnOutputFailureDuringTheEndEndsItWithStatusOne) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        install_exit_guard(undo, "zembench1");
        undo.push([] {
          standard_output_failed(EIO);
          put(2, "the last line dropped\n");
        });
        exit_process(undo, 0);
      },
      ::testing::ExitedWithCode(1),
      "^the last line dropped\nzembench1: standard output: Input/output error\n$");
}

// The cleanups run first on every end by a signal, also when the signal
// ends the process from inside a wait; the normal end leaves them alone.
TEST(ExitGuardDeathTest, SignalCleanupsRunBeforeTheStackOnAnEndBySignalOnly) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, " terminal restored"); });
        install_exit_guard(undo);
        add_signal_cleanup(
            undo, [](void* what) { put(2, static_cast<const char*>(what)); },
            const_cast<char*>("test file removed,"));
        const SignalWait waiting;
        ::raise(SIGTERM);
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^test file removed, terminal restored$");
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, "terminal restored"); });
        install_exit_guard(undo);
        add_signal_cleanup(
            undo, [](void*) { put(2, "test file removed, "); }, nullptr);
        exit_process(undo, 0);
      },
      ::testing::ExitedWithCode(0), "^terminal restored$");
}

TEST(ExitGuardDeathTest, AnArrivedEndingSignalIsKnownWhileTheStackRuns) {
  EXPECT_EXIT(
      {
        UndoStack undo;
        undo.push([] { put(2, ending_signal_arrived() ? "in a hurry" : "waiting"); });
        install_exit_guard(undo);
        if (ending_signal_arrived()) put(2, "too early, ");
        ::raise(SIGQUIT);
        signal_safe_point();
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGQUIT), "^in a hurry$");
}

TEST(UndoStack, ReversesRunNewestFirstAndOnlyOnce) {
  std::string log;
  UndoStack undo;
  undo.push([&] { log += "1"; });
  undo.push([&] { log += "2"; });
  undo.push([&] {
    log += "3";
    undo.run();  // another way out starting while this one runs
  });
  undo.run();
  undo.run();
  EXPECT_EQ(log, "321");
  EXPECT_EQ(undo.size(), 0u);
}

}  // namespace
}  // namespace zembench
