// The programs in a terminal under bad conditions: glyphs typed that code
// page 437 shows on control positions, a stop from outside and the
// continue after it, and a terminal whose output nobody reads.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host_test_support.h"
#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

using Rows = std::vector<std::string>;

const std::string kPrompt = "Kennbuchstaben des Benchmarks eingeben: ";
// The prompt row as the screen shows it, trailing blank removed.
const std::string kPromptShown = "Kennbuchstaben des Benchmarks eingeben:";

bool has_row(const Rows& rows, const std::string& row) {
  for (const std::string& r : rows) {
    if (r == row) return true;
  }
  return false;
}

bool holds(const Rows& rows, const std::string& text) {
  for (const std::string& r : rows) {
    if (r.find(text) != std::string::npos) return true;
  }
  return false;
}

class TerminalConditionsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    program_[0] = program_from_environment("ZEMBENCH1");
    program_[1] = program_from_environment("ZEMBENCH2");
    ASSERT_FALSE(program_[0].empty() || program_[1].empty()) << "the programs are not known";
  }
  const std::string& program(int edition) const { return program_[edition - 1]; }

  // A tmux pane running the program (after `environment`, settings for
  // env), its process id written to a file.
  std::string command(int edition, const std::string& pid_file,
                      const std::string& environment = "") const {
    return "sh -c " +
           shell_quote("echo $$ > " + shell_quote(pid_file) + "; exec " +
                       (environment.empty() ? "" : "env " + environment + " ") +
                       shell_quote(program(edition))) +
           "; echo \"[exit $?]\"; exec sleep 600";
  }
  bool tmux_available() {
    RunOptions probe;
    probe.argv = {"tmux", "-V"};
    probe.timeout = 10s;
    return run_program(probe).exited;
  }

  std::string program_[2];
};

pid_t read_pid(const std::string& file) {
  pid_t pid = 0;
  wait_until(
      [&] {
        std::ifstream(file) >> pid;
        return pid > 0;
      },
      10s);
  return pid;
}

// Stops the program from outside and does to its terminal what a shell
// does meanwhile: its line mode set, a line of its own written.
void stop_while_the_shell_writes(TmuxTerminal& terminal, pid_t pid, int tty) {
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(wait_until(
      [&] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string field;
        for (int i = 0; i < 3 && stat >> field; ++i) {
        }
        return field == "T";
      },
      10s));
  // What the shell does with the terminal meanwhile.
  struct termios modes {};
  ASSERT_EQ(::tcgetattr(tty, &modes), 0);
  modes.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(::tcsetattr(tty, TCSANOW, &modes), 0);
  const std::string shell_line = "\r\n$ the shell was here\r\n";
  ASSERT_EQ(::write(tty, shell_line.data(), shell_line.size()),
            static_cast<ssize_t>(shell_line.size()));
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return holds(r, "the shell was here");
  })) << terminal.dump();
}

// The program's own modes are set again on the terminal.
bool key_mode_is_back(int tty) {
  return wait_until(
      [&] {
        struct termios now {};
        return ::tcgetattr(tty, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0;
      },
      10s);
}

// Stops the program whose pid is in pid_file while the shell writes, then
// continues it; its own modes must come back.
void stop_and_continue_from_outside(TmuxTerminal& terminal, const std::string& pid_file) {
  const pid_t pid = read_pid(pid_file);
  ASSERT_GT(pid, 0);
  const int tty = ::open(terminal.pane_tty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(tty, 0) << terminal.pane_tty();
  stop_while_the_shell_writes(terminal, pid, tty);
  if (!::testing::Test::HasFatalFailure()) {
    EXPECT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_TRUE(key_mode_is_back(tty)) << "the program's own modes are not set again";
  }
  ::close(tty);
}

// The typed glyphs of the bytes 08h, 0Dh, 0Ah and 1Bh are no keys of the
// line editor: they neither erase, end nor empty the line.  The real keys
// still do.
TEST_F(TerminalConditionsE2e, GlyphsOnControlPositionsAreNoEditingKeys) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not available";
  TempDir dir;
  const std::string pid_file = (dir.path() / "pid").string();
  TmuxTerminal terminal(command(1, pid_file));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return holds(r, kPromptShown); }))
      << terminal.dump();

  terminal.type("xi");
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return has_row(r, kPrompt + "xi"); }))
      << terminal.dump();
  // Inverse bullet, inverse circle, eighth note, left arrow, house.
  terminal.type("\u25D8\u25D9\u266A\u2190\u2302");
  terminal.type("r");
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return has_row(r, kPrompt + "xir"); }))
      << terminal.dump();
  EXPECT_FALSE(holds(terminal.screen(), "start")) << "a glyph ended the line\n" << terminal.dump();

  terminal.send_keys({"BSpace", "BSpace"});
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return has_row(r, kPrompt + "x"); }))
      << terminal.dump();
  terminal.send_keys({"Escape"});
  terminal.type("a");
  terminal.send_keys({"Enter"});
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return holds(r, "[exit 0]"); }))
      << terminal.dump();
}

// Stopped from outside (SIGSTOP), edition 1 leaves the terminal to the
// shell, which sets its own modes and prints over the screen.  When it is
// continued it sets its modes again and draws its screen anew.
TEST_F(TerminalConditionsE2e, EditionOneContinuedAfterAStopFromOutsideTakesItsTerminalBack) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not available";
  TempDir dir;
  const std::string pid_file = (dir.path() / "pid").string();
  TmuxTerminal terminal(command(1, pid_file));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return holds(r, kPromptShown); }))
      << terminal.dump();
  stop_and_continue_from_outside(terminal, pid_file);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return !holds(r, "the shell was here") && holds(r, kPromptShown);
  })) << "the screen is not drawn anew\n"
      << terminal.dump();

  // A key arrives at once, without Enter, and is echoed once.
  terminal.type("i");
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return has_row(r, kPrompt + "i"); }))
      << terminal.dump();
  terminal.send_keys({"Enter"});
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return has_row(r, "Finish 20000"); }))
      << terminal.dump();
  terminal.type("a");
  terminal.send_keys({"Enter"});
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return holds(r, "[exit 0]"); }))
      << terminal.dump();
}

// At a dumb terminal edition 1 shows the row being typed on a line of its
// own.  Continued after a stop, it sets its character mode again and shows
// the row anew below what the shell wrote, so that the person sees the
// prompt and the letters typed before it.
TEST_F(TerminalConditionsE2e, EditionOneAtADumbTerminalShowsItsRowAgainAfterAStop) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not available";
  TempDir dir;
  const std::string pid_file = (dir.path() / "pid").string();
  TmuxTerminal terminal(command(1, pid_file, "TERM=dumb"));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return holds(r, kPromptShown); }))
      << terminal.dump();
  terminal.type("x");
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return has_row(r, kPrompt + "x"); }))
      << terminal.dump();
  stop_and_continue_from_outside(terminal, pid_file);
  if (HasFatalFailure()) return;
  const auto row_below_the_shell = [](const std::string& row) {
    return [row](const Rows& r) {
      bool shell_seen = false;
      for (const std::string& line : r) {
        if (line.find("the shell was here") != std::string::npos) shell_seen = true;
        if (shell_seen && line == row) return true;
      }
      return false;
    };
  };
  EXPECT_TRUE(terminal.wait_for_screen(row_below_the_shell(kPrompt + "x")))
      << "the typed row is not shown again\n"
      << terminal.dump();

  // A key arrives at once, without Enter, and is echoed once.
  terminal.type("i");
  EXPECT_TRUE(terminal.wait_for_screen(row_below_the_shell(kPrompt + "xi"))) << terminal.dump();
  terminal.send_keys({"BSpace", "BSpace"});
  terminal.type("a");
  terminal.send_keys({"Enter"});
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return holds(r, "[exit 0]"); }))
      << terminal.dump();
}

// The calls a program sleeps in while it waits for a key, and while its
// output is held back.
const std::initializer_list<long> kKeyWaits = {
#ifdef SYS_poll
    SYS_poll,
#endif
#ifdef SYS_select
    SYS_select,
#endif
    SYS_ppoll, SYS_pselect6, SYS_read};
const std::initializer_list<long> kWrites = {SYS_write, SYS_writev};

// A terminal whose output nobody reads (a hung remote connection): the
// program blocks in its output, and one SIGTERM still ends it, with the
// terminal's modes given back.
TEST_F(TerminalConditionsE2e, OneTerminationRequestEndsAProgramWhoseTerminalIsNeverRead) {
  struct Case {
    int edition;
    const char* input;    // typed at the pseudo-terminal
    const char* cgasnow;  // the retrace wait keeps edition 1's screen busy
    // Whether the program comes to sleep in a write: edition 2's does;
    // edition 1 goes on waiting for the retrace between its short writes,
    // which the terminal's buffers go on taking for a long while.
    bool sleeps_in_write;
  };
  const Case cases[] = {{1, "x\r", "y", false}, {2, "xxxxxxxxxxxxxxxxxxxx\n", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    int master = -1;
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      ::setenv("CGASNOW", c.cgasnow, 1);
      ::execl(program(c.edition).c_str(), program(c.edition).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    char slave_name[256] = {};
    ASSERT_EQ(::ptsname_r(master, slave_name, sizeof slave_name), 0);
    const int slave = ::open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    // The menu is out when its prompt has come and the program sleeps
    // waiting for a key, in its own modes (edition 1) or in the line mode
    // (edition 2); then the choice is typed.  The menu is read, what comes
    // after it never is.
    std::string menu;
    EXPECT_TRUE(wait_until(
        [&] {
          char buffer[4096];
          pollfd p{master, POLLIN, 0};
          while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            menu.append(buffer, static_cast<std::size_t>(n));
          }
          return menu.find("eingeben:") != std::string::npos;
        },
        20s))
        << menu;
    EXPECT_TRUE(testing::sleeping_in(pid, pid, kKeyWaits)) << "the program waits for no key";
    ASSERT_EQ(::write(master, c.input, std::strlen(c.input)),
              static_cast<ssize_t>(std::strlen(c.input)));
    // Nobody reads: the output piles up until the program's writes block
    // (the terminal's buffer holds some 4 KiB).
    constexpr int kFull_bytes = 4000;
    int pending = 0, before = -1;
    EXPECT_TRUE(wait_until(
        [&] {
          before = pending;
          ::ioctl(master, FIONREAD, &pending);
          return pending >= kFull_bytes && pending == before;
        },
        60s, 300ms))
        << pending;
    if (c.sleeps_in_write) {
      EXPECT_TRUE(testing::sleeping_in(pid, pid, kWrites)) << "the program's output is not held";
    }

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    const bool ended = wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20s);
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "one SIGTERM did not end the program";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    struct termios modes {};
    ASSERT_EQ(::tcgetattr(slave, &modes), 0);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    ::close(slave);
    ::close(master);
  }
}

}  // namespace
}  // namespace zembench::e2e
