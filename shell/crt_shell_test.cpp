/*
 * Drives the whole edition 2 program against a fake PC and checks three things: the bytes on
 * standard output, the log of DOS requests, and which kernels ran. Input is fed before the run,
 * and the program ends by itself at A or when that input is used up. Most tests let scripted
 * kernels stand in for the benchmarks; these share one global script, which the fixture resets
 * around each test. The fake clock stands still unless a kernel moves it, so results normally read
 * 0.00.
 */
#include "shell/crt_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/shell_test_support.h"

namespace zembench {
namespace {

using test::kernel_script;

// Gives the bytes a text stream sends to DOS for a C string: each "\n" becomes "\r\n". Expected
// sizes therefore count two bytes per line end.
std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

const std::string kMenu = with_crlf(crt::kMenuText);

// Counts matches that do not overlap, resuming behind each one. The needle must not be empty, or
// the search would never advance.
long count_of(const std::string& haystack, const std::string& needle) {
  long n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

class Edition2Shell : public ::testing::Test {
 protected:
  void SetUp() override { kernel_script() = {}; }
  void TearDown() override { kernel_script() = {}; }
};

TEST_F(Edition2Shell, MenuTextIsTheProgramsOwn) {
  EXPECT_EQ(kMenu,
            "\r\n ZEM-Benchmarks in Turbo-C\r\n\r\n (I)nteger-Rechnung\r\n (R)eal-Rechnung\r\n"
            " (T)rigonometrisches\r\n Te(X)tausgabe\r\n (G)rafikausgabe\r\n"
            " Test(F)ile schreiben\r\n (A)ufh\x94ren\r\n\r\n"
            " Kennbuchstaben des Benchmarks eingeben:  ");
}

// The second pass skips the line end left over from "i\n" and meets the end of input. The shell
// writes its line end before it checks for that, hence the final "\r\n" behind the second menu.
TEST_F(Edition2Shell, BytesOfOneCycleAndTheEndOfInput) {
  FakePc fake;
  fake.dos.set_character_device(kStdIn, false);
  fake.dos.feed_input("i\n");
  EXPECT_EQ(test::run_edition2(fake), 0);
  EXPECT_EQ(kernel_script().ran, "I");
  EXPECT_EQ(fake.dos.output(kStdOut),
            kMenu + "\r\n" + "Start\r\nFinish I" + "\r\n 0.00 Sekunden\r\n" + kMenu + "\r\n");
  EXPECT_EQ(fake.dos.output(kStdErr), "");
}

TEST_F(Edition2Shell, ConsoleOutputIsOneWriteRequestPerByte) {
  FakePc fake;
  fake.dos.feed_input("a\n");
  EXPECT_EQ(test::run_edition2(fake), 0);

  const std::vector<DosRequest>& requests = fake.dos.requests();
  // Function 3Fh is the DOS read, 40h the write and 44h the device query.
  const auto first_read = std::find_if(requests.begin(), requests.end(),
                                       [](const DosRequest& r) { return r.function == 0x3F; });
  ASSERT_NE(first_read, requests.end());
  std::vector<DosRequest> before_read;
  for (auto it = requests.begin(); it != first_read; ++it) {
    if (it->handle == kStdOut) before_read.push_back(*it);
  }
  ASSERT_FALSE(before_read.empty());
  EXPECT_EQ(before_read.front().function, 0x44) << "the device question comes first";
  const long writes = std::count_if(before_read.begin(), before_read.end(),
                                    [](const DosRequest& r) { return r.function == 0x40; });
  EXPECT_EQ(writes, static_cast<long>(kMenu.size())) << "the whole menu is out before the read";
  for (const DosRequest& r : before_read) {
    if (r.function == 0x40) {
      EXPECT_EQ(r.count, 1u);
    }
  }
  const long all_writes = std::count_if(requests.begin(), requests.end(), [](const DosRequest& r) {
    return r.function == 0x40 && r.handle == kStdOut;
  });
  // A quits before the clock is read, so only the "\r\n" after the selection is added to the menu,
  // two requests.
  EXPECT_EQ(all_writes, static_cast<long>(kMenu.size()) + 2) << "and the line end after it";
}

// With standard output sent to a file the stream holds its bytes back, so the read comes before
// the first write and the flush at program end delivers everything.
TEST_F(Edition2Shell, RedirectedOutputIsWrittenAtTheEnd) {
  FakePc fake;
  fake.dos.set_character_device(kStdOut, false);
  fake.dos.feed_input("a\n");
  EXPECT_EQ(test::run_edition2(fake), 0);
  const std::vector<DosRequest>& requests = fake.dos.requests();
  const auto first_read = std::find_if(requests.begin(), requests.end(),
                                       [](const DosRequest& r) { return r.function == 0x3F; });
  const auto first_write = std::find_if(requests.begin(), requests.end(),
                                        [](const DosRequest& r) { return r.function == 0x40; });
  ASSERT_NE(first_read, requests.end());
  ASSERT_NE(first_write, requests.end());
  EXPECT_LT(first_read - requests.begin(), first_write - requests.begin());
  EXPECT_EQ(fake.dos.output(kStdOut), kMenu + "\r\n");
}

// Every pass except the last prints one result line, so menus is results + 1 in each row.
struct SelectionCase {
  std::string input;
  std::string ran;
  int results;  // result lines printed
  int menus;
};

// White space before a selection is skipped, and several characters on one line are separate
// selections: "x g\n" runs X, then G, and needs a third menu to find the end. Unknown characters
// run nothing but are still timed. In "ab\n" the b is never looked at, and 1Ah ends the input
// before the i behind it.
const SelectionCase kSelectionCases[] = {
    {"i\n", "I", 1, 2},    {"i\r\n", "I", 1, 2},     {"I\n", "I", 1, 2},
    {"   i\n", "I", 1, 2}, {"\ni\n", "I", 1, 2},     {"\n  \n\t i\n", "I", 1, 2},
    {"ir\n", "IR", 2, 3},  {"rt\nf\n", "RTF", 3, 4}, {"x g\n", "XG", 2, 3},
    {"\x94\n", "", 1, 2},  {"1\n", "", 1, 2},        {"?\n", "", 1, 2},
    {"a\n", "", 0, 1},     {"A\n", "", 0, 1},        {"ab\n", "", 0, 1},
    {"ia\n", "I", 1, 2},   {"", "", 0, 1},           {"\n\n", "", 0, 1},
    {"\x1ai\n", "", 0, 1},
};

class Edition2Selection : public Edition2Shell,
                          public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Edition2Selection, RunsOneKernelPerCharacter) {
  const SelectionCase& c = GetParam();
  FakePc fake;
  fake.dos.feed_input(c.input);
  EXPECT_EQ(test::run_edition2(fake), 0);
  EXPECT_EQ(kernel_script().ran, c.ran);
  const std::string& out = fake.dos.output(kStdOut);
  EXPECT_EQ(count_of(out, " 0.00 Sekunden\r\n"), c.results);
  EXPECT_EQ(count_of(out, kMenu), c.menus);
  // Quitting and running out of input both leave the loop just after the line end that follows the
  // read, so every case ends with these bytes.
  const std::string tail = kMenu + "\r\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << "nothing after the last line end";
}

INSTANTIATE_TEST_SUITE_P(Inputs, Edition2Selection, ::testing::ValuesIn(kSelectionCases));

// The first read brings in "ir\n" whole. The second pass finds r in the stream's buffer; the third
// skips the line end and has to ask DOS again.
TEST_F(Edition2Shell, CharactersOfOneLineRunWithoutANewRead) {
  FakePc fake;
  fake.dos.feed_input("ir\n");
  EXPECT_EQ(test::run_edition2(fake), 0);
  const std::vector<DosRequest>& requests = fake.dos.requests();
  const long reads = std::count_if(requests.begin(), requests.end(),
                                   [](const DosRequest& r) { return r.function == 0x3F; });
  EXPECT_EQ(reads, 2) << "the typed line, then the end of input";
  EXPECT_EQ(kernel_script().ran, "IR");
}

struct ClockCase {
  DosTime before, after;
  std::string line;
};

// The first two cases carry into the minute: 59.97 to 0.02 is 5 hundredths. The last crosses
// midnight without correction: 4 - 8639999 = -8639995 hundredths, printed as -86399.95.
const ClockCase kClockCases[] = {
    {{10, 5, 59, 97}, {10, 6, 0, 2}, "\r\n 0.05 Sekunden\r\n"},
    {{10, 16, 59, 95}, {10, 17, 0, 0}, "\r\n 0.05 Sekunden\r\n"},
    {{0, 0, 0, 0}, {0, 0, 1, 5}, "\r\n 1.05 Sekunden\r\n"},
    {{12, 0, 0, 0}, {12, 0, 12, 34}, "\r\n 12.34 Sekunden\r\n"},
    {{23, 59, 59, 99}, {0, 0, 0, 4}, "\r\n -86399.95 Sekunden\r\n"},
};

TEST_F(Edition2Shell, ResultLineIsTheClockDifferenceAroundTheKernel) {
  for (const ClockCase& c : kClockCases) {
    FakePc fake;
    fake.dos.set_time(c.before);
    // The fake clock shows c.before at the first reading; the scripted kernel then sets it to this
    // time for the second.
    kernel_script().time_after = c.after;
    fake.dos.feed_input("t\n");
    EXPECT_EQ(test::run_edition2(fake), 0);
    const std::string& out = fake.dos.output(kStdOut);
    EXPECT_EQ(count_of(out, "Finish T" + c.line), 1) << c.line;
  }
}

TEST_F(Edition2Shell, ClockIsReadAfterTheLineEndThatFollowsTheSelection) {
  FakePc fake;
  fake.dos.set_character_device(kStdIn, false);
  // An unknown character starts no kernel, so the output and clock requests seen here are the
  // shell's own.
  fake.dos.feed_input("?\n");
  EXPECT_EQ(test::run_edition2(fake), 0);
  const std::vector<DosRequest>& requests = fake.dos.requests();
  const auto first_time = std::find_if(requests.begin(), requests.end(),
                                       [](const DosRequest& r) { return r.function == 0x2C; });
  ASSERT_NE(first_time, requests.end());
  const long writes_before = std::count_if(requests.begin(), first_time, [](const DosRequest& r) {
    return r.function == 0x40 && r.handle == kStdOut;
  });
  EXPECT_EQ(writes_before, static_cast<long>(kMenu.size()) + 2);
  // One request before and one after the selection is handled; the second pass ends before it
  // reaches the clock.
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const DosRequest& r) { return r.function == 0x2C; }),
            2);
}

TEST_F(Edition2Shell, TheTableCallsTheBenchmarks) {
  FakePc fake;
  fake.dos.set_character_device(kStdIn, false);
  // No line end follows r, so the third pass meets the end of input at once.
  fake.dos.feed_input("ir");
  EXPECT_EQ(test::run_edition2(fake, crt::kStandardKernels), 0);
  const std::string& out = fake.dos.output(kStdOut);
  EXPECT_EQ(count_of(out, "\r\nStart\r\nFinish 20000\r\n 0.00 Sekunden\r\n"), 1);
  EXPECT_EQ(count_of(out, "\r\nStart\r\nFinish 89000.000000\r\n 0.00 Sekunden\r\n"), 1);
}

}  // namespace
}  // namespace zembench
