/*
 * Checks the report's machine part by part: the null console, the watched test file, the byte
 * buffer that keeps what was written, the clock, the presenter's picture and line columns, and the
 * trimmed text page. Tests that touch files or build a whole machine share a fixture that gives
 * each a temporary directory of its own, where real files are created and deleted. Several tests
 * also reset the observations, to see that nothing carries over from one run to the next.
 */
#include "report/measure/report_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zembench::report {
namespace {

// A view, not a copy: the text must outlive the call that takes the span.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Objects built in a test body are destroyed before TearDown, so the directory descriptor stays
// open for as long as they use it.
class ReportMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "report_machine.XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the name goes into path_ only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
    dir_fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd_, 0);
  }
  void TearDown() override {
    ::close(dir_fd_);
    std::filesystem::remove_all(path_);
  }
  std::filesystem::path path_;
  int dir_fd_ = -1;
};

TEST_F(ReportMachineTest, ConsoleIsACharacterDeviceThatKeepsStandardOutput) {
  NullConsoleDos dos(dir_fd_);
  for (DosHandle h : {kStdIn, kStdOut, kStdErr}) {
    DosResult<std::uint16_t> info = dos.device_info(h);
    ASSERT_TRUE(info.ok());
    EXPECT_TRUE(is_character_device(info.value)) << h;
  }
  // One byte per write, so the kept text has to be put together from seven separate requests.
  for (char c : std::string_view("Start\r\n")) {
    DosResult<std::uint16_t> w = dos.write(kStdOut, bytes(std::string_view(&c, 1)));
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.value, 1);
  }
  EXPECT_TRUE(dos.write(kStdErr, bytes("not kept")).ok());
  EXPECT_EQ(dos.console(), "Start\r\n");
  std::uint8_t buffer[16];
  DosResult<std::uint16_t> r = dos.read(kStdIn, buffer);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.value, 0);  // no input at all
  dos.reset_observations();
  EXPECT_EQ(dos.console(), "");
}

TEST_F(ReportMachineTest, TestFileContentIsKeptAsItsWritesStoredIt) {
  NullConsoleDos dos(dir_fd_);
  DosResult<DosHandle> h = dos.create("TEST.$$$", 0);
  ASSERT_TRUE(h.ok()) << h.error;
  EXPECT_EQ(dos.file().creates_seen, 1);
  EXPECT_FALSE(is_character_device(dos.device_info(h.value).value));
  // Three lines of 20 + 2 bytes make the 66 expected at the delete.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(dos.write(h.value, bytes("1234567890qwertyuiop")).value, 20);
    ASSERT_EQ(dos.write(h.value, bytes("\r\n")).value, 2);
  }
  // A write after a move of the file pointer lands where the pointer is.
  ASSERT_TRUE(dos.seek(h.value, SeekOrigin::kStart, 1).ok());
  // Replaces the 2 at offset 1, so the size stays 66 while the content begins 1X3.
  ASSERT_EQ(dos.write(h.value, bytes("X")).value, 1);
  ASSERT_TRUE(dos.seek(h.value, SeekOrigin::kEnd, 0).ok());
  ASSERT_TRUE(dos.close(h.value).ok());
  EXPECT_TRUE(dos.file_present("test.$$$"));
  EXPECT_TRUE(dos.created_file_left());
  EXPECT_EQ(dos.console(), "");              // file bytes are not console bytes
  ASSERT_TRUE(dos.remove("test.$$$").ok());  // another case, the same file
  EXPECT_EQ(dos.file().deletes_seen, 1);
  EXPECT_EQ(dos.file().size_before_delete, std::optional<std::uint64_t>(66));
  EXPECT_EQ(dos.file().content,
            "1X34567890qwertyuiop\r\n1234567890qwertyuiop\r\n1234567890qwertyuiop\r\n");
  EXPECT_FALSE(dos.file_present("TEST.$$$"));
  EXPECT_FALSE(dos.created_file_left());
}

// A file larger than the bytes kept is still measured in full; only its
// first bytes can be compared.
TEST_F(ReportMachineTest, ALargerFileIsCountedBeyondTheBytesKept) {
  NullConsoleDos dos(dir_fd_);
  DosResult<DosHandle> h = dos.create("Test", 0);
  ASSERT_TRUE(h.ok()) << h.error;
  const std::string chunk(4096, 'z');
  // Two chunks past the limit: 65536 / 4096 + 2 = 18 writes, 73728 bytes in all, of which content
  // holds the first 65536.
  const std::size_t chunks = RunDirectoryFiles::kFileBytesKept / chunk.size() + 2;
  for (std::size_t i = 0; i < chunks; ++i) ASSERT_EQ(dos.write(h.value, bytes(chunk)).value, 4096);
  ASSERT_TRUE(dos.close(h.value).ok());
  ASSERT_TRUE(dos.remove("Test").ok());
  EXPECT_EQ(dos.file().size_before_delete, chunks * chunk.size());
  EXPECT_EQ(dos.file().content.size(), RunDirectoryFiles::kFileBytesKept);
}

TEST_F(ReportMachineTest, AFileTheRunDidNotCreateIsNotTakenForTheTestFile) {
  NullConsoleDos dos(dir_fd_);
  DosResult<DosHandle> theirs = dos.create("Test", 0);
  ASSERT_TRUE(theirs.ok());
  ASSERT_TRUE(dos.close(theirs.value).ok());
  // The reset ends the run that made the file, so to the next run it is a foreign one.
  dos.reset_observations();
  // A second create of the name fails and leaves the first file alone.
  EXPECT_EQ(dos.create("TEST", 0).error, dos_error::kFileExists);
  // The delete still reaches the directory; it is only not counted as the test file's, so no size
  // is noted either.
  EXPECT_TRUE(dos.remove("Test").ok());
  EXPECT_EQ(dos.file().deletes_seen, 0);
  EXPECT_FALSE(dos.file().size_before_delete);
}

struct KeptCase {
  const char* what;
  std::vector<std::pair<std::uint64_t, std::string>> puts;  // position, bytes
  std::string kept;
  std::uint64_t length;
};

// Bytes are kept where they are put, a gap reads as zeros, and what falls
// beyond the buffer is counted but not kept.
TEST(KeptBytes, KeepsWhatIsPutWithinItsCapacity) {
  // In the gap case, offsets 1 and 2 are zeroed before b lands at 3. In the case beyond the
  // buffer, z at 20 is not stored but moves the length to 21, while the first eight bytes stay
  // readable.
  const KeptCase cases[] = {
      {"appended", {{0, "ab"}, {2, "c"}, {3, "de"}}, "abcde", 5},
      {"overwritten", {{0, "abcd"}, {1, "X"}}, "aXcd", 4},
      {"past the end", {{0, "a"}, {3, "b"}}, std::string("a\0\0b", 4), 4},
      {"beyond the buffer", {{0, "abcdef"}, {6, "gh"}, {20, "z"}}, "abcdefgh", 21},
      {"nothing", {}, "", 0},
  };
  for (const KeptCase& c : cases) {
    KeptBytes kept(8);
    // clear() resets only the length and leaves these bytes in the buffer, so a gap that was not
    // zeroed would show "ta" between a and b.
    kept.put(0, bytes("stale!!!"));
    kept.clear();
    for (const auto& [at, text] : c.puts) kept.put(at, bytes(text));
    EXPECT_EQ(kept.kept(), c.kept) << c.what;
    EXPECT_EQ(kept.length(), c.length) << c.what;
  }
}

TEST(RecordingBiosClock, NotesTheFirstAndLastReading) {
  RecordingBiosClock clock;
  EXPECT_EQ(clock.reads(), 0);
  const std::uint32_t first = clock.read_tick_count();
  const std::uint32_t second = clock.read_tick_count();
  const std::uint32_t third = clock.read_tick_count();
  EXPECT_EQ(clock.reads(), 3);
  EXPECT_LT(first, kTicksPerDay);
  // Across midnight the count starts again; otherwise it never runs back.
  if (third >= first) {
    EXPECT_LE(second, third);
  }
  // The span comes from the monotonic clock, so unlike the tick count it cannot run back at
  // midnight.
  EXPECT_GE(clock.first_to_last().count(), 0);
  clock.reset();
  EXPECT_EQ(clock.reads(), 0);
}

// Goes through int 10h function 00h, because the presenter takes the picture on the adapter's mode
// set; drawing must be complete before mode 6 is left.
void set_mode(VideoAdapter& video, std::uint8_t mode) {
  Regs r;
  r.set_ah(0x00);
  r.set_al(mode);
  video.int10(r);
}

// Function 0Ch takes the colour in AL, the column in CX and the row in DX; colour 1 lights the
// pixel in mode 6.
void write_pixel(VideoAdapter& video, int x, int y) {
  Regs r;
  r.set_ah(0x0C);
  r.set_al(1);
  r.cx = static_cast<std::uint16_t>(x);
  r.dx = static_cast<std::uint16_t>(y);
  video.int10(r);
}

// The set field counts lit pixels anywhere in the picture, missing only the unlit ones within (1,
// 1) to (100, 100). A last column of 99 thus gives 99 * 100 = 9900 set and 100 missing, and a
// stray pixel at (0, 0) gives 10001 set with none missing.
struct PictureCase {
  const char* what;
  int x_last, y_last;    // the square drawn is (1, 1) to (x_last, y_last)
  int extra_x, extra_y;  // one more pixel, or -1
  int set, missing;
};

TEST_F(ReportMachineTest, PresenterCountsThePictureWhenModeSixIsLeft) {
  const PictureCase cases[] = {
      {"the square", 100, 100, -1, -1, 10000, 0},
      {"one column short", 99, 100, -1, -1, 9900, 100},
      {"one pixel outside", 100, 100, 0, 0, 10001, 0},
  };
  for (const PictureCase& c : cases) {
    ReportMachine m(dir_fd_);
    set_mode(m.video, video_mode::kGraphics640);
    EXPECT_EQ(m.presenter.pixels().mode6_exits, 0) << c.what;  // entering mode 6 is not leaving it
    for (int x = 1; x <= c.x_last; ++x) {
      for (int y = 1; y <= c.y_last; ++y) write_pixel(m.video, x, y);
    }
    if (c.extra_x >= 0) write_pixel(m.video, c.extra_x, c.extra_y);
    set_mode(m.video, video_mode::kText80);
    EXPECT_EQ(m.presenter.pixels().mode6_exits, 1) << c.what;
    EXPECT_EQ(m.presenter.pixels().last.set_pixels, c.set) << c.what;
    EXPECT_EQ(m.presenter.pixels().last.missing_in_square, c.missing) << c.what;
    // The adapter went on with a cleared text screen all the same.
    EXPECT_EQ(m.screen_rows(), std::vector<std::string>(25, "")) << c.what;
    EXPECT_FALSE(m.video.pixel(1, 1)) << c.what;
    set_mode(m.video, video_mode::kText80);
    EXPECT_EQ(m.presenter.pixels().mode6_exits, 1) << c.what;  // text to text is no exit
    m.reset_observations();
    EXPECT_EQ(m.presenter.pixels().mode6_exits, 0);
  }
}

TEST_F(ReportMachineTest, PresenterKeepsTheColumnOfEachLineAdvance) {
  ReportMachine m(dir_fd_);
  m.printed_lines().line_advance(3, 23);
  m.printed_lines().line_advance(4, 6);
  EXPECT_EQ(m.presenter.line_columns(), (std::vector<int>{23, 6}));
  m.reset_observations();
  EXPECT_TRUE(m.presenter.line_columns().empty());
}

TEST_F(ReportMachineTest, PresenterSaysWhenMoreLineAdvancesCameThanItKeeps) {
  ReportMachine m(dir_fd_);
  PrintedLines& lines = m.printed_lines();
  // Filling the room exactly is no overflow; the next advance raises the flag and is itself not
  // stored.
  for (std::size_t i = 0; i < CheckingPresenter::kLineColumnsKept; ++i) lines.line_advance(0, 1);
  EXPECT_FALSE(m.presenter.columns_overflowed());
  lines.line_advance(0, 1);
  EXPECT_TRUE(m.presenter.columns_overflowed());
  EXPECT_EQ(m.presenter.line_columns().size(), CheckingPresenter::kLineColumnsKept);
  m.reset_observations();
  EXPECT_FALSE(m.presenter.columns_overflowed());
}

TEST_F(ReportMachineTest, ScreenRowsAreTheTextPageTrimmed) {
  ReportMachine m(dir_fd_);
  set_mode(m.video, video_mode::kText80);
  // A cell is two bytes, character then attribute, so column c of row r starts at (r * 80 + c) *
  // 2; row 22 begins at offset 3520.
  std::span<std::uint8_t> cells = m.video.segment(kVideoSegment);
  const std::string_view text = "Finish 20000 ";
  const std::size_t row = 22;
  for (std::size_t i = 0; i < text.size(); ++i)
    cells[(row * 80 + i) * 2] = static_cast<std::uint8_t>(text[i]);
  // Blanks in another attribute and NUL characters count as blank too; a
  // character in the last column is kept.
  for (std::size_t i = 40; i < 80; ++i) cells[(3 * 80 + i) * 2 + 1] = 0x70;
  cells[(3 * 80 + 30) * 2] = 'x';
  // Trimming has to pass this NUL and the blanks with attribute 70h to get back to the x in column
  // 30, which leaves 31 characters.
  cells[(3 * 80 + 79) * 2] = 0;
  cells[(4 * 80 + 79) * 2] = 'y';
  const std::vector<std::string> rows = m.screen_rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[22], "Finish 20000");
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[3], std::string(30, ' ') + "x");
  EXPECT_EQ(rows[4], std::string(79, ' ') + "y");
}

}  // namespace
}  // namespace zembench::report
