/*
 * Runs the statement printer against a fake PC and checks the cells it stores, the line advances
 * it reports, its print position and how often it notifies the display. Statements are lists of Op
 * values that run() turns into printer calls in order, mostly on a Machine, which starts from a
 * cleared screen. A table of cases covers wrapping, zones and cursor movement, and single tests
 * cover scrolling, clearing, pages and notices. RetraceChecker judges the timed stores by
 * supplying the CRT status itself. The last test compares the timed and untimed paths over the
 * same statements.
 */
#include "console/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "platform/fake/fake_pc.h"
#include "platform/fake/transcript_recorder.h"

namespace zembench {
namespace {

using basic::StatementPrinter;

// One printer operation of a statement.
struct Str {
  std::string bytes;
};
// Goes to print_number_item, which wrap-checks the finished text: 20000 becomes " 20000 ", seven
// columns with its sign position and trailing blank.
struct Num {
  long double value;
};
// Zone and End carry no data; as separate types they let the variant tell the two operations
// apart.
struct Zone {};
struct End {};
// Holds the same data as Str but takes another path: write_console_bytes makes no wrap check, so
// these bytes may split across the right edge.
struct Bytes {
  std::string bytes;
};
using Op = std::variant<Str, Num, Zone, End, Bytes>;

// An Op holds one alternative, so a single branch runs for each. Every printer call made here
// finishes with end_operation, so one Op causes at most one display notice, however many cells it
// stores.
void run(StatementPrinter& printer, const std::vector<Op>& ops) {
  for (const Op& op : ops) {
    if (auto* s = std::get_if<Str>(&op)) printer.print_string_item(s->bytes);
    if (auto* n = std::get_if<Num>(&op)) printer.print_number_item(n->value);
    if (std::holds_alternative<Zone>(op)) printer.next_print_zone();
    if (std::holds_alternative<End>(op)) printer.end_print_line();
    if (auto* b = std::get_if<Bytes>(&op)) printer.write_console_bytes(b->bytes);
  }
}

// n must not be negative: the cast to an unsigned size would turn it into a huge length.
std::string a_run(int n, char c = 'a') { return std::string(static_cast<std::size_t>(n), c); }
std::string blanks(int n) { return a_run(n, ' '); }

struct Machine {
  // Takes 40 or 80; anything but 40 puts the fake in the 80-column mode. The printer's own
  // constructor attaches an 80-column page, so attach() has to set the width before the clear.
  // That clear already gives one display notice, which tests that count notices must subtract.
  explicit Machine(int columns)
      : fake({columns == 40 ? video_mode::kText40 : video_mode::kText80, AdapterAnswers::cga()}),
        transcript(fake),
        printer(fake.pc(), fake.printed_lines()) {
    printer.attach(columns, kVideoSegment, 0);
    printer.clear_screen();
  }
  // Declared first because the recorder and the printer are built from it, and members are built
  // in declaration order and destroyed in reverse.
  FakePc fake;
  TranscriptRecorder transcript;
  StatementPrinter printer;
};

struct LinesCase {
  const char* what;
  int columns;
  std::vector<Op> ops;
  // Text still on the current row after the last line advance does not appear here; row and column
  // cover it. Trailing blanks count, as in "Finish 20000 ".
  std::vector<std::string> lines;  // the finished lines, in order
  int row, column;                 // where the print position ends
};

class PrinterLines : public ::testing::TestWithParam<LinesCase> {};

// Each case gets a new Machine, so its rows count from 0 and no print position carries over from
// another case.
TEST_P(PrinterLines, ProduceTheseLines) {
  const LinesCase& c = GetParam();
  Machine m(c.columns);
  run(m.printer, c.ops);
  EXPECT_EQ(m.transcript.cells(), c.lines);
  EXPECT_EQ(m.printer.row(), c.row);
  EXPECT_EQ(m.printer.column(), c.column);
}

// These lengths lie on either side of the last zone decision on 80 columns. From 55 the pad is 1,
// and 55 + 1 + 14 = 70 is below 80, so one blank is written; from 56 the pad is 14, and 56 + 14 +
// 14 = 84 ends the line instead.
const std::string k55 = a_run(55);
const std::string k56 = a_run(56);

// The wrap cases turn on one column: after 73 characters " 20000 " ends at 73 + 7 = 80 and stays,
// and reaching column 80 advances the line by itself; after 74 it would end at 81 and moves down
// first. The 85-character item fails its check even at column 0, so it leaves an empty row, fills
// a row with 80 and puts 5 on the third.
INSTANTIATE_TEST_SUITE_P(
    Statements, PrinterLines,
    ::testing::Values(
        LinesCase{"integer straight after a string",
                  80,
                  {Str{"Finish"}, Num{20000}, End{}},
                  {"Finish 20000 "},
                  1,
                  0},
        LinesCase{"single after the zone separator",
                  80,
                  {Str{"Finish"}, Zone{}, Num{88991.140625f}, End{}},
                  {"Finish         88991.140625 "},
                  1,
                  0},
        LinesCase{"negative single after the zone separator",
                  80,
                  {Str{"Finish"}, Zone{}, Num{-551.2425537109375f}, End{}},
                  {"Finish        -551.2425537109375 "},
                  1,
                  0},
        LinesCase{"text kernel lines",
                  80,
                  {Str{"1234567890qwertyuiop"}, Num{1}, End{}, Str{"1234567890qwertyuiop"},
                   Num{1000}, End{}},
                  {"1234567890qwertyuiop 1 ", "1234567890qwertyuiop 1000 "},
                  2,
                  0},
        LinesCase{"result line",
                  80,
                  {End{}, Num{0.49609375L}, Str{" Sekunden"}, End{}, End{}},
                  {"", " .49609375  Sekunden", ""},
                  3,
                  0},
        LinesCase{"zone from column 0", 80, {Zone{}, Str{"x"}, End{}}, {blanks(14) + "x"}, 1, 0},
        LinesCase{"zone from column 14",
                  80,
                  {Str{a_run(14)}, Zone{}, Str{"x"}, End{}},
                  {a_run(14) + blanks(14) + "x"},
                  1,
                  0},
        LinesCase{"zone from column 55 reaches 56",
                  80,
                  {Str{k55}, Zone{}, Str{"x"}, End{}},
                  {k55 + " x"},
                  1,
                  0},
        LinesCase{"zone from column 56 ends the line",
                  80,
                  {Str{k56}, Zone{}, Str{"x"}, End{}},
                  {k56, "x"},
                  2,
                  0},
        LinesCase{"zone from column 70 ends the line",
                  80,
                  {Str{a_run(70)}, Zone{}, Str{"x"}},
                  {a_run(70)},
                  1,
                  1},
        LinesCase{"40 columns: zone from column 0",
                  40,
                  {Zone{}, Str{"x"}, End{}},
                  {blanks(14) + "x"},
                  1,
                  0},
        LinesCase{"40 columns: zone from column 6",
                  40,
                  {Str{"Finish"}, Zone{}, Num{20000}, End{}},
                  {"Finish         20000 "},
                  1,
                  0},
        LinesCase{
            "40 columns: zone from column 13", 40, {Str{a_run(13)}, Zone{}, Str{"x"}}, {}, 0, 15},
        LinesCase{"40 columns: zone from column 14 ends the line",
                  40,
                  {Str{a_run(14)}, Zone{}, Str{"x"}},
                  {a_run(14)},
                  1,
                  1},
        LinesCase{"40 columns: zone from column 27 ends the line",
                  40,
                  {Str{a_run(27)}, Zone{}},
                  {a_run(27)},
                  1,
                  0},
        LinesCase{"an item that does not fit starts on the next line",
                  80,
                  {Str{a_run(75)}, Str{"123456"}},
                  {a_run(75)},
                  1,
                  6},
        LinesCase{"a number that does not fit starts on the next line",
                  80,
                  {Str{a_run(74)}, Num{20000}},
                  {a_run(74)},
                  1,
                  7},
        LinesCase{"a number that just fits stays, then the line ends by itself",
                  80,
                  {Str{a_run(73)}, Num{20000}},
                  {a_run(73) + " 20000 "},
                  1,
                  0},
        LinesCase{"an item filling the line, then the line end leaves an empty line",
                  80,
                  {Str{a_run(75)}, Str{"12345"}, End{}},
                  {a_run(75) + "12345", ""},
                  2,
                  0},
        LinesCase{"an item longer than the line at column 0 starts with an empty line",
                  80,
                  {Str{a_run(85, 'b')}, End{}},
                  {"", a_run(80, 'b'), a_run(5, 'b')},
                  3,
                  0},
        LinesCase{"40 columns wrap",
                  40,
                  {Str{a_run(30)}, Str{a_run(10, 'b')}, Str{"c"}},
                  {a_run(30) + a_run(10, 'b')},
                  1,
                  1},
        LinesCase{"console bytes are not wrap-checked",
                  80,
                  {Str{a_run(75)}, Bytes{"123456"}},
                  {a_run(75) + "12345"},
                  1,
                  1},
        LinesCase{"CR in console bytes is a line advance", 80, {Bytes{"ab\rc"}}, {"ab"}, 1, 1},
        LinesCase{"erasing a typed character", 80, {Bytes{"xy\x1d \x1d"}}, {}, 0, 1},
        LinesCase{"cursor left at column 0 goes to the end of the row above",
                  80,
                  {End{}, Bytes{"\x1d"}},
                  {""},
                  0,
                  79},
        LinesCase{"cursor left on 40 columns", 40, {End{}, Bytes{"\x1d"}}, {""}, 0, 39},
        LinesCase{
            "cursor left at the top left corner does nothing", 80, {Bytes{"\x1d\x1d"}}, {}, 0, 0}),
    [](const auto& info) {
      // GoogleTest wants parameter names of letters, digits and underscores, without duplicates.
      // Two labels that differ only in punctuation would therefore collide after the replacement.
      std::string name = info.param.what;
      // The cast keeps a negative char out of std::isalnum, whose behaviour is undefined for such
      // values.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The braces pick the count-and-value constructor: a size cannot convert to a string, so the list
// is not taken as two elements.
std::vector<std::string> rows(std::size_t n, const std::string& row) { return {n, row}; }

TEST(StatementPrinter, MenuLinesAndPromptOnTheScreen) {
  Machine m(80);
  run(m.printer, {Str{"ZEM-Benchmarks in Turbo-BASIC"}, End{}, End{}});
  for (const char* line :
       {" (I)nteger-Rechnung", " (R)eal-Rechnung", " (T)rigonometrisches", " Te(X)tausgabe",
        " (G)rafikausgabe", " Test(F)ile schreiben", " (A)ufh\x94ren"}) {
    run(m.printer, {Str{line}, End{}});
  }
  // The heading and its two line ends lead to row 2, the seven menu lines fill rows 2 to 8, and
  // one more line end leads from row 9 to row 10. The prompt is 40 characters with its final
  // blank, hence column 40 below.
  run(m.printer, {End{}, Bytes{"Kennbuchstaben des Benchmarks eingeben: "}});

  std::vector<std::string> expected = {"ZEM-Benchmarks in Turbo-BASIC",
                                       "",
                                       " (I)nteger-Rechnung",
                                       " (R)eal-Rechnung",
                                       " (T)rigonometrisches",
                                       " Te(X)tausgabe",
                                       " (G)rafikausgabe",
                                       " Test(F)ile schreiben",
                                       " (A)ufh\xc3\xb6ren",
                                       "",
                                       "Kennbuchstaben des Benchmarks eingeben:"};
  // Fills the expectation up with empty rows to the full screen. Unlike the recorded lines,
  // screen_text() drops trailing blanks, so the prompt is expected without its last one.
  expected.resize(kTextRows);
  EXPECT_EQ(m.fake.screen_text(), expected);
  EXPECT_EQ(m.printer.row(), 10);
  EXPECT_EQ(m.printer.column(), 40);
  EXPECT_EQ(m.fake.video.char_at(8, 7), 0x94) << "the byte is stored as it is";
  // The printer reaches neither DOS nor the video BIOS.
  EXPECT_TRUE(m.fake.dos.requests().empty());
  EXPECT_TRUE(m.fake.video_calls().empty());
}

TEST(StatementPrinter, EveryCellGetsAttributeSeven) {
  Machine m(80);
  std::span<std::uint8_t> cells = m.fake.video.segment(kVideoSegment);
  // The fill gives every cell an attribute other than 7, so a cell that the clear or an item
  // leaves out shows up in the loop below.
  std::fill(cells.begin(), cells.begin() + kTextCells * 2, std::uint8_t{0x4E});
  m.printer.clear_screen();
  // "abc" ends at column 3 and the zone adds 11 blanks up to column 14, where the minus sign takes
  // the number's sign position.
  run(m.printer, {Str{"abc"}, Zone{}, Num{-1.5L}, End{}});
  for (int cell = 0; cell < kTextCells; ++cell) {
    // An assertion rather than an expectation, so a failure stops at the first wrong cell instead
    // of reporting each one.
    ASSERT_EQ(cells[static_cast<std::size_t>(cell) * 2 + 1], kNormalAttribute) << cell;
  }
  EXPECT_EQ(m.fake.screen_text()[0], "abc" + blanks(11) + "-1.5");
}

TEST(StatementPrinter, ClearScreenBlanksAllRowsAndGoesHome) {
  Machine m(80);
  std::span<std::uint8_t> cells = m.fake.video.segment(kVideoSegment);
  std::fill(cells.begin(), cells.begin() + kTextCells * 2, std::uint8_t{'#'});
  // Moves away from the top left corner first; otherwise the checks for row 0 and column 0 would
  // pass even if the clear left the position alone.
  m.printer.set_position(12, 30);
  m.printer.clear_screen();
  EXPECT_EQ(m.fake.screen_text(), rows(kTextRows, ""));
  EXPECT_EQ(m.printer.row(), 0);
  EXPECT_EQ(m.printer.column(), 0);
  EXPECT_EQ(cells[kTextCells * 2 - 1], kNormalAttribute) << "row 24 is cleared too";
}

// Row 24 lies outside the print window: scrolling moves rows 1 to 23 up,
// blanks row 23 and leaves row 24 as it was.
TEST(StatementPrinter, ScrollingKeepsRow24) {
  Machine m(80);
  std::span<std::uint8_t> cells = m.fake.video.segment(kVideoSegment);
  const std::size_t row24 = static_cast<std::size_t>(24 * 80 * 2);
  // Writes two cells straight into display memory, 's' and 't' with attribute 1Fh, at byte 24 * 80
  // * 2 = 3840. The length 4 leaves out the literal's closing zero.
  std::memcpy(&cells[row24], "s\x1Ft\x1F", 4);
  for (int n = 1; n <= 30; ++n)
    run(m.printer, {Str{"line"}, Num{static_cast<long double>(n)}, End{}});

  std::vector<std::string> expected;
  for (int n = 8; n <= 30; ++n) expected.push_back("line " + std::to_string(n));
  expected.push_back("");
  expected.push_back("st");
  EXPECT_EQ(m.fake.screen_text(), expected);
  EXPECT_EQ(m.printer.row(), 23);
  EXPECT_EQ(m.printer.column(), 0);
  EXPECT_EQ(cells[row24 + 1], 0x1F) << "row 24 keeps its attribute";
  EXPECT_EQ(cells[static_cast<std::size_t>(23 * 80 * 2 + 1)], kNormalAttribute);
  // The advances on the last window row: each one reports row 23.
  EXPECT_EQ(m.transcript.advances().back(), std::make_pair(23, 8));
}

TEST(StatementPrinter, AStartOnRow24ScrollsOnItsFirstLineAdvance) {
  Machine m(80);
  run(m.printer, {Str{"top"}, End{}});
  // Line advances stop at row 23, so row 24 has to be set directly. The next advance finds the row
  // not below 23, puts the position back on row 23 and scrolls rows 0 to 23 only.
  m.printer.set_position(24, 0);
  run(m.printer, {Str{"bottom"}, End{}});
  std::vector<std::string> expected(kTextRows, "");
  expected[24] = "bottom";
  EXPECT_EQ(m.fake.screen_text(), expected) << "row 0 scrolled away, row 24 written";
  EXPECT_EQ(m.printer.row(), 23);
}

// A notice depends on cells having been stored, not on the print position having moved. A plain
// line end gives none, but after 23 carriage returns the position is on row 23, and the next line
// end scrolls and gives one. The 200-character item touches three rows and still gives a single
// notice.
TEST(StatementPrinter, DisplayIsToldOnceForEachOperationThatStored) {
  struct Case {
    const char* what;
    std::vector<Op> setup;
    std::vector<Op> op;
    int notices;
  };
  const Case cases[] = {
      {"string item", {}, {Str{"abc"}}, 1},
      {"empty string item", {}, {Str{""}}, 0},
      {"number item", {}, {Num{20000}}, 1},
      {"zone with blanks", {}, {Zone{}}, 1},
      {"zone that ends the line", {Str{k56}}, {Zone{}}, 0},
      {"line end", {}, {End{}}, 0},
      {"line end that scrolls", {Bytes{std::string(23, '\r')}}, {End{}}, 1},
      {"cursor left", {Bytes{"a"}}, {Bytes{"\x1d"}}, 0},
      {"console bytes", {}, {Bytes{"ab\x1d "}}, 1},
      {"an item wrapping over several lines", {}, {Str{a_run(200)}}, 1},
  };
  for (const Case& c : cases) {
    Machine m(80);
    run(m.printer, c.setup);
    // Counted after the setup, because the Machine's clear and the setup's own operations have
    // already given notices.
    const int before = m.fake.memory_writes();
    run(m.printer, c.op);
    EXPECT_EQ(m.fake.memory_writes() - before, c.notices) << c.what;
  }
  Machine m(80);
  const int before = m.fake.memory_writes();
  m.printer.clear_screen();
  EXPECT_EQ(m.fake.memory_writes() - before, 1) << "clear screen";
}

TEST(StatementPrinter, LineAdvancesReportTheRowAndColumnTheyLeave) {
  Machine m(80);
  run(m.printer, {Str{"ab"}, End{}, Str{a_run(80)}, Zone{}, End{}});
  // The reported column may be one past the edge: the 80-character item advances with column 80,
  // before the reset to 0. The zone then pads row 2 from column 0 to 14, where the last line end
  // leaves it.
  const std::vector<std::pair<int, int>> expected = {{0, 2}, {1, 80}, {2, 14}};
  EXPECT_EQ(m.transcript.advances(), expected);
}

TEST(StatementPrinter, PrintsOnTheAttachedPageAndSegment) {
  FakePc fake({video_mode::kMonochrome, AdapterAnswers::mda()});
  StatementPrinter printer(fake.pc(), fake.printed_lines());
  printer.attach(80, kMonoVideoSegment, 0);
  printer.clear_screen();
  printer.print_string_item("mono");
  EXPECT_EQ(fake.screen_text()[0], "mono");

  FakePc colour;
  StatementPrinter paged(colour.pc(), colour.printed_lines());
  // An 80-column page takes 25 * 80 * 2 = 4000 bytes, so a page starting at 4096 does not overlap
  // page 0.
  constexpr std::size_t kPage1 = 0x1000;
  paged.attach(80, kVideoSegment, kPage1);
  paged.set_position(1, 2);
  paged.print_string_item("p1");
  std::span<std::uint8_t> cells = colour.video.segment(kVideoSegment);
  // Row 1, column 2 is cell 80 + 2 = 82 of the page, so its character lies 164 bytes after the
  // page start and its attribute one byte later.
  EXPECT_EQ(cells[kPage1 + (80 + 2) * 2], 'p');
  EXPECT_EQ(cells[kPage1 + (80 + 3) * 2], '1');
  EXPECT_EQ(cells[kPage1 + (80 + 3) * 2 + 1], kNormalAttribute);
  EXPECT_NE(cells[(80 + 2) * 2], 'p') << "page 0 untouched";
}

TEST(StatementPrinter, APageOutsideTheBufferStoresNothing) {
  FakePc fake({video_mode::kMonochrome, AdapterAnswers::mda()});
  StatementPrinter printer(fake.pc(), fake.printed_lines());
  // B000h holds 4 KiB: a second 80-column page does not fit.
  printer.attach(80, kMonoVideoSegment, 0x1000);
  printer.print_string_item("abc");
  printer.attach(80, 0x1234, 0);
  printer.print_string_item("def");
  // Without cells the print position still moves: "abc" and "def" bring it to column 6, since
  // attach() keeps it. The zeros checked below therefore come from the clear.
  printer.clear_screen();
  EXPECT_EQ(fake.memory_writes(), 0);
  EXPECT_EQ(printer.row(), 0);
  EXPECT_EQ(printer.column(), 0);
}

TEST(StatementPrinter, SetPositionStaysOnTheScreen) {
  FakePc fake;
  StatementPrinter printer(fake.pc(), fake.printed_lines());
  printer.attach(40, kVideoSegment, 0);
  const struct {
    // On 40 columns the limits are row 24 and column 39. Row 24 is allowed here although it lies
    // outside the print window, and 25 and 40 are each pulled back by one.
    int row, column, want_row, want_column;
  } cases[] = {{3, 5, 3, 5}, {-1, -4, 0, 0}, {25, 40, 24, 39}, {24, 39, 24, 39}};
  for (const auto& c : cases) {
    printer.set_position(c.row, c.column);
    EXPECT_EQ(printer.row(), c.want_row);
    EXPECT_EQ(printer.column(), c.want_column);
  }
}

// Answers the CRT status from a fixed cycle that begins inside a retrace,
// and checks at every status read and every notice that the printer
// changed at most one cell since the last check, and only right after it
// saw a retrace begin (a set bit after a clear one).
class RetraceChecker {
 public:
  // The first snapshot is the baseline, so a test that fills the page directly must do so before
  // building the checker; otherwise the fill would count as untimed stores.
  explicit RetraceChecker(FakePc& fake) : fake_(fake) {
    snapshot();
    fake.answer_crt_status([this] { return read_crt_status(); });
    fake.on_memory_written([this] { check(); });
  }
  // Both hooks hold this object's address, so they are removed before it goes. The fake must
  // outlive the checker, which holds when it is declared first.
  ~RetraceChecker() {
    fake_.answer_crt_status({});
    fake_.on_memory_written({});
  }
  // A copy would share the fake, but the hooks would keep calling the original, and the copy's
  // destructor would remove them.
  RetraceChecker(const RetraceChecker&) = delete;
  RetraceChecker& operator=(const RetraceChecker&) = delete;

  int reads = 0;
  int unsynchronised = 0;  // cells changed without a fresh retrace
  int batched = 0;         // checks that found more than one changed cell
  // Total of cells found altered. Storing the value a cell already holds leaves no trace and is
  // not counted.
  int changed = 0;

 private:
  std::uint8_t read_crt_status() {
    // Must come before the new status is worked out: stores made since the last read belong to the
    // retrace state that read reported.
    check();
    ++reads;
    // One wait of the printer uses up exactly one cycle: its first loop reads 1, 1, 0 and its
    // second 0, 0, 1. A wait for a set bit alone would stop at the first 1, which follows another
    // 1 and is no fresh retrace.
    static constexpr std::uint8_t kCycle[] = {1, 1, 0, 0, 0, 1};
    const std::uint8_t bit = kCycle[phase_];
    phase_ = (phase_ + 1) % std::size(kCycle);
    retrace_started_ = previous_ == 0 && bit == 1;
    previous_ = bit;
    // The upper bits stay set, so a wait that tested the whole byte for zero would never see the
    // retrace end.
    return static_cast<std::uint8_t>(0xF0 | bit);
  }
  void snapshot() {
    auto cells = fake_.pc().display.segment(kVideoSegment);
    last_.assign(cells.begin(), cells.begin() + kTextCells * 2);
  }
  void check() {
    auto cells = fake_.pc().display.segment(kVideoSegment);
    if (std::memcmp(cells.data(), last_.data(), last_.size()) == 0) return;
    int n = 0;
    for (std::size_t i = 0; i < last_.size(); i += 2) {
      // A cell counts once whether its character, its attribute or both have changed.
      n += cells[i] != last_[i] || cells[i + 1] != last_[i + 1];
    }
    changed += n;
    if (n > 1) ++batched;
    if (!retrace_started_) unsynchronised += n;
    // One retrace start covers one changed cell at most; a further change before the next start
    // counts as unsynchronised.
    retrace_started_ = false;
    snapshot();
  }

  FakePc& fake_;
  std::vector<std::uint8_t> last_;
  std::size_t phase_ = 0;
  // Matches a cycle that begins inside a retrace, so the very first set bit is not taken for a
  // beginning.
  std::uint8_t previous_ = 1;
  bool retrace_started_ = false;
};

// From a cleared screen, 26 lines are three more than it takes to reach row 23, so the last three
// line ends scroll. The values alternate between halves and whole numbers, which exercises both
// ways of rendering a number.
std::vector<Op> scrolling_statements() {
  std::vector<Op> ops;
  for (int n = 1; n <= 26; ++n) {
    ops.insert(ops.end(), {Str{"line"}, Zone{}, Num{n * 0.5L}, End{}});
  }
  return ops;
}

TEST(StatementPrinter, RetraceWaitStoresEveryCellAtTheStartOfARetrace) {
  FakePc fake({video_mode::kText80, AdapterAnswers::cga()});
  std::span<std::uint8_t> cells = fake.video.segment(kVideoSegment);
  // With no cell blank beforehand, the clear changes each one, and the checker can see every
  // store. That accounts for kTextCells changes, and the lines and scrolls must push the total
  // above it.
  std::fill(cells.begin(), cells.begin() + kTextCells * 2, std::uint8_t{'#'});
  RetraceChecker checker(fake);
  StatementPrinter printer(fake.pc(), fake.printed_lines());
  printer.set_snow_wait(true);
  printer.clear_screen();
  run(printer, scrolling_statements());

  EXPECT_GT(checker.changed, kTextCells) << "the clear, the lines and the scrolls";
  EXPECT_EQ(checker.batched, 0) << "a scroll moves the cells one by one";
  EXPECT_EQ(checker.unsynchronised, 0);

  // The same text as without the wait.
  FakePc plain({video_mode::kText80, AdapterAnswers::cga()});
  StatementPrinter fast(plain.pc(), plain.printed_lines());
  fast.clear_screen();
  run(fast, scrolling_statements());
  EXPECT_EQ(fake.screen_rows(), plain.screen_rows());
  EXPECT_EQ(fake.screen_text()[22], "line" + blanks(11) + "13");
}

TEST(StatementPrinter, WithoutTheRetraceWaitTheStatusIsNeverRead) {
  FakePc fake({video_mode::kText80, AdapterAnswers::cga()});
  RetraceChecker checker(fake);
  StatementPrinter printer(fake.pc(), fake.printed_lines());
  printer.clear_screen();
  run(printer, scrolling_statements());
  EXPECT_EQ(checker.reads, 0);
  // The four cells of "line" are stored before the notice that ends the item, so a single check
  // finds them together. This shows that the zero counts in the timed test are not due to a blind
  // checker.
  EXPECT_GT(checker.batched, 0) << "the checker notices untimed stores";
}

// With the retrace wait the printer stores and scrolls a cell at a time;
// without it, an item that fits its row is stored in one pass and a
// scroll is one move of the cell rows.  Both must leave the same bytes in
// the whole buffer (attributes included), report the same line advances,
// tell the display as often and end at the same print position.
TEST(StatementPrinter, ItemsAndScrollsInOnePassStoreWhatTheCellWisePathStores) {
  std::vector<Op> many_lines;
  for (int n = 1; n <= 1000; ++n) {
    many_lines.insert(many_lines.end(),
                      {Str{"1234567890qwertyuiop"}, Num{static_cast<long double>(n)}, End{}});
  }
  // Items of every length up to 24 with a control byte, or a byte that
  // differs from one in a single bit, at every place.
  std::vector<Op> control_everywhere;
  // The lengths reach all routes of the control-byte search: up to 7 the text is tested byte by
  // byte, 8 is one word, and longer text adds a last word that may overlap. At length 10 the words
  // start at 0 and 2. There are 300 places, with 8 byte values each.
  for (std::size_t length = 1; length <= 24; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char c : {'\x0D', '\x1D', '\x8D', '\x9D', '\x0C', '\x2D', '\x0F', '\x05'}) {
        std::string item = a_run(static_cast<int>(length), 'k');
        item[at] = c;
        control_everywhere.push_back(Str{item});
      }
    }
  }
  struct Case {
    const char* what;
    int columns;
    std::vector<Op> ops;
  };
  const Case cases[] = {
      {"the text kernel's lines", 80, many_lines},
      {"the text kernel's lines on 40 columns", 40, many_lines},
      {"items that end exactly at the right edge",
       80,
       {Str{a_run(80)}, Str{a_run(74)}, Num{-12345}, Str{"x"}, End{}}},
      {"items wider than the row", 40, {Str{a_run(41, 'w')}, Str{"ab"}, Str{a_run(95, 'v')}}},
      {"control bytes inside items",
       80,
       {Str{"ab\x0D"
            "cd"},
        Str{"ef\x1D"
            "g"},
        Str{"\x1D\x1D"}, Num{7}, End{}}},
      {"empty items, zones and console bytes",
       80,
       {Str{""}, Zone{}, Str{"z"}, Zone{}, Zone{},
        Bytes{"raw\x0D"
              "bytes"},
        Str{""}, End{}}},
      {"scrolling with row 24 written", 80, scrolling_statements()},
      {"control bytes and their neighbours at every place", 80, control_everywhere},
  };
  for (const Case& c : cases) {
    Machine cell_wise(c.columns), one_pass(c.columns);
    std::span<std::uint8_t> a = cell_wise.fake.video.segment(kVideoSegment);
    std::span<std::uint8_t> b = one_pass.fake.video.segment(kVideoSegment);
    const std::size_t row24 = static_cast<std::size_t>(24 * c.columns * 2);
    std::memcpy(&a[row24], "s\x1Ft\x1F", 4);
    std::memcpy(&b[row24], "s\x1Ft\x1F", 4);
    // Switched on after the Machine has cleared its screen, so that first clear took the untimed
    // path on both machines.
    cell_wise.printer.set_snow_wait(true);
    run(cell_wise.printer, c.ops);
    run(one_pass.printer, c.ops);
    // Compares the whole buffer rather than the page, so stores past the last row would show too.
    // Row 24 still carries the two marked cells unless a case's own output reaches it.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << c.what;
    // This clear runs cell by cell on one machine and row by row on the other. Repeating the
    // statements afterwards shows that both clears leave the same cells and start from the same
    // position.
    cell_wise.printer.clear_screen();
    one_pass.printer.clear_screen();
    run(cell_wise.printer, c.ops);
    run(one_pass.printer, c.ops);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << c.what;
    // The advances and notices have built up over both runs, so a difference in either run is
    // caught here.
    EXPECT_EQ(cell_wise.transcript.advances(), one_pass.transcript.advances()) << c.what;
    EXPECT_EQ(cell_wise.fake.memory_writes(), one_pass.fake.memory_writes()) << c.what;
    EXPECT_EQ(cell_wise.printer.row(), one_pass.printer.row()) << c.what;
    EXPECT_EQ(cell_wise.printer.column(), one_pass.printer.column()) << c.what;
  }
}

}  // namespace
}  // namespace zembench
