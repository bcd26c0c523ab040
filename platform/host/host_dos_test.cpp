#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/host/host_test_support.h"

namespace zembench {
namespace {

using testing::Fd;
using testing::Pipe;
using testing::Pty;
using testing::put;
using testing::take_available;

constexpr std::uint16_t kWriteFault = 29;

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string read_string(HostDos& dos, DosHandle handle, std::size_t size,
                        std::uint16_t* error = nullptr) {
  std::vector<std::uint8_t> buffer(size);
  const DosResult<std::uint16_t> r = dos.read(handle, buffer);
  if (error != nullptr) *error = r.error;
  return std::string(reinterpret_cast<const char*>(buffer.data()), r.value);
}

// Ends the test program (SIGALRM) when a console read waits for input that
// never comes, instead of letting the test hang.
struct HangGuard {
  HangGuard() { ::alarm(10); }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

// A DOS whose console handles are the descriptors a test chose.
struct ConsoleDos {
  explicit ConsoleDos(std::array<int, 3> fds) : dos(files, undo, fds) {}
  HostFiles files;
  UndoStack undo;
  HostDos dos;
};

TEST(HostDosConsole, PipesCarryTheBytesUnchanged) {
  Pipe in, out;
  ConsoleDos c({in.r(), out.w(), out.w()});
  const std::string text = " (A)ufh\x94ren\r\n";
  const DosResult<std::uint16_t> written = c.dos.write(kStdOut, bytes_of(text));
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, text.size());
  EXPECT_EQ(take_available(out.r()), text);

  put(in.w(), "i\nr\x94\n");
  EXPECT_EQ(read_string(c.dos, kStdIn, 512), "i\nr\x94\n");  // no CR added, no letters changed
}

TEST(HostDosConsole, AReadFromAPipeTakesWhatTheBufferHolds) {
  Pipe in, out;
  ConsoleDos c({in.r(), out.w(), out.w()});
  put(in.w(), "abcdef");
  EXPECT_EQ(read_string(c.dos, kStdIn, 4), "abcd");
  EXPECT_EQ(read_string(c.dos, kStdIn, 4), "ef");
  in.write_end->reset();
  std::uint16_t error = 1;
  EXPECT_EQ(read_string(c.dos, kStdIn, 4, &error), "");  // the end of input
  EXPECT_EQ(error, dos_error::kNone);
}

// Standard input in non-blocking mode (the flag is shared with whatever else
// has the file open): a read with no bytes yet waits for them instead of
// answering a read fault.
TEST(HostDosConsole, ANonBlockingInputIsWaitedFor) {
  Pipe in, out;
  ::fcntl(in.r(), F_SETFL, ::fcntl(in.r(), F_GETFL) | O_NONBLOCK);
  ConsoleDos c({in.r(), out.w(), out.w()});
  const HangGuard guard;
  const pid_t reader = testing::this_thread_id();
  bool waited = false;
  std::thread typist([&] {
    waited = testing::sleeping_in(reader, testing::kDescriptorWaits);
    put(in.w(), "12\n");
  });
  std::uint16_t error = 1;
  const std::string got = read_string(c.dos, kStdIn, 512, &error);
  typist.join();
  EXPECT_TRUE(waited) << "the read did not wait for the input";
  EXPECT_EQ(got, "12\n");
  EXPECT_EQ(error, dos_error::kNone);
}

TEST(HostDosConsole, AClosedPipeAnswersAWriteFaultAndTheProgramGoesOn) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  Pipe in, out;
  ConsoleDos c({in.r(), out.w(), out.w()});
  out.read_end->reset();
  const DosResult<std::uint16_t> written = c.dos.write(kStdOut, bytes_of("x"));
  EXPECT_EQ(written.error, kWriteFault);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

// Standard output in non-blocking mode (the flag is shared with whatever
// else has the file open): a full pipe is waited for, not a short write.
TEST(HostDosConsole, AFullNonBlockingOutputTakesEveryByte) {
  Pipe in, out;
  ::fcntl(out.w(), F_SETFL, ::fcntl(out.w(), F_GETFL) | O_NONBLOCK);
  const std::string chunk(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t n; (n = ::write(out.w(), chunk.data(), chunk.size())) > 0;) {
    filled += static_cast<std::size_t>(n);
  }
  ConsoleDos c({in.r(), out.w(), out.w()});
  std::string got;
  const pid_t writer = testing::this_thread_id();
  bool waited = false;
  std::thread reader([&] {
    waited = testing::sleeping_in(writer, testing::kDescriptorWaits);
    char buffer[8192];
    for (ssize_t n; (n = ::read(out.r(), buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
  });
  const DosResult<std::uint16_t> written = c.dos.write(kStdOut, bytes_of("the result\r\n"));
  out.write_end->reset();
  reader.join();
  EXPECT_TRUE(waited) << "the write did not wait for the full pipe";
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, 12);
  EXPECT_EQ(got.size(), filled + 12);
  EXPECT_EQ(got.substr(filled), "the result\r\n");
}

TEST(HostDosConsole, AFullDiskAnswersTheCountStored) {
  Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (full.get() < 0) GTEST_SKIP() << "no /dev/full";
  Pipe in;
  ConsoleDos c({in.r(), full.get(), full.get()});
  const DosResult<std::uint16_t> written = c.dos.write(kStdOut, bytes_of("abc"));
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, 0);
}

TEST(HostDosConsole, AHandleWithoutADescriptorIsInvalid) {
  Pipe in;
  ConsoleDos c({in.r(), 1000, 1001});
  EXPECT_EQ(c.dos.write(kStdOut, bytes_of("x")).error, dos_error::kInvalidHandle);
  EXPECT_EQ(c.dos.device_info(kStdErr).error, dos_error::kInvalidHandle);
  std::uint16_t error = 0;
  ConsoleDos closed_input({1002, 1000, 1001});
  read_string(closed_input.dos, kStdIn, 8, &error);
  EXPECT_EQ(error, dos_error::kInvalidHandle);
}

struct DeviceCase {
  const char* name;
  int fd;
  bool character_device;
};

TEST(HostDosConsole, DeviceInformationMarksCharacterDevices) {
  Pipe pipe;
  Fd null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
  char path[] = "/tmp/zembench-host-XXXXXX";
  Fd file(::mkstemp(path));
  ::unlink(path);
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const DeviceCase cases[] = {
      {"a pipe", pipe.w(), false},
      {"a file", file.get(), false},
      {"/dev/null", null_device.get(), true},
      {"a terminal", pty.s(), true},
  };
  for (const DeviceCase& d : cases) {
    ConsoleDos c({d.fd, d.fd, d.fd});
    const DosResult<std::uint16_t> info = c.dos.device_info(kStdOut);
    ASSERT_TRUE(info.ok()) << d.name;
    EXPECT_EQ(is_character_device(info.value), d.character_device) << d.name;
  }
  ConsoleDos terminal({pty.s(), pty.s(), pty.s()});
  EXPECT_EQ(terminal.dos.device_info(kStdIn).value & 0x0001, 0x0001);   // console input
  EXPECT_EQ(terminal.dos.device_info(kStdOut).value & 0x0002, 0x0002);  // console output
}

// The slave side of a pseudo-terminal as a user's terminal: line mode with
// echo for input, output passed on without translation so that the test
// sees the bytes the program sent.
void set_line_mode(int fd) {
  termios t{};
  ASSERT_EQ(::tcgetattr(fd, &t), 0);
  t.c_lflag |= ICANON;
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
}

TEST(HostDosConsole, ATerminalShowsCodePage437AsItsGlyphs) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  set_line_mode(pty.s());
  ConsoleDos c({pty.s(), pty.s(), pty.s()});
  const std::string text = "(A)ufh\x94ren \xc9\xcd\r\n";
  const DosResult<std::uint16_t> written = c.dos.write(kStdOut, bytes_of(text));
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, text.size());  // the bytes the program asked for
  EXPECT_EQ(take_available(pty.m()), "(A)ufh\xc3\xb6ren \xe2\x95\x94\xe2\x95\x90\r\n");
}

// In a locale that shows only ASCII every byte still takes one column; a
// pipe keeps the bytes as they are.
TEST(HostDosConsole, ATerminalOutsideUtf8ShowsOneStandInPerByte) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  set_line_mode(pty.s());
  Pipe out;
  ConsoleDos c({pty.s(), pty.s(), out.w()});
  c.dos.set_terminal_glyphs(TerminalGlyphs([](char32_t code_point) { return code_point < 0x80; }));
  const std::string text = "(A)ufh\x94ren \xc9\xcd\r\n";
  EXPECT_EQ(c.dos.write(kStdOut, bytes_of(text)).value, text.size());
  EXPECT_EQ(take_available(pty.m()), "(A)ufhoren ??\r\n");
  EXPECT_EQ(c.dos.write(kStdErr, bytes_of(text)).value, text.size());
  EXPECT_EQ(take_available(out.r()), text);
}

TEST(HostDosConsole, ATypedLineArrivesInCodePage437WithCrLf) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  set_line_mode(pty.s());
  // A read(2) more than the one line asks for would wait for ever.
  const HangGuard guard;
  ConsoleDos c({pty.s(), pty.s(), pty.s()});
  auto type_line = [&](std::string_view line) {
    put(pty.m(), line);
    pollfd p{pty.s(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
  };
  std::uint16_t error = 1;
  type_line("\xc3\xb6r\n");
  EXPECT_EQ(read_string(c.dos, kStdIn, 512, &error), "\x94r\r\n");
  EXPECT_EQ(error, dos_error::kNone);

  // A buffer too short for the CR LF: the LF waits for the next request and
  // comes without another read of the terminal.
  type_line("ab\n");
  EXPECT_EQ(read_string(c.dos, kStdIn, 3, &error), "ab\r");
  EXPECT_EQ(read_string(c.dos, kStdIn, 3, &error), "\n");
  EXPECT_EQ(error, dos_error::kNone);
}

// A read whose bytes give no character yet is not the end of input: it reads
// on until there is a character to deliver.
struct CutLetterCase {
  const char* what;
  const char* typed;
  std::size_t buffer;
  std::vector<std::string> reads;
};

TEST(HostDosConsole, BytesThatGiveNoCharacterYetAreNotTheEndOfInput) {
  const CutLetterCase cases[] = {
      {"a letter cut by a one-byte buffer", "\xc3\xb6\n", 1, {"\x94", "\r", "\n"}},
      {"a letter cut by a two-byte buffer", "\xe2\x95\x94\n", 2, {"\xc9\r", "\n"}},
      {"a letter code page 437 lacks is a question mark", "\xe2\x82\xacx\n", 3, {"?", "x\r\n"}},
  };
  for (const CutLetterCase& t : cases) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    set_line_mode(pty.s());
    const HangGuard guard;
    ConsoleDos c({pty.s(), pty.s(), pty.s()});
    put(pty.m(), t.typed);
    pollfd p{pty.s(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1) << t.what;
    for (const std::string& expected : t.reads) {
      std::uint16_t error = 1;
      EXPECT_EQ(read_string(c.dos, kStdIn, t.buffer, &error), expected) << t.what;
      EXPECT_EQ(error, dos_error::kNone) << t.what;
    }
  }
}

TEST(HostDos, EnvironmentIsTheProcessEnvironment) {
  ASSERT_EQ(::setenv("ZEMBENCH_HOST_TEST", "Yes=1", 1), 0);
  ConsoleDos c({0, 1, 2});
  const std::vector<std::string> env = c.dos.environment();
  EXPECT_NE(std::find(env.begin(), env.end(), "ZEMBENCH_HOST_TEST=Yes=1"), env.end());
  ::unsetenv("ZEMBENCH_HOST_TEST");
}

TEST(HostDosDeathTest, TerminateUndoesTheChangesAndExitsWithTheCode) {
  EXPECT_EXIT(
      {
        ConsoleDos c({0, 1, 2});
        c.undo.push([] { put(2, "first change undone"); });
        c.undo.push([] { put(2, "second change undone, "); });
        c.dos.terminate(7);
      },
      ::testing::ExitedWithCode(7), "second change undone, first change undone");
}

}  // namespace
}  // namespace zembench
