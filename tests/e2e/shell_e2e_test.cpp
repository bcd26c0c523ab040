// The two programs as a user meets them: on pipes (a transcript from
// edition 1, the exact bytes from edition 2), with their command-line
// options, and in a real terminal (a tmux pane) where the screen is read
// after each step.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

using Rows = std::vector<std::string>;

// A time as edition 1 prints it: sign position, digits with an optional
// point, an optional exponent, the number's trailing blank, " Sekunden".
const char* const kBasicTimeRow = R"([ -][0-9]*\.?[0-9]+(E[+-][0-9]{3})?  Sekunden)";
const char* const kCrtTimeLine = R"( -?[0-9]+\.[0-9]{2} Sekunden)";

// Ten rows, so the prompt that follows stands at index 10 both in piped output and on a fresh
// screen. The umlaut is UTF-8 here. The trailing empty row is part of the menu and counts in the
// row arithmetic of the tests.
const Rows kBasicMenu = {
    "ZEM-Benchmarks in Turbo-BASIC",
    "",
    " (I)nteger-Rechnung",
    " (R)eal-Rechnung",
    " (T)rigonometrisches",
    " Te(X)tausgabe",
    " (G)rafikausgabe",
    " Test(F)ile schreiben",
    " (A)ufh\xC3\xB6ren",
    "",
};
// Forty characters with the trailing blank, which is why the terminal tests expect the cursor at
// column 40, counted from zero, when nothing has been typed.
const std::string kBasicPrompt = "Kennbuchstaben des Benchmarks eingeben: ";
// The same row as a terminal shows it, without its trailing blank.
const std::string kBasicPromptShown = "Kennbuchstaben des Benchmarks eingeben:";

// Edition 2's menu is compared as raw bytes, so it keeps the CR LF pairs and the single byte 94h
// for the umlaut. The prompt has a blank in front and two behind: 42 characters, and the cursor
// column in the terminal test.
const std::string kCrtMenu =
    "\r\n ZEM-Benchmarks in Turbo-C\r\n\r\n (I)nteger-Rechnung\r\n (R)eal-Rechnung\r\n"
    " (T)rigonometrisches\r\n Te(X)tausgabe\r\n (G)rafikausgabe\r\n"
    " Test(F)ile schreiben\r\n (A)ufh\x94ren\r\n\r\n"
    " Kennbuchstaben des Benchmarks eingeben:  ";

// An empty result from either of these makes the fixture skip its tests.
std::string zembench1() { return program_from_environment("ZEMBENCH1"); }
std::string zembench2() { return program_from_environment("ZEMBENCH2"); }

// Splits at LF only. A final line end adds no empty row, and a last row without one still counts,
// so the prompt that ends a transcript is a row of its own. Empty text gives no rows.
Rows lines_of(const std::string& text) {
  Rows rows;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// Runs the program in a temporary directory of its own and returns its output, error text and
// status. The directory object lives until the run has returned, so the working directory exists
// throughout. A run past 60 seconds should show up as timed_out, which callers check before
// anything else.
RunResult run_piped(const std::string& program, const std::string& input,
                    std::vector<std::string> arguments = {}) {
  TempDir dir;
  RunOptions options;
  options.argv = {program};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.input = input;
  options.cwd = dir.path();
  options.timeout = 60s;
  return run_program(options);
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both programs are needed even by tests that run only one of them. A skip issued during SetUp
    // keeps the test body from running.
    if (zembench1().empty() || zembench2().empty()) {
      GTEST_SKIP() << "ZEMBENCH1 and ZEMBENCH2 name the programs under test";
    }
  }
};

// What is sent on the pipe and what the prompt row must then show. The two differ where line ends
// are dropped or erasing characters take effect.
struct TranscriptCase {
  const char* what;
  std::string input;
  std::string typed;
};

// With "xy", two backspaces and "i", both first letters are taken back and "i" remains. The CR LF
// case must count as one line end: a second, empty selection would print more rows than the test
// allows. Blanks in front stay in the echoed row but do not stop "i" from being found.
const TranscriptCase kTranscriptCases[] = {
    {"LF", "i\n", "i"},
    {"CR", "i\r", "i"},
    {"CR LF", "i\r\n", "i"},
    {"DEL takes back", "x\x7fi\n", "i"},
    {"BS takes back", "xy\x08\x08i\n", "i"},
    {"blanks in front", "  i\n", "  i"},
};

TEST_F(EndToEnd, Edition1WritesATranscriptToAPipe) {
  for (const TranscriptCase& c : kTranscriptCases) {
    const RunResult run = run_piped(zembench1(), c.input);
    ASSERT_FALSE(run.timed_out) << c.what;
    EXPECT_TRUE(run.exited) << c.what;
    EXPECT_EQ(run.exit_status, 0) << c.what;
    EXPECT_EQ(run.err, "") << c.what;

    const Rows rows = lines_of(run.out);
    // One cycle is 10 menu rows, the prompt, "start", the finish line, an empty row, the time and
    // an empty row: 16. The second menu with its prompt adds 11, giving 27. The count is asserted
    // because the fixed indices below would otherwise read past the end.
    ASSERT_EQ(rows.size(), 27u) << c.what << "\n" << run.out;
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + 10), kBasicMenu) << c.what;
    EXPECT_EQ(rows[10], kBasicPrompt + c.typed) << c.what;
    EXPECT_EQ(rows[11], "start") << c.what;
    EXPECT_EQ(rows[12], "Finish 20000 ") << c.what;
    EXPECT_EQ(rows[13], "") << c.what;
    EXPECT_TRUE(row_matches(rows[14], kBasicTimeRow)) << c.what << ": [" << rows[14] << "]";
    EXPECT_EQ(rows[15], "") << c.what;
    EXPECT_EQ(Rows(rows.begin() + 16, rows.begin() + 26), kBasicMenu) << c.what;
    EXPECT_EQ(rows[26], kBasicPrompt) << c.what << ": the end of input ends at the next prompt";
  }
}

TEST_F(EndToEnd, Edition1QuitsOnAOrAtTheEndOfInput) {
  // Each expected transcript is one menu and one prompt row. The text after "A" must therefore not
  // be echoed, nor may it bring up a second menu.
  const std::pair<std::string, std::string> cases[] = {
      {"a\n", kBasicPrompt + "a"}, {"A\nnot read\n", kBasicPrompt + "A"}, {"", kBasicPrompt}};
  for (const auto& [input, last_row] : cases) {
    const RunResult run = run_piped(zembench1(), input);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0) << input;
    Rows expected = kBasicMenu;
    expected.push_back(last_row);
    EXPECT_EQ(lines_of(run.out), expected) << input;
  }
}

TEST_F(EndToEnd, Edition1RepeatsThePreviousTimeForAnUnknownSelection) {
  const RunResult run = run_piped(zembench1(), "?\ni\nzz\n");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  const Rows rows = lines_of(run.out);
  // Cycles of 14 rows (menu, prompt, result block), 16 with a kernel's
  // start and finish lines; the fourth menu ends at the end of input.
  ASSERT_EQ(rows.size(), 55u) << run.out;
  // The cycles begin at rows 0, 14, 30 and 44. The first and third lack the kernel lines, so their
  // times stand two rows below the prompt (12 and 42), while the second has its time four rows
  // below, at 28.
  EXPECT_EQ(rows[10], kBasicPrompt + "?");
  EXPECT_EQ(rows[12], " 0  Sekunden") << "nothing has run yet";
  EXPECT_EQ(rows[26], "Finish 20000 ");
  const std::string first = rows[28];
  EXPECT_TRUE(row_matches(first, kBasicTimeRow)) << first;
  EXPECT_EQ(rows[40], kBasicPrompt + "zz");
  // Compared as text with the time of the "i" run: the unknown selection "zz" must show that same
  // value again, not zero and not a new measurement.
  EXPECT_EQ(rows[42], first) << run.out;
}

TEST_F(EndToEnd, Edition2WritesItsBytesUnchanged) {
  const RunResult run = run_piped(zembench2(), "i\n");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  const std::string head = kCrtMenu + "\r\nStart\r\nFinish 20000\r\n";
  const std::string tail = "\r\n" + kCrtMenu + "\r\n";
  // The time between head and tail varies in length, so it is cut out by subtracting the known
  // parts. Without this check a short output would make the unsigned subtraction wrap around.
  ASSERT_GT(run.out.size(), head.size() + tail.size()) << run.out;
  EXPECT_EQ(run.out.substr(0, head.size()), head);
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
  // What remains must be the time line alone. Since its line end belongs to the tail, a stray byte
  // on either side makes the match fail.
  const std::string middle =
      run.out.substr(head.size(), run.out.size() - head.size() - tail.size());
  EXPECT_TRUE(row_matches(middle, kCrtTimeLine)) << "[" << middle << "]";
  EXPECT_NE(run.out.find("(A)ufh\x94ren"), std::string::npos) << "byte 94h as it is";
}

TEST_F(EndToEnd, Edition2RunsEveryCharacterOfALine) {
  const RunResult run = run_piped(zembench2(), " i r\n");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  const std::size_t integer = run.out.find("Start\r\nFinish 20000\r\n");
  const std::size_t real = run.out.find("Start\r\nFinish 89000.000000\r\n");
  // Both positions must be real before they are compared: npos is the largest value, so a missing
  // second run would otherwise pass as "later".
  ASSERT_NE(integer, std::string::npos) << run.out;
  ASSERT_NE(real, std::string::npos) << run.out;
  EXPECT_LT(integer, real);
}

TEST_F(EndToEnd, Edition2QuitsOnAOrAtTheEndOfInput) {
  // The output must be a single menu for all four inputs. So "b" after "a" is not run, and empty
  // lines or blanks neither start a benchmark nor print the menu again.
  for (const std::string input : {"a\n", "ab\n", "", "\n \n"}) {
    const RunResult run = run_piped(zembench2(), input);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0) << "[" << input << "]";
    EXPECT_EQ(run.out, kCrtMenu + "\r\n") << "[" << input << "]";
  }
}

TEST_F(EndToEnd, ComputationBenchmarksPrintTheirFinishLinesThroughPipes) {
  // Edition 1's finish lines end in a blank, which a pipe keeps, so whole rows are compared with
  // it. The last two results differ from edition 2's further down, so the two lists cannot be
  // shared.
  const std::string finish_lines[] = {"Finish 20000 ", "Finish         88991.140625 ",
                                      "Finish        -551.2425537109375 "};
  const RunResult basic = run_piped(zembench1(), "i\nr\nt\na\n");
  ASSERT_FALSE(basic.timed_out);
  EXPECT_EQ(basic.exit_status, 0);
  const Rows rows = lines_of(basic.out);
  // The search resumes behind the previous find, which also proves the order. For example, the
  // integer finish line is row 12, so the search for the next one begins at row 13.
  std::size_t from = 0;
  for (const std::string& finish : finish_lines) {
    const auto found =
        std::find(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end(), finish);
    ASSERT_NE(found, rows.end()) << finish << "\n" << basic.out;
    const auto at = static_cast<std::size_t>(found - rows.begin());
    EXPECT_EQ(rows[at - 1], "start") << finish;
    EXPECT_EQ(rows[at + 1], "") << finish;
    EXPECT_TRUE(row_matches(rows[at + 2], kBasicTimeRow)) << finish << ": " << rows[at + 2];
    from = at + 1;
  }

  // Edition 2 takes all four letters from one line, here even without a line end, where edition 1
  // was given one letter per line.
  const RunResult crt = run_piped(zembench2(), "irta");
  ASSERT_FALSE(crt.timed_out);
  EXPECT_EQ(crt.exit_status, 0);
  std::size_t at = 0;
  for (const std::string finish : {"Finish 20000", "Finish 89000.000000", "Finish -551.243530"}) {
    // The finish line has no line end of its own: the result line brings it.
    at = crt.out.find("\r\nStart\r\n" + finish + "\r\n ", at);
    ASSERT_NE(at, std::string::npos) << finish << "\n" << crt.out;
    // Steps past the start of this match so that the next search cannot find it again.
    ++at;
  }
}

// One command line and its expected outcome. An '@' in the texts stands for the program's name, so
// one table serves both programs.
struct OptionCase {
  std::vector<std::string> arguments;
  int status;
  std::string out_starts;  // stdout begins with this, after the program name
  // Empty means that stderr must be empty, not that it goes unchecked.
  std::string err_contains;
};

// The row with "--help" and "x" shows that a surplus argument wins over a valid option: status 2
// and a complaint instead of the help text.
const OptionCase kOptionCases[] = {
    {{"--help"}, 0, "Usage: @ [-h | --help | -V | --version]\n", ""},
    {{"-h"}, 0, "Usage: @ [-h | --help | -V | --version]\n", ""},
    {{"--version"}, 0, "@ 1.0.0 (built with ", ""},
    {{"-V"}, 0, "@ 1.0.0 (built with ", ""},
    {{"--bogus"},
     2,
     "",
     "@: unknown argument '--bogus'\nUsage: @ [-h | --help | -V | --version]\n"
     "Try '@ --help' for more information.\n"},
    {{"i"}, 2, "", "@: unknown argument 'i'\n"},
    {{"--help", "x"}, 2, "", "@: unexpected argument 'x'\n"},
};

// Replaces each '@' and goes on behind the inserted name, so a name containing '@' could not be
// expanded again. In "Try '@ --help'" the mark is at 5; after "zembench1" is put in, the search
// continues at 14.
std::string named(std::string text, const std::string& name) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, name);
    at += name.size();
  }
  return text;
}

TEST_F(EndToEnd, CommandLineOptions) {
  // The name is given apart from the path because the messages are expected to use the short name,
  // whatever directory the program is started from.
  const std::pair<std::string, std::string> programs[] = {{"zembench1", zembench1()},
                                                          {"zembench2", zembench2()}};
  for (const auto& [name, program] : programs) {
    for (const OptionCase& c : kOptionCases) {
      // The "a" on stdin lets a program that ignored its option quit at once. Its menu on stdout
      // would then fail the checks below.
      const RunResult run = run_piped(program, "a\n", c.arguments);
      const std::string what = name + " " + c.arguments[0];
      ASSERT_FALSE(run.timed_out) << what;
      EXPECT_EQ(run.exit_status, c.status) << what;
      // rfind with position 0 tests only the beginning of the text. An empty expectation passes
      // here whatever was printed, which is why failing command lines get the separate check for
      // an empty stdout.
      EXPECT_EQ(run.out.rfind(named(c.out_starts, name), 0), 0u) << what << ": " << run.out;
      if (c.status != 0) {
        EXPECT_EQ(run.out, "") << what;
      }
      if (c.err_contains.empty()) {
        EXPECT_EQ(run.err, "") << what;
      } else {
        EXPECT_NE(run.err.find(named(c.err_contains, name)), std::string::npos)
            << what << ": " << run.err;
      }
    }
  }
}

// The programs' clocks show 0 for most benchmarks on a present-day machine:
// the help points to the report, which measures them.
TEST_F(EndToEnd, HelpNamesTheReport) {
  for (const std::string& program : {zembench1(), zembench2()}) {
    const RunResult run = run_piped(program, "", {"--help"});
    ASSERT_FALSE(run.timed_out) << program;
    EXPECT_EQ(run.exit_status, 0) << program;
    EXPECT_NE(run.out.find("zembench-report measures them"), std::string::npos) << run.out;
  }
}

// In a terminal.

std::string find_row(const Rows& rows, const std::string& start) {
  for (const std::string& row : rows) {
    if (row.rfind(start, 0) == 0) return row;
  }
  // Callers take an empty string as "not found". That is unambiguous as long as the text searched
  // for is not itself empty.
  return {};
}

// Finds the first row that equals the text in full, or gives -1. The result is signed so that
// callers can test for that before using it as an index.
int row_index(const Rows& rows, const std::string& text) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == text) return static_cast<int>(i);
  }
  return -1;
}

// The size is checked first, so polling a screen with too few rows gives false instead of reading
// past its end.
bool row_is(const Rows& rows, std::size_t index, const std::string& text) {
  return rows.size() > index && rows[index] == text;
}

// The cursor is placed (and shown) after the rows of a frame are written,
// and tmux may show the screen between the two: wait for it.
bool cursor_comes_to(TmuxTerminal& terminal, int column, int row) {
  return wait_until(
      [&] {
        // Takes one reading per attempt, so that column and row belong to the same moment.
        const CursorPosition c = terminal.cursor();
        return c.column == column && c.row == row;
      },
      5s);
}

bool cursor_shows(TmuxTerminal& terminal) {
  return wait_until([&] { return terminal.cursor_visible(); }, 5s);
}

// Adds the need for tmux to that for the two programs, and supplies the shell line in which most
// of these tests run a program.
class TerminalEndToEnd : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    // The skip in the base SetUp returns only from that function, so it has to be asked for here
    // before going on.
    if (IsSkipped()) return;
    RunOptions probe;
    probe.argv = {"tmux", "-V"};
    probe.timeout = 10s;
    if (!run_program(probe).exited) GTEST_SKIP() << "tmux is not available";
  }

  // The program, then its exit status and a shell-like prompt on the rows
  // below whatever it left on the screen.
  static std::string command(const std::string& program) {
    // The status is printed directly after the program, before another command can replace $?. The
    // final sleep keeps the pane open; without it the shell would end and there would be no screen
    // left to read.
    return shell_quote(program) + "; echo \"[exit $?]\"; printf '$ '; exec sleep 600";
  }
};

TEST_F(TerminalEndToEnd, Edition1ScreenAfterEachStep) {
  TmuxTerminal terminal(command(zembench1()));
  ASSERT_TRUE(terminal.started());

  // The prompt is the last row of the frame, so waiting for it means that the menu above can be
  // compared without a further wait.
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return row_is(r, 10, kBasicPromptShown);
  })) << terminal.dump();
  Rows rows = terminal.screen();
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 10), kBasicMenu) << terminal.dump();
  EXPECT_TRUE(cursor_comes_to(terminal, 40, 10)) << terminal.dump();
  EXPECT_TRUE(cursor_shows(terminal));

  terminal.type("i");
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return row_is(r, 10, kBasicPrompt + "i");
  })) << terminal.dump();
  EXPECT_TRUE(wait_until([&] { return terminal.cursor().column == 41; }, 5s)) << terminal.dump();

  terminal.send_keys({"Enter"});
  // Counted from zero, the second prompt is printed row 26. Less the three rows scrolled away it
  // stands at 23, the bottom of the print window.
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return row_is(r, 23, kBasicPromptShown);
  })) << terminal.dump();
  rows = terminal.screen();
  // 27 rows have been printed; the print window of 24 rows has scrolled by
  // three, and the 25th row stays empty.
  EXPECT_EQ(rows[7], kBasicPrompt + "i") << terminal.dump();
  EXPECT_EQ(rows[8], "start");
  // Unlike on the pipe, the trailing blank is missing: rows read from the terminal come without
  // it.
  EXPECT_EQ(rows[9], "Finish 20000");
  EXPECT_EQ(rows[10], "");
  EXPECT_TRUE(row_matches(rows[11], kBasicTimeRow)) << terminal.dump();
  EXPECT_EQ(rows[12], "");
  EXPECT_EQ(Rows(rows.begin() + 13, rows.begin() + 23), kBasicMenu) << terminal.dump();
  EXPECT_EQ(rows[24], "");
  EXPECT_TRUE(cursor_comes_to(terminal, 40, 23)) << terminal.dump();

  terminal.type("a");
  terminal.send_keys({"Enter"});
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_index(r, "[exit 0]") >= 0; }))
      << terminal.dump();
  rows = terminal.screen();
  // The quit row is looked up by its text instead of expected at row 23, because the shell's lines
  // below it may scroll the screen further.
  const int quit_row = row_index(rows, kBasicPrompt + "a");
  const int exit_row = row_index(rows, "[exit 0]");
  ASSERT_GE(quit_row, 0) << "the last screen stays\n" << terminal.dump();
  EXPECT_GT(exit_row, quit_row) << terminal.dump();
  // Two rows above the prompt, since an empty row separates the last menu entry from it.
  EXPECT_EQ(rows[static_cast<std::size_t>(quit_row) - 2], " (A)ufh\xC3\xB6ren") << terminal.dump();
  EXPECT_TRUE(terminal.cursor_visible());
}

TEST_F(TerminalEndToEnd, Edition1LineEditingKeys) {
  TmuxTerminal terminal(command(zembench1()));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return row_is(r, 10, kBasicPromptShown);
  })) << terminal.dump();

  struct Step {
    std::vector<std::string> keys;  // tmux key names; a leading "-l" types literally
    std::string row;
    int column;
  };
  // Each step starts from the row the previous one left, so their order matters. Left erases like
  // BSpace ("xy" becomes "x"), Escape clears the whole entry, and BSpace on an empty entry changes
  // nothing. F1, C-c and Right must leave "x" alone; the following "xabc" would reveal a stray
  // character from them. The column is 40 plus the number of characters typed.
  const Step steps[] = {
      {{"-l", "xyz"}, kBasicPrompt + "xyz", 43},  {{"BSpace"}, kBasicPrompt + "xy", 42},
      {{"Left"}, kBasicPrompt + "x", 41},         {{"F1", "C-c", "Right"}, kBasicPrompt + "x", 41},
      {{"-l", "abc"}, kBasicPrompt + "xabc", 44}, {{"Escape"}, kBasicPromptShown, 40},
      {{"BSpace"}, kBasicPromptShown, 40},        {{"-l", "a,b"}, kBasicPrompt + "a,b", 43},
  };
  for (const Step& step : steps) {
    // The leading "-l" is only a marker in this table: it selects type() and is not itself sent.
    if (step.keys[0] == "-l") {
      terminal.type(step.keys[1]);
    } else {
      terminal.send_keys(step.keys);
    }
    EXPECT_TRUE(terminal.wait_for_screen([&](const Rows& r) { return row_is(r, 10, step.row); }))
        << step.keys.back() << "\n"
        << terminal.dump();
    EXPECT_TRUE(wait_until([&] { return terminal.cursor().column == step.column; }, 5s))
        << step.keys.back() << "\n"
        << terminal.dump();
  }
  // "a,b" is the selection "a": the program ends.
  terminal.send_keys({"Enter"});
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_index(r, "[exit 0]") >= 0; }))
      << terminal.dump();
}

TEST_F(TerminalEndToEnd, Edition1SurvivesAResizeAndATerminalTooSmall) {
  TmuxTerminal terminal(command(zembench1()));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return row_is(r, 10, kBasicPromptShown);
  })) << terminal.dump();
  terminal.type("xy");
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return row_is(r, 10, kBasicPrompt + "xy");
  })) << terminal.dump();

  // Too small for the 25 rows: the terminal says so.
  terminal.resize(80, 20);
  // The message is looked for anywhere on the screen, since its position does not matter to this
  // test.
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    for (const std::string& row : r) {
      if (row.find("80x24") != std::string::npos) return true;
    }
    return false;
  })) << terminal.dump();
  // Keys still reach the program meanwhile.
  terminal.type("z");

  // Large enough again: the whole screen is back, with what was typed, and
  // the message is gone.
  terminal.resize(100, 30);
  // Both conditions must hold on the same screen: no message left, and an entry that includes the
  // "z" typed while the window was too small.
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    for (const std::string& row : r) {
      if (row.find("80x24") != std::string::npos) return false;
    }
    return row_is(r, 10, kBasicPrompt + "xyz");
  })) << terminal.dump();
  const Rows rows = terminal.screen();
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 10), kBasicMenu) << terminal.dump();

  // Clears "xyz" first. Otherwise the entry would become "xyza" and not the selection "a".
  terminal.send_keys({"Escape"});
  terminal.type("a");
  terminal.send_keys({"Enter"});
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_index(r, "[exit 0]") >= 0; }))
      << terminal.dump();
}

// One way for edition 1 to end. The exit row is compared as exact text but the last row as a
// pattern; the prompt can serve as one because it contains no special characters.
struct WayOutCase {
  const char* name;
  std::string key;
  std::string exit_row;
  std::string last_row;  // a pattern for the last row the program printed
};

// A directory in the place of the test file makes the file benchmark's open
// fail with a run-time error (58).
const WayOutCase kWayOutCases[] = {
    {"A", "a", "[exit 0]", kBasicPrompt + "a"},
    {"a run-time error", "f", "[exit 58]", R"(Error 58  at pgm-ctr: [0-9]+)"},
};

TEST_F(TerminalEndToEnd, Edition1GivesTheTerminalBackOnARegularEndAndARunTimeError) {
  for (const WayOutCase& c : kWayOutCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The directory must exist before the program starts, and the command changes into its parent
    // so that the program meets it under the plain name.
    std::filesystem::create_directory(dir.path() / "test.$$$");
    const std::string stty_file = (dir.path() / "stty").string();
    // The status is saved at once because stty would overwrite $?. The settings are written before
    // the exit row is printed, so once that row is visible the file can be read without waiting.
    TmuxTerminal terminal("cd " + shell_quote(dir.path().string()) + " && " +
                          shell_quote(zembench1()) + "; status=$?; stty -a > " +
                          shell_quote(stty_file) + "; echo \"[exit $status]\"; exec sleep 600");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
      return row_is(r, 10, kBasicPromptShown);
    })) << terminal.dump();
    terminal.type(c.key);
    terminal.send_keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_screen([&](const Rows& r) {
      return row_index(r, c.exit_row) >= 0;
    })) << terminal.dump();

    // The last screen stays, the shell's lines below it.
    const Rows rows = terminal.screen();
    const int exit_row = row_index(rows, c.exit_row);
    // The loop keeps the last match, which is the lowest such row on the screen.
    int last_row = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (row_matches(rows[i], c.last_row)) last_row = static_cast<int>(i);
    }
    ASSERT_GE(last_row, 0) << terminal.dump();
    EXPECT_LT(last_row, exit_row) << terminal.dump();

    const std::string settings = file_text(stty_file);
    // stty writes a disabled setting with a minus, as in "-echo", and has longer names such as
    // "echoe". Asking for a blank, a semicolon or an edge of the text on both sides accepts only
    // the enabled setting itself.
    EXPECT_TRUE(std::regex_search(settings, std::regex(R"((^|[\s;])echo([\s;]|$))"))) << settings;
    EXPECT_TRUE(std::regex_search(settings, std::regex(R"((^|[\s;])icanon([\s;]|$))"))) << settings;
    EXPECT_TRUE(terminal.cursor_visible());
  }
}

TEST_F(TerminalEndToEnd, Edition2InATerminal) {
  TmuxTerminal terminal(command(zembench2()));
  ASSERT_TRUE(terminal.started());
  const std::string prompt = " Kennbuchstaben des Benchmarks eingeben:";
  ASSERT_TRUE(terminal.wait_for_screen([&](const Rows& r) { return row_is(r, 11, prompt); }))
      << terminal.dump();
  Rows rows = terminal.screen();
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], " ZEM-Benchmarks in Turbo-C");
  EXPECT_EQ(rows[3], " (I)nteger-Rechnung");
  // On a terminal the umlaut arrives as UTF-8, whereas the same program writes the byte 94h to a
  // pipe.
  EXPECT_EQ(rows[9], " (A)ufh\xC3\xB6ren") << terminal.dump();
  EXPECT_EQ(rows[10], "");
  // The prompt's two trailing blanks come one write after its colon.
  EXPECT_TRUE(cursor_comes_to(terminal, 42, 11)) << terminal.dump();

  terminal.type("i");
  terminal.send_keys({"Enter"});
  ASSERT_TRUE(terminal.wait_for_screen([&](const Rows& r) {
    // The second menu's prompt, 27 rows down: the terminal has scrolled.
    return row_is(r, 24, prompt);
  })) << terminal.dump();
  rows = terminal.screen();
  const std::string echoed = prompt + "  i";
  // The first prompt was at row 11. The second belongs at row 27 but is shown at 24, so the screen
  // has moved up three and this row is expected around 8; searching for the text avoids depending
  // on that.
  const int typed_row = row_index(rows, echoed);
  ASSERT_GE(typed_row, 0) << terminal.dump();
  const std::size_t t = static_cast<std::size_t>(typed_row);
  // On a pipe a single line end separates the prompt from "Start". Here the echoed Enter adds
  // another, hence the empty row.
  EXPECT_EQ(rows[t + 1], "") << terminal.dump();
  EXPECT_EQ(rows[t + 2], "Start");
  EXPECT_EQ(rows[t + 3], "Finish 20000");
  EXPECT_TRUE(row_matches(rows[t + 4], kCrtTimeLine)) << terminal.dump();

  terminal.type("a");
  terminal.send_keys({"Enter"});
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_index(r, "[exit 0]") >= 0; }))
      << terminal.dump();
}

struct SignalCase {
  const char* name;
  int number;
  // True runs zembench1, false zembench2.
  bool edition1;
};

const SignalCase kSignalCases[] = {
    {"SIGTERM", SIGTERM, true},  {"SIGHUP", SIGHUP, true},  {"SIGINT", SIGINT, true},
    {"SIGTERM", SIGTERM, false}, {"SIGINT", SIGINT, false},
};

TEST_F(TerminalEndToEnd, SignalsGiveTheTerminalBack) {
  for (const SignalCase& c : kSignalCases) {
    TempDir dir;
    const std::string pid_file = (dir.path() / "pid").string();
    const std::string stty_file = (dir.path() / "stty").string();
    const std::string program = c.edition1 ? zembench1() : zembench2();
    // The inner sh writes its own process number and then becomes the program through exec, which
    // keeps that number, so the signal reaches the program and not a shell around it. The quoting
    // is nested: the paths for the inner sh, the whole script for the shell of the pane.
    const std::string run = "sh -c " + shell_quote("echo $$ > " + shell_quote(pid_file) +
                                                   "; exec " + shell_quote(program));
    TmuxTerminal terminal(run + "; status=$?; stty -a > " + shell_quote(stty_file) +
                          "; echo \"[exit $status]\"; exec sleep 600");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
      // Edition 1's prompt starts in the first column and edition 2's after a blank, so either
      // form will do.
      return !find_row(r, kBasicPromptShown).empty() ||
             !find_row(r, " " + kBasicPromptShown).empty();
    })) << c.name
        << "\n"
        << terminal.dump();

    // The file needs no wait: it was written before the exec, and the prompt already seen came
    // from the program after it.
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    // Must come before the kill: an unreadable number leaves 0 here, and kill with 0 would signal
    // the test's own process group.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, c.number), 0);
    ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
      for (const std::string& row : r) {
        // After an interrupt the shell may print the status behind the
        // prompt row that the program left.
        if (row.find("[exit ") != std::string::npos) return true;
      }
      return false;
    })) << c.name
        << "\n"
        << terminal.dump();

    const std::string settings = file_text(stty_file);
    const std::regex echo_on(R"((^|[\s;])echo([\s;]|$))");
    const std::regex icanon_on(R"((^|[\s;])icanon([\s;]|$))");
    EXPECT_TRUE(std::regex_search(settings, echo_on)) << c.name << "\n" << settings;
    EXPECT_TRUE(std::regex_search(settings, icanon_on)) << c.name << "\n" << settings;
    EXPECT_TRUE(terminal.cursor_visible()) << c.name;
    // The exact status is left open in this test; what counts is that an end by signal is not
    // reported as success.
    for (const std::string& row : terminal.screen()) {
      EXPECT_EQ(row.find("[exit 0]"), std::string::npos) << c.name << ": not a success";
    }
  }
}

// A signal while a benchmark runs (here the text benchmark with the
// retrace wait, which would take minutes) ends the program within moments:
// the run does not finish first, the last screen stays, the terminal's
// modes come back and the status tells the signal.
TEST_F(TerminalEndToEnd, ASignalDuringABenchmarkEndsItPromptly) {
  TempDir dir;
  const std::string pid_file = (dir.path() / "pid").string();
  const std::string stty_file = (dir.path() / "stty").string();
  // env replaces itself with the program too, so the number written by sh is still the right one
  // after both steps.
  const std::string run =
      "sh -c " + shell_quote("echo $$ > " + shell_quote(pid_file) + "; exec env CGASNOW=y " +
                             shell_quote(zembench1()));
  TmuxTerminal terminal(run + "; status=$?; stty -a > " + shell_quote(stty_file) +
                        "; echo \"[exit $status]\"; exec sleep 600");
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return !find_row(r, kBasicPromptShown).empty();
  })) << terminal.dump();
  terminal.send_keys({"x", "Enter"});
  // Waits until the benchmark is visibly writing its numbered rows, so that the signal arrives in
  // the middle of the run and not at the prompt.
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return !find_row(r, "1234567890qwertyuiop 3").empty();
  })) << terminal.dump();

  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  // Shells report an end by signal as 128 plus its number: SIGTERM is 15, so the row must contain
  // "[exit 143]".
  const std::string status = "[exit " + std::to_string(128 + SIGTERM) + "]";
  ASSERT_TRUE(terminal.wait_for_screen([&](const Rows& r) {
    for (const std::string& row : r) {
      if (row.find(status) != std::string::npos) return true;
    }
    return false;
  })) << terminal.dump();

  const Rows rows = terminal.screen();
  // Numbered rows must still be on the screen and no finish line may have appeared. Together they
  // show that the run was cut short and its output left standing.
  bool numbered = false, finished = false;
  for (const std::string& row : rows) {
    numbered = numbered || row.find("1234567890qwertyuiop ") == 0;
    finished = finished || row.find("Finish") != std::string::npos;
  }
  EXPECT_TRUE(numbered) << "the last screen stays\n" << terminal.dump();
  EXPECT_FALSE(finished) << "the run went on to its end\n" << terminal.dump();
  const std::string settings = file_text(stty_file);
  EXPECT_TRUE(std::regex_search(settings, std::regex(R"((^|[\s;])echo([\s;]|$))"))) << settings;
  EXPECT_TRUE(std::regex_search(settings, std::regex(R"((^|[\s;])icanon([\s;]|$))"))) << settings;
  EXPECT_TRUE(terminal.cursor_visible());
}

}  // namespace
}  // namespace zembench::e2e
