/*
 * Runs the whole of edition 1's program on a fake PC with keys typed in advance, then compares the
 * screen, the cursor, the DOS and video requests and the exit status. Most runs use scripted
 * kernels: kernel_script() records in ran which of them were called, and its ticks and
 * during_basic set what happens while one runs. That script is shared between runs, so the fixture
 * resets it around each test. A run whose keys are used up ends like a quit, which is why many
 * tests type no final a.
 */
#include "shell/basic_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/printer.h"
#include "platform/fake/transcript_recorder.h"
#include "runtime/basic_files.h"
#include "shell/shell_test_support.h"

namespace zembench {
namespace {

using test::kernel_script;
using Rows = std::vector<std::string>;

// These ten rows put the prompt on row 10 and a kernel's start line on row 11, the indices used
// further down. The escaped bytes are the UTF-8 form of the umlaut.
const Rows kMenuRows = {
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
const std::string kPromptRow = "Kennbuchstaben des Benchmarks eingeben: ";

// The prompt row with a typed line, as a row of text without trailing blanks.
std::string prompt_row(const std::string& typed) {
  std::string row = kPromptRow + typed;
  // For an empty line this also removes the prompt's own final blank. The prompt contains other
  // characters, so the search finds one.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

Rows concat(std::initializer_list<Rows> parts) {
  Rows all;
  for (const Rows& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

long count_rows(const Rows& rows, const std::string& text) {
  return std::count(rows.begin(), rows.end(), text);
}

class Edition1Shell : public ::testing::Test {
 protected:
  // The script outlives the fixture object, so it is reset before the test and again after it,
  // when a during_basic may still refer to the test's local variables.
  void SetUp() override { kernel_script() = {}; }
  void TearDown() override { kernel_script() = {}; }
};

TEST_F(Edition1Shell, ScreenOfOneCycleAndTheQuit) {
  FakePc fake;
  fake.keyboard.type("i\ra\r");
  EXPECT_EQ(test::run_edition1(fake), 0);
  EXPECT_EQ(kernel_script().ran, "I");

  // The two menus and the first cycle take 27 rows, so the 24-row print
  // window has scrolled by four; row 24 stays blank.
  const Rows all = concat({kMenuRows,
                           {kPromptRow + "i", "start", "Finish I", "", " 0  Sekunden", ""},
                           kMenuRows,
                           {kPromptRow + "a", ""}});
  // The list has 10 + 6 + 10 + 2 = 28 rows, counting the empty one where the cursor ends. Without
  // the first four, 24 remain, and the blank row 24 added below completes the 25 rows of the
  // screen.
  Rows expected(all.begin() + 4, all.end());
  expected.push_back("");
  EXPECT_EQ(fake.screen_text(), expected);

  // At the end the cursor stands at the print position, with its shape from
  // start-up, shown again.
  EXPECT_EQ(fake.video.cursor().row, 23);
  EXPECT_EQ(fake.video.cursor().column, 0);
  EXPECT_FALSE(fake.video.cursor().hidden());
  EXPECT_EQ(fake.video.cursor().start_line, 6);
  EXPECT_EQ(fake.video.cursor().end_line, 7);
}

// The field ran holds the letter that the scripted kernel records, empty if none is called; quits
// tells whether the line ends the program by itself.
struct SelectionCase {
  const char* typed;
  std::string ran;
  bool quits;
};

const SelectionCase kSelectionCases[] = {
    {"I", "I", false},     {"i", "I", false},   {"   I", "I", false}, {"I ", "", false},
    {"II", "", false},     {"1", "", false},    {"", "", false},      {"i,x", "I", false},
    {"\"I\"", "I", false}, {"\"I", "I", false}, {"R", "R", false},    {"r", "R", false},
    {"T", "T", false},     {"t", "T", false},   {"X", "X", false},    {"x", "X", false},
    {"G", "G", false},     {"g", "G", false},   {"F", "F", false},    {"f", "F", false},
    {"e", "", false},      {"ab", "", false},   {"A", "", true},      {"a", "", true},
    {"  a", "", true},     {"a,b", "", true},   {"\"a\"", "", true},
};

class Edition1Selection : public Edition1Shell,
                          public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Edition1Selection, RunsTheMatchingKernelOrNothing) {
  const SelectionCase& c = GetParam();
  FakePc fake;
  // A cycle with a kernel and the next menu takes 27 rows, more than the print window keeps, so
  // the transcript is compared and not the final screen.
  TranscriptRecorder recorder(fake);
  fake.keyboard.type(std::string(c.typed) + "\r");
  EXPECT_EQ(test::run_edition1(fake), 0);
  EXPECT_EQ(kernel_script().ran, c.ran);

  // A quits at once; anything else prints the result block (0 as the first
  // result after start-up, whether or not a kernel ran) and the next menu,
  // where the end of the keys ends the program.
  Rows expected = concat({kMenuRows, {prompt_row(c.typed)}});
  if (!c.quits) {
    if (!c.ran.empty()) expected.insert(expected.end(), {"start", "Finish " + c.ran});
    expected.insert(expected.end(), {"", " 0  Sekunden", ""});
    // The keys are used up by now, so the second prompt stays empty and the program ends there,
    // also with status 0.
    expected = concat({expected, kMenuRows, {prompt_row("")}});
  }
  EXPECT_EQ(recorder.text(), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, Edition1Selection, ::testing::ValuesIn(kSelectionCases));

struct ClockCase {
  std::uint32_t start_ticks;
  std::uint32_t kernel_ticks;
  std::string row;
};

// The times are rounded to singles before they are subtracted. From tick 655435, 28 ticks last
// about 1.5379 s but print as 1.5390625, a multiple of 1/256 s; from midnight one tick keeps
// nearly its full precision.
const ClockCase kClockCases[] = {
    {0, 0, " 0  Sekunden"},
    {0, 1, " 5.492549389600754E-002  Sekunden"},
    {655435, 0, " 0  Sekunden"},
    {655435, 1, " 5.46875E-002  Sekunden"},
    {655439, 1, " 5.859375E-002  Sekunden"},
    {655435, 28, " 1.5390625  Sekunden"},
};

TEST_F(Edition1Shell, ResultRowIsTheDifferenceOfTheTwoStoredSingles) {
  for (const ClockCase& c : kClockCases) {
    FakePc fake;
    fake.clock.set_ticks(c.start_ticks);
    // The scripted kernel moves the clock on by this many ticks between the two times it stores.
    kernel_script().ticks = c.kernel_ticks;
    fake.keyboard.type("r\r");
    EXPECT_EQ(test::run_edition1(fake), 0);
    EXPECT_EQ(count_rows(fake.screen_text(), c.row), 1) << c.start_ticks << " + " << c.kernel_ticks;
  }
}

TEST_F(Edition1Shell, SelectionThatMatchesNothingRepeatsThePreviousTime) {
  FakePc fake;
  TranscriptRecorder recorder(fake);
  fake.clock.set_ticks(655435);
  kernel_script().ticks = 28;
  // The first line runs T; zz and the empty line match nothing. Both still print a result block
  // from the unchanged times, which makes three equal rows.
  fake.keyboard.type("t\rzz\r\r");
  EXPECT_EQ(test::run_edition1(fake), 0);
  EXPECT_EQ(kernel_script().ran, "T");
  EXPECT_EQ(count_rows(recorder.text(), " 1.5390625  Sekunden"), 3);
}

TEST_F(Edition1Shell, KeysTypedWhileAKernelRunsAreTakenAtTheNextPrompt) {
  FakePc fake;
  fake.keyboard.type("x\r");
  kernel_script().during_basic = [](basic::Basic& basic) {
    // The cast to a reference throws std::bad_cast if the keyboard is not the fake one, so a wrong
    // set-up cannot pass unnoticed.
    dynamic_cast<FakeKeyboard&>(basic.pc.keyboard).type("a\r");
  };
  EXPECT_EQ(test::run_edition1(fake), 0);
  EXPECT_EQ(kernel_script().ran, "X");
  // Status 0 alone would not prove that the keys were read, since running out of keys gives it
  // too. The empty queue and the prompt row with the a show it.
  EXPECT_EQ(fake.keyboard.pending(), 0u);
  EXPECT_EQ(count_rows(fake.screen_text(), kPromptRow + "a"), 1);
}

TEST_F(Edition1Shell, EndOfKeyboardInputEndsLikeTheQuitAndDropsThePartLine) {
  FakePc fake;
  fake.keyboard.type("i");
  EXPECT_EQ(test::run_edition1(fake), 0);
  EXPECT_EQ(kernel_script().ran, "") << "the unfinished line is not a selection";
  const Rows rows = fake.screen_text();
  EXPECT_EQ(rows[10], kPromptRow + "i");
  EXPECT_EQ(count_rows(rows, " 0  Sekunden"), 0);
  // The prompt is on row 10. Its line is ended although Return was not typed, so the cursor is
  // left at the start of the row below.
  EXPECT_EQ(fake.video.cursor().row, 11);
  EXPECT_EQ(fake.video.cursor().column, 0);
}

TEST_F(Edition1Shell, EndOfKeyboardInputAtAnEmptyPrompt) {
  FakePc fake;
  EXPECT_EQ(test::run_edition1(fake), 0);
  EXPECT_EQ(fake.screen_text()[10], prompt_row(""));
  EXPECT_EQ(fake.dos.exit_code(), 0);
}

TEST_F(Edition1Shell, StartUpAsksTheBiosAndSwitchesTheCursorOff) {
  FakePc fake;
  test::run_edition1(fake);
  const std::vector<Regs>& calls = fake.video_calls();
  // The start-up makes these five calls in a fixed order; the assertion keeps the indexing below
  // within the list.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0].ah(), 0x0F);
  EXPECT_EQ(calls[1].ah(), 0x03);
  EXPECT_EQ(calls[2].ah(), 0x12);
  EXPECT_EQ(calls[2].bl(), 0x10);
  EXPECT_EQ(calls[2].bh(), 0xFF);
  EXPECT_EQ(calls[2].cl(), 0x0F);
  EXPECT_EQ(calls[3].ah(), 0x1A);
  EXPECT_EQ(calls[3].al(), 0x00);
  EXPECT_EQ(calls[4].ah(), 0x01);
  EXPECT_EQ(calls[4].ch(), 6 | 0x20);
  EXPECT_EQ(calls[4].cl(), 7);
}

// The inputs are the video mode, the adapter's answers and the DOS environment; the other fields
// are the decisions expected in basic.startup and the printer's width in columns.
struct StartupCase {
  std::uint8_t mode;
  AdapterAnswers adapter;
  std::vector<std::string> environment;
  bool graphics_allowed;
  bool snow_wait;
  bool monochrome;
  int width;
  const char* what;
};

// Without a setting, the snow wait is on for the plain colour adapter in 80 columns and off in the
// other rows. CGASNOW overrides this both ways: F turns it off there, and yes turns it on even for
// a VGA. The whole name must match, so CGASNOWX has no effect.
const StartupCase kStartupCases[] = {
    {3, AdapterAnswers::vga(), {}, true, false, false, 80, "VGA, colour text"},
    {3, AdapterAnswers::ega_colour(), {}, true, false, false, 80, "EGA, colour display"},
    {3, AdapterAnswers::cga(), {}, true, true, false, 80, "plain colour adapter"},
    {3, AdapterAnswers::cga(), {"CGASNOW=F"}, true, false, false, 80, "CGASNOW=F switches off"},
    {3, AdapterAnswers::vga(), {"PATH=/", "CGASNOW=yes"}, true, true, false, 80, "CGASNOW=yes"},
    {3, AdapterAnswers::vga(), {"CGASNOWX=Y"}, true, false, false, 80, "other name"},
    {1, AdapterAnswers::cga(), {}, true, false, false, 40, "40 columns never wait"},
    {7, AdapterAnswers::mda(), {}, false, false, true, 80, "monochrome adapter"},
    {7, AdapterAnswers::ega_mono(), {}, false, false, true, 80, "EGA, monochrome display"},
};

TEST_F(Edition1Shell, StartUpDecisions) {
  for (const StartupCase& c : kStartupCases) {
    FakePc fake({c.mode, c.adapter});
    fake.dos.set_environment(c.environment);
    // Mode 7 has its text page in the monochrome segment; the other modes listed here use the
    // colour one.
    const std::uint16_t segment = c.mode == 7 ? kMonoVideoSegment : kVideoSegment;
    // A new fake screen could be blank already, so a character is put in the first cell to give
    // the clearing something to remove.
    fake.video.segment(segment)[0] = 'Z';
    basic::StatementPrinter printer(fake.pc(), fake.printed_lines());
    basic::Basic basic{fake.pc(), printer};
    // start_program is called directly because its decisions are read from basic afterwards.
    // end_program is not run, so the cursor is still hidden at the last check.
    basic::start_program(basic);
    EXPECT_EQ(basic.startup.mode, c.mode) << c.what;
    EXPECT_EQ(basic.startup.graphics_allowed, c.graphics_allowed) << c.what;
    EXPECT_EQ(basic.startup.snow_wait, c.snow_wait) << c.what;
    EXPECT_EQ(basic.startup.monochrome_display, c.monochrome) << c.what;
    EXPECT_EQ(printer.width(), c.width) << c.what;
    EXPECT_EQ(printer.row(), 0) << c.what;
    EXPECT_EQ(printer.column(), 0) << c.what;
    EXPECT_EQ(fake.screen_text(), Rows(25, "")) << c.what << ": the screen is cleared";
    EXPECT_TRUE(fake.video.cursor().hidden()) << c.what;
  }
}

// A stand-in for the graphics kernel's way of leaving the display: the mode
// set, and the printer on the new text screen.
void leave_in_mode(basic::Basic& basic, std::uint8_t mode) {
  Regs regs;
  regs.set_ah(0x00);
  regs.set_al(mode);
  basic.pc.video.int10(regs);
  // The int 10h call goes past the printer, which would carry on at its old row and width. It is
  // therefore attached to the 80-column page and moved to the top left.
  basic.printer.attach(80, kVideoSegment, 0);
  basic.printer.set_position(0, 0);
}

struct ModeCase {
  std::uint8_t start_mode;
  int kernel_mode;  // -1: the kernel leaves the mode alone
  bool restored;
};

// What counts is the mode active at the end compared with the one at start-up. From 3 or 1 to 2 a
// restoring set is due; from 2 to 2 the kernel's own set already leaves the right mode.
const ModeCase kModeCases[] = {
    {3, -1, false},
    {3, 2, true},
    {2, 2, false},
    {1, 2, true},
};

TEST_F(Edition1Shell, QuitSetsTheStartUpModeAgainWhenAnotherIsActive) {
  for (const ModeCase& c : kModeCases) {
    FakePc fake({c.start_mode, AdapterAnswers::vga()});
    if (c.kernel_mode >= 0) {
      kernel_script().during_basic = [mode = c.kernel_mode](basic::Basic& basic) {
        leave_in_mode(basic, static_cast<std::uint8_t>(mode));
      };
    } else {
      // The script keeps its contents from case to case, so a function from an earlier case has to
      // be removed.
      kernel_script().during_basic = nullptr;
    }
    fake.keyboard.type("g\ra\r");
    EXPECT_EQ(test::run_edition1(fake), 0);
    EXPECT_EQ(fake.video.mode(), c.start_mode);
    const std::vector<Regs> mode_sets = test::video_calls_of(fake, 0x00);
    // The expected number of mode sets is the kernel's own, if it makes one, plus the restoring
    // one, which comes last and is read with back().
    const std::size_t kernel_sets = c.kernel_mode >= 0 ? 1 : 0;
    ASSERT_EQ(mode_sets.size(), kernel_sets + (c.restored ? 1 : 0)) << int{c.start_mode};
    if (c.restored) {
      EXPECT_EQ(mode_sets.back().al(), c.start_mode);
      EXPECT_EQ(fake.screen_text(), Rows(25, "")) << "the mode set clears the screen";
    } else {
      EXPECT_NE(fake.screen_text(), Rows(25, "")) << "the last screen stays";
    }
  }
}

TEST_F(Edition1Shell, QuitClosesOpenFilesAndPutsBackTheCriticalErrorHandler) {
  FakePc fake;
  // This handler is in place before the program starts and answers kRetry, by which it is
  // recognised at the end.
  fake.dos.set_critical_error_handler(
      [](const CriticalError&) { return CriticalResponse::kRetry; });
  DosHandle handle = 0;
  // The handle is captured by reference because it is known only once the kernel has run, while
  // the search through the requests needs it afterwards.
  kernel_script().during_basic = [&handle](basic::Basic& basic) {
    handle = basic.pc.dos.create("LEFT.DAT", 0).value;
    // The file is entered in open_files and left open, so that closing it falls to the end of the
    // program.
    basic.open_files.push_back({1, handle, basic::kModeSequentialOutput});
  };
  fake.keyboard.type("f\ra\r");
  EXPECT_EQ(test::run_edition1(fake), 0);

  const std::vector<DosRequest>& requests = fake.dos.requests();
  const bool closed = std::any_of(requests.begin(), requests.end(), [&](const DosRequest& r) {
    // 3Eh is the DOS function that closes a handle.
    return r.function == 0x3E && r.handle == handle;
  });
  EXPECT_TRUE(closed);
  // Setting a handler returns the one it replaces, so installing an empty one here fetches what
  // the program left behind. Calling it and getting kRetry proves that it is the handler from
  // before the start.
  const CriticalErrorHandler restored = fake.dos.set_critical_error_handler({});
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored(CriticalError{}), CriticalResponse::kRetry);
}

struct ErrorCase {
  std::uint16_t number;
  std::uint16_t pgm_ctr;
  std::string report;
  std::uint8_t status;
};

// The rows lie on both sides of two limits. From 256 on the statement is left out of the report,
// and numbers outside 1 to 255 end with status 255, so 0 still names its statement but does not
// end with status 0. The trailing blank belongs to the printed number.
const ErrorCase kErrorCases[] = {
    {5, 502, "Error 5  at pgm-ctr: 502 ", 5},
    {61, 601, "Error 61  at pgm-ctr: 601 ", 61},
    {255, 7, "Error 255  at pgm-ctr: 7 ", 255},
    {256, 9, "Error 256 ", 255},
    {1000, 3, "Error 1000 ", 255},
    {0, 4, "Error 0  at pgm-ctr: 4 ", 255},
};

TEST_F(Edition1Shell, RunTimeErrorReportEndsTheProgramWithTheErrorAsStatus) {
  for (const ErrorCase& c : kErrorCases) {
    FakePc fake;
    kernel_script().during_basic = [&c](basic::Basic&) {
      basic::raise_runtime_error(c.number, c.pgm_ctr);
    };
    fake.keyboard.type("r\ri\r");
    EXPECT_EQ(test::run_edition1(fake), c.status) << c.number;
    EXPECT_EQ(kernel_script().ran, "R") << "nothing runs after the error";

    const Rows rows = fake.screen_text();
    std::string trimmed = c.report;
    // Screen rows carry no trailing blanks, so the last one is dropped for the comparison. The
    // cursor check below still counts it: the report for error 5 has 25 characters, which leaves
    // the cursor in column 25.
    trimmed.pop_back();
    EXPECT_EQ(rows[11], "start");
    EXPECT_EQ(rows[12], "") << "the report begins with a line end";
    EXPECT_EQ(rows[13], trimmed);
    EXPECT_EQ(rows[14], "");
    EXPECT_EQ(fake.video.cursor().row, 13);
    EXPECT_EQ(fake.video.cursor().column, static_cast<int>(c.report.size()));
    EXPECT_FALSE(fake.video.cursor().hidden());
    // Letters would otherwise add up over the cases, since the fixture resets the script only
    // around the whole test.
    kernel_script().ran.clear();
  }
}

TEST_F(Edition1Shell, GraphicsOnAMonochromeDisplayEndsWithErrorFive) {
  FakePc fake({video_mode::kMonochrome, AdapterAnswers::mda()});
  fake.keyboard.type("g\ra\r");
  // The program's own kernels run here in place of the scripted ones, so the error comes from the
  // graphics kernel itself. The a typed after it is not needed to end the program.
  EXPECT_EQ(test::run_edition1(fake, basic::kStandardKernels), 5);
  const Rows rows = fake.screen_text();
  EXPECT_EQ(rows[11], "start");
  // Only the beginning is compared, which leaves the statement number open.
  EXPECT_EQ(rows[13].rfind("Error 5  at pgm-ctr: ", 0), 0u) << rows[13];
  EXPECT_EQ(fake.video.mode(), video_mode::kMonochrome);
}

struct RealKernelCase {
  const char* typed;
  std::string finish_row;
};

// The expected rows hold the results the kernels compute, so a kernel in the wrong slot shows up
// as a different finish line.
const RealKernelCase kRealKernelCases[] = {
    {"i", "Finish 20000"},
    {"R", "Finish         88991.140625"},
};

TEST_F(Edition1Shell, TheTableCallsTheBenchmarks) {
  for (const RealKernelCase& c : kRealKernelCases) {
    FakePc fake;
    TranscriptRecorder recorder(fake);
    fake.keyboard.type(std::string(c.typed) + "\r");
    EXPECT_EQ(test::run_edition1(fake, basic::kStandardKernels), 0);
    const Rows lines = recorder.text();
    // Ten menu rows and the prompt come first, so index 11 is the start line and 12 the finish
    // line; the assertion makes sure that both exist.
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[11], "start") << c.typed;
    EXPECT_EQ(lines[12], c.finish_row) << c.typed;
  }
}

}  // namespace
}  // namespace zembench
