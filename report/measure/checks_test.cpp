/*
 * Exercises the run checks with made-up observations, without running a benchmark.
 * correct_edition1 and correct_edition2 build what a correct run leaves; the tables of faults then
 * spoil one such observation each and look for a certain text in the first problem reported. Since
 * the correct observations use the same expected_ functions as the checks, they could not reveal a
 * wrong expectation, so separate tests compare those functions with literal texts, sizes and
 * columns. The pixel count is tested on a buffer plotted by hand.
 */
#include "report/measure/checks.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/display.h"

namespace zembench::report {
namespace {

// Mode 6 keeps even rows in one bank and odd rows in another, kHalfBankOffset bytes further on.
constexpr std::size_t kMode6Bytes = 2 * kHalfBankOffset;
constexpr int kLastWindowRow = 23;

// The screen as edition 1 leaves it when a kernel started on the last row
// of the print window: everything it printed has scrolled up by one, the
// finish line stands on row 22.
Edition1Observation correct_edition1(Benchmark b) {
  Edition1Observation seen;
  seen.screen.assign(25, "");
  seen.clock_reads = 2;
  seen.line_columns = expected_edition1_line_columns(b);
  // The graphics benchmark differs: its finish line stands alone on row 0, so the print row is 1,
  // and the text mode afterwards is 2. It returns early to skip the rows filled in below.
  if (b == Benchmark::kPixelGraphics) {
    seen.screen[0] = "Finish";
    seen.print_row = 1;
    seen.video_mode = 2;
    seen.pixels.mode6_exits = 1;
    seen.pixels.last = PixelCount{kSquarePixels, 0};
    return seen;
  }
  seen.print_row = kLastWindowRow;
  seen.screen[22] = expected_edition1_finish(b);
  if (b == Benchmark::kTextOutput) {
    for (int row = 21, n = 1000; row >= 0; --row, --n)
      seen.screen[row] = expected_edition1_text_line(n);
  } else {
    seen.screen[21] = "start";
  }
  if (b == Benchmark::kFileWriting) {
    seen.file.creates_seen = 1;
    seen.file.deletes_seen = 1;
    seen.file.size_before_delete = 22000;
    // This is a view, not a copy. It stays valid after the return because expected_file_content
    // hands out a string that lives as long as the program.
    seen.file.content = expected_file_content(1);
  }
  return seen;
}

// The video mode keeps its default of 3, which is what the check expects of edition 2 after
// graphics.
Edition2Observation correct_edition2(Benchmark b) {
  Edition2Observation seen;
  seen.console = expected_edition2_console(b);
  if (b == Benchmark::kPixelGraphics) {
    seen.pixels.mode6_exits = 1;
    seen.pixels.last = PixelCount{kSquarePixels, 0};
  }
  if (b == Benchmark::kFileWriting) {
    seen.file.creates_seen = 1;
    seen.file.deletes_seen = 1;
    seen.file.size_before_delete = 20000;
    seen.file.content = expected_file_content(2);
  }
  return seen;
}

// Literal values on purpose: the observations above are built from these functions, so an error in
// them would go unnoticed elsewhere.
TEST(Checks, ExpectedFinishTexts) {
  EXPECT_EQ(expected_edition1_finish(Benchmark::kInteger), "Finish 20000");
  EXPECT_EQ(expected_edition1_finish(Benchmark::kReal), "Finish         88991.140625");
  EXPECT_EQ(expected_edition1_finish(Benchmark::kTrigonometric),
            "Finish        -551.2425537109375");
  // The sign position of the number is the 15th character of the line.
  EXPECT_EQ(expected_edition1_finish(Benchmark::kTrigonometric)[14], '-');
  EXPECT_EQ(expected_edition1_finish(Benchmark::kTextOutput), "Finish");
  EXPECT_EQ(expected_edition2_console(Benchmark::kInteger), "Start\r\nFinish 20000");
  EXPECT_EQ(expected_edition2_console(Benchmark::kReal), "Start\r\nFinish 89000.000000");
  EXPECT_EQ(expected_edition2_console(Benchmark::kTrigonometric), "Start\r\nFinish -551.243530");
  EXPECT_EQ(expected_edition2_console(Benchmark::kFileWriting), "Start\r\nFinish\r\n");
}

TEST(Checks, TextBenchmarkLines) {
  const std::vector<int> columns = expected_edition1_line_columns(Benchmark::kTextOutput);
  // One start line, 1000 text lines and one finish line. Text line n therefore has index n, and
  // the assertion guards the fixed indexes that follow.
  ASSERT_EQ(columns.size(), 1002u);
  EXPECT_EQ(columns[1], 23);     // line 1: text, blank, 1, blank
  EXPECT_EQ(columns[9], 23);     // line 9
  EXPECT_EQ(columns[10], 24);    // line 10
  EXPECT_EQ(columns[1000], 26);  // line 1000
  EXPECT_EQ(columns.back(), 6);  // Finish
  const std::string console = expected_edition2_console(Benchmark::kTextOutput);
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1002);
  EXPECT_NE(console.find("\r\n1234567890qwertzuiop1\r\n"), std::string::npos);
  EXPECT_NE(console.find("\r\n1234567890qwertzuiop1000\r\nFinish\r\n"), std::string::npos);
}

TEST(Checks, CorrectRunsPass) {
  // Guards against checks that are too strict: the fault tables below would still pass if a
  // correct run were rejected.
  for (const BenchmarkInfo& i : kBenchmarks) {
    EXPECT_EQ(check_edition1(i.id, correct_edition1(i.id)), std::vector<std::string>{}) << i.letter;
    EXPECT_EQ(check_edition2(i.id, correct_edition2(i.id)), std::vector<std::string>{}) << i.letter;
  }
}

// One way a run can go wrong: spoil changes an otherwise correct observation, and message_part
// must occur in the first problem found. what merely names the case when a test fails.
struct Fault {
  const char* what;
  Benchmark benchmark;
  std::function<void(Edition1Observation&)> spoil;
  const char* message_part;
};

// The expected content with one bit of one byte flipped, kept for the
// observation that refers to it.
std::string_view flipped(std::string& storage, int edition, std::size_t byte, std::uint8_t bit) {
  // The result points into storage, so the caller's string must outlive the observation, and the
  // next call overwrites it.
  storage = expected_file_content(edition);
  storage[byte] = static_cast<char>(storage[byte] ^ bit);
  return storage;
}

TEST(Checks, ExpectedFileContent) {
  const std::string& one = expected_file_content(1);
  ASSERT_EQ(one.size(), expected_file_size(1));
  // The last record starts at 999 * 22 = 21978, and for edition 2 at 999 * 20 = 19980.
  EXPECT_EQ(one.substr(0, 22), "1234567890qwertyuiop\r\n");
  EXPECT_EQ(one.substr(21978), "1234567890qwertyuiop\r\n");
  const std::string& two = expected_file_content(2);
  ASSERT_EQ(two.size(), expected_file_size(2));
  EXPECT_EQ(two.substr(19980), "1234567890qwertzuiop");
  EXPECT_EQ(two.find('\n'), std::string::npos);
}

TEST(Checks, WrongEdition1ResultsAreReported) {
  // Declared outside the table because the lambdas capture it by reference. Sharing one string
  // works since each observation is checked before the next fault is applied.
  std::string storage;
  const Fault faults[] = {
      {"finish value", Benchmark::kInteger, [](auto& s) { s.screen[22] = "Finish 19998"; },
       "\"Finish 19998\", expected \"Finish 20000\""},
      {"rounded real sum", Benchmark::kReal, [](auto& s) { s.screen[22] = "Finish         89000"; },
       "88991.140625"},
      {"trig sum of another order", Benchmark::kTrigonometric,
       [](auto& s) { s.screen[22] = "Finish         478.1"; }, "-551.2425537109375"},
      {"start line missing", Benchmark::kReal, [](auto& s) { s.screen[21] = ""; }, "start line"},
      {"a numbered line skipped", Benchmark::kTextOutput,
       [](auto& s) { s.screen[10] = expected_edition1_text_line(42); }, "a text line"},
      {"one line too few", Benchmark::kTextOutput, [](auto& s) { s.line_columns.pop_back(); },
       "printed 1001 lines, expected 1002"},
      {"a line too long", Benchmark::kTextOutput, [](auto& s) { s.line_columns[500] = 30; },
       "line 501 of the kernel's output ended in column 30, expected 25"},
      {"clock read three times", Benchmark::kInteger, [](auto& s) { s.clock_reads = 3; },
       "read the BIOS clock 3 times"},
      {"clock read once", Benchmark::kInteger, [](auto& s) { s.clock_reads = 1; },
       "read the BIOS clock once, expected twice"},
      {"a pixel missing", Benchmark::kPixelGraphics,
       [](auto& s) {
         s.pixels.last = PixelCount{9999, 1};
       },
       "9999 set pixels with 1 of the square"},
      {"a pixel too many", Benchmark::kPixelGraphics,
       [](auto& s) {
         // Nothing inside the square is missing here, so the total alone gives the fault away.
         s.pixels.last = PixelCount{10001, 0};
       },
       "10001 set pixels"},
      {"mode 6 never left", Benchmark::kPixelGraphics, [](auto& s) { s.pixels.mode6_exits = 0; },
       "left graphics mode 6 0 times"},
      {"wrong text mode after graphics", Benchmark::kPixelGraphics,
       [](auto& s) { s.video_mode = 3; }, "video mode after the run is 3, expected 2"},
      {"file one record short", Benchmark::kFileWriting,
       [](auto& s) { s.file.size_before_delete = 21978; },
       "held 21978 bytes before its deletion, expected 22000"},
      {"file never deleted", Benchmark::kFileWriting,
       [](auto& s) {
         // In order: one file created, none deleted, no size seen, no content, nothing left
         // behind. The zero deletions are what the first message reports.
         s.file = FileObservation{1, 0, std::nullopt, {}, false};
       },
       "deleted 0 times"},
      {"file left behind", Benchmark::kFileWriting, [](auto& s) { s.file.left_behind = true; },
       "left behind"},
      {"one bit flipped in record 562", Benchmark::kFileWriting,
       [&](auto& s) { s.file.content = flipped(storage, 1, 561 * 22 + 13, 0x02); },
       "the test file differs from its expected content at byte 12355 (70h, expected 72h), in "
       "record 562: \"1234567890qweptyuiop\\r\\n\", expected \"1234567890qwertyuiop\\r\\n\""},
      {"a line end flipped in the last record", Benchmark::kFileWriting,
       [&](auto& s) { s.file.content = flipped(storage, 1, 21999, 0x01); },
       "at byte 21999 (0Bh, expected 0Ah), in record 1000"},
      {"content seen only in part", Benchmark::kFileWriting,
       [](auto& s) { s.file.content = s.file.content.substr(0, 100); },
       "only 100 of the test file's 22000 bytes were seen"},
      {"two files created", Benchmark::kFileWriting, [](auto& s) { s.file.creates_seen = 2; },
       "created 2 files, expected one test file"},
      {"a file made by another kernel", Benchmark::kInteger,
       [](auto& s) {
         s.file.creates_seen = 1;
         s.file.left_behind = true;
       },
       "the kernel created 1 file, expected none, and left it behind"},
  };
  for (const Fault& f : faults) {
    // Built afresh for each case, so that one fault cannot leak into the next.
    Edition1Observation seen = correct_edition1(f.benchmark);
    f.spoil(seen);
    const std::vector<std::string> problems = check_edition1(f.benchmark, seen);
    ASSERT_FALSE(problems.empty()) << f.what;
    // Only the first problem is examined, so the cases depend on the order in which the check runs
    // its tests. A changed finish line, for instance, is reported before anything about columns.
    EXPECT_NE(problems.front().find(f.message_part), std::string::npos)
        << f.what << ": " << problems.front();
  }
}

// The same as Fault, but for the observation of edition 2, which has a console text instead of a
// screen.
struct Fault2 {
  const char* what;
  Benchmark benchmark;
  std::function<void(Edition2Observation&)> spoil;
  const char* message_part;
};

TEST(Checks, WrongEdition2ResultsAreReported) {
  std::string storage;
  // For the missing CR, "Start" matches in bytes 0 to 4 and the difference is at byte 5. For the
  // surplus line end the output is right up to its expected end, so the message is recognised by
  // the expected 19 bytes in 1 line.
  const Fault2 faults[] = {
      {"finish value", Benchmark::kReal,
       [](auto& s) { s.console = "Start\r\nFinish 88999.999992"; }, "\"Finish 88999.999992\""},
      {"line end on the finish line", Benchmark::kInteger, [](auto& s) { s.console += "\r\n"; },
       "expected 19 bytes in 1 lines"},
      {"LF without CR", Benchmark::kTrigonometric,
       [](auto& s) { s.console = "Start\nFinish -551.243530"; }, "from byte 5 on"},
      {"a text line missing", Benchmark::kTextOutput,
       [](auto& s) {
         const std::string line = "1234567890qwertzuiop500\r\n";
         s.console.erase(s.console.find(line), line.size());
       },
       "\"1234567890qwertzuiop501\\r\\n\", expected \"1234567890qwertzuiop500\\r\\n\""},
      {"pixels through the wrong bank", Benchmark::kPixelGraphics,
       [](auto& s) {
         // The total is right, but half of the square's pixels lie elsewhere; the count of missing
         // pixels is what detects it.
         s.pixels.last = PixelCount{10000, 5000};
       },
       "5000 of the square missing"},
      {"file with line ends", Benchmark::kFileWriting,
       [](auto& s) { s.file.size_before_delete = 22000; },
       "held 22000 bytes before its deletion, expected 20000"},
      {"buffered tail lost", Benchmark::kFileWriting,
       [](auto& s) { s.file.size_before_delete = 19968; }, "held 19968 bytes"},
      {"one bit flipped in the first text", Benchmark::kFileWriting,
       [&](auto& s) { s.file.content = flipped(storage, 2, 0, 0x80); },
       "at byte 0 (B1h, expected 31h), in record 1: \"\\xB1234567890qwertzuiop\", expected "
       "\"1234567890qwertzuiop\""},
      {"a staged piece out of place", Benchmark::kFileWriting,
       [&](auto& s) {
         storage = expected_file_content(2);
         // Record 7 starts at byte 120, so the swapped bytes are its 8 and 9, and the first
         // difference is at 127: 39h where 38h belongs.
         std::swap(storage[127], storage[128]);
         s.file.content = storage;
       },
       "at byte 127 (39h, expected 38h), in record 7: \"1234567980qwertzuiop\""},
      {"a file made by the text benchmark", Benchmark::kTextOutput,
       [](auto& s) { s.file.creates_seen = 3; }, "the kernel created 3 files, expected none"},
  };
  for (const Fault2& f : faults) {
    Edition2Observation seen = correct_edition2(f.benchmark);
    f.spoil(seen);
    const std::vector<std::string> problems = check_edition2(f.benchmark, seen);
    ASSERT_FALSE(problems.empty()) << f.what;
    EXPECT_NE(problems.front().find(f.message_part), std::string::npos)
        << f.what << ": " << problems.front();
  }
}

// Sets the pixel (x, y) in a mode-6 buffer.
void plot(std::array<std::uint8_t, kMode6Bytes>& buffer, int x, int y) {
  // Combined with OR, so that the up to seven other pixels in the same byte survive.
  buffer[pixel_offset(x, y)] |= pixel_mask(x);
}

TEST(Checks, CountsTheSquareInTheInterleavedBuffer) {
  std::array<std::uint8_t, kMode6Bytes> buffer{};
  // A blank buffer must count as the whole square missing, not as nothing to compare.
  EXPECT_EQ(count_square_pixels(buffer).set_pixels, 0);
  EXPECT_EQ(count_square_pixels(buffer).missing_in_square, kSquarePixels);
  for (int x = 1; x <= 100; ++x) {
    for (int y = 1; y <= 100; ++y) plot(buffer, x, y);
  }
  PixelCount c = count_square_pixels(buffer);
  EXPECT_EQ(c.set_pixels, kSquarePixels);
  EXPECT_EQ(c.missing_in_square, 0);
  // Row 1 lies in the odd bank: its first pixel is bit 40h of byte 2000h.
  EXPECT_EQ(buffer[0x2000] & 0x40, 0x40);

  // Moves one pixel from (100, 100) to (101, 100), just outside the square but in the same byte 12
  // of the row. The total stays at 10000, and the row mask must leave pixel 101 out for the
  // missing one to be seen.
  buffer[pixel_offset(100, 100)] &= static_cast<std::uint8_t>(~pixel_mask(100));
  plot(buffer, 101, 100);
  c = count_square_pixels(buffer);
  EXPECT_EQ(c.set_pixels, kSquarePixels);
  EXPECT_EQ(c.missing_in_square, 1);
}

// The byte 94h covers the case of a char that is negative where char is signed; it must still come
// out as two hex digits.
TEST(Checks, QuotedShowsControlBytes) { EXPECT_EQ(quoted("a\r\n\"\x94"), "\"a\\r\\n\\\"\\x94\""); }

}  // namespace
}  // namespace zembench::report
