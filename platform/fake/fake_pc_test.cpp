/*
 * Checks the fake machine from both sides: requests go in through pc(), as a program would send
 * them, and the results are read back through the inspection functions of FakePc. The keyboard and
 * clock are tested alone first, then the call log and the hooks, then the screen as text and as
 * pixels. Text is stored straight into display memory, so the screen tests cover the way from
 * memory cells to rows without any printing code.
 */
#include "platform/fake/fake_pc.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zembench {
namespace {

// Since C++20 a u8 literal consists of char8_t and does not convert to std::string; the bytes
// themselves are the same.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The number of code points in a UTF-8 string.
std::size_t glyphs(const std::string& s) {
  std::size_t n = 0;
  // Continuation bytes have 10 as their top bits and are not counted: "Größe" is 7 bytes long but
  // counts 5.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void put_text(FakePc& fake, std::uint16_t seg, int columns, int row, int column,
              std::string_view text) {
  // A cell is two bytes, the character first and then its attribute, so only even offsets are
  // written and the colours stay. Row 1, column 3 of an 80-column page is cell 83, at offset 166.
  // The caller must keep the text inside the segment.
  auto cells = fake.pc().display.segment(seg);
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells[(static_cast<std::size_t>(row * columns + column) + i) * 2] =
        static_cast<std::uint8_t>(text[i]);
  }
}

Regs request(std::uint8_t ah, std::uint8_t al) {
  Regs r;
  r.set_ah(ah);
  r.set_al(al);
  return r;
}

// ---------------------------------------------------------------------------
// Keyboard and clock.

struct TypedCase {
  char byte;
  Key key;
};

// A letter has the same scan code in both cases, and "\r" and "\n" give the same key. Bytes that
// no key of the layout produces, such as 0x94 and 0x1F, keep their value with scan code 0.
const TypedCase kTyped[] = {
    {'r', {'r', 0x13, false}},     {'R', {'R', 0x13, false}},     {'i', {'i', 0x17, false}},
    {'A', {'A', 0x1E, false}},     {'1', {'1', 0x02, false}},     {'0', {'0', 0x0B, false}},
    {' ', {' ', 0x39, false}},     {'\r', {13, 0x1C, false}},     {'\n', {13, 0x1C, false}},
    {'\b', {8, 0x0E, false}},      {'\x1B', {27, 0x01, false}},   {'\x03', {3, 0x2E, false}},
    {'\x94', {0x94, 0x00, false}}, {'\t', {9, 0x0F, false}},      {'~', {'~', 0x29, false}},
    {'\x7F', {0x7F, 0x0E, false}}, {'\x1F', {0x1F, 0x00, false}},
};

TEST(FakeKeyboard, TypedBytesBecomeTheirKeys) {
  for (const TypedCase& c : kTyped) {
    FakeKeyboard keyboard;
    // The length is given because the single char has no terminator after it.
    keyboard.type(std::string_view(&c.byte, 1));
    ASSERT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.read_key(), c.key) << "byte " << int{static_cast<unsigned char>(c.byte)};
  }
}

TEST(FakeKeyboard, KeysComeInOrderThenEndOfInput) {
  FakeKeyboard keyboard;
  keyboard.type("ab");
  keyboard.push(Key{0, scan::kF1, false});
  EXPECT_EQ(keyboard.pending(), 3u);
  EXPECT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.pending(), 3u) << "asking does not take the key";
  EXPECT_EQ(keyboard.read_key().ascii, 'a');
  EXPECT_EQ(keyboard.read_key().ascii, 'b');
  EXPECT_EQ(keyboard.read_key(), (Key{0, scan::kF1, false}));
  EXPECT_FALSE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.pending(), 0u);
  EXPECT_EQ(keyboard.read_key(), (Key{0, 0, true}));
  EXPECT_EQ(keyboard.read_key(), (Key{0, 0, true}));
}

TEST(FakeClock, MovesOnlyWhenTold) {
  FakeClock clock;
  clock.set_ticks(100);
  EXPECT_EQ(clock.read_tick_count(), 100u);
  EXPECT_EQ(clock.read_tick_count(), 100u);
  clock.advance(18);
  EXPECT_EQ(clock.read_tick_count(), 118u);
  clock.advance_per_read(5);
  // The step is added after the answer, so this read still gives 118 and only the next one 123.
  EXPECT_EQ(clock.read_tick_count(), 118u);
  EXPECT_EQ(clock.read_tick_count(), 123u);
  EXPECT_EQ(clock.reads(), 5);
}

TEST(ToggleRetrace, AlternatesAndCounts) {
  FakePc fake;
  const std::uint8_t first = fake.pc().display.read_crt_status();
  const std::uint8_t second = fake.pc().display.read_crt_status();
  // The exclusive or leaves the bits that differ: nothing but the retrace bit may change between
  // two reads.
  EXPECT_EQ(first ^ second, kCrtRetrace);
  EXPECT_EQ(fake.retrace.reads, 2);
}

// ---------------------------------------------------------------------------
// The machine.

TEST(FakePc, RecordsEveryVideoCallAsSent) {
  FakePc fake;
  Regs get_mode = request(0x0F, 0x00);
  fake.pc().video.int10(get_mode);
  Regs pixel = request(0x0C, 0x01);
  pixel.cx = 3;
  pixel.dx = 4;
  fake.pc().video.int10(pixel);
  ASSERT_EQ(fake.video_calls().size(), 2u);
  // The adapter answers in the caller's registers, so the log has to hold a copy taken before the
  // call. A log of the answer would show the mode in AL instead of 0.
  EXPECT_EQ(fake.video_calls()[0], request(0x0F, 0x00)) << "the request, not the answer";
  EXPECT_EQ(get_mode.al(), video_mode::kText80) << "the answer reached the caller";
  EXPECT_EQ(fake.video_calls()[1], pixel);
}

TEST(FakePc, CountsTheStoresTheProgramReports) {
  FakePc fake;
  fake.pc().display.memory_written();
  fake.pc().display.memory_written();
  fake.printed_lines().line_advance(0, 5);
  // Two, not three: the line advance runs through the same recorder but is no store.
  EXPECT_EQ(fake.memory_writes(), 2);
  // Compares addresses, so pc() must refer to the fake's own parts and not to copies; a key typed
  // into the fake would otherwise never reach the program.
  EXPECT_EQ(&fake.pc().dos, static_cast<Dos*>(&fake.dos));
  EXPECT_EQ(&fake.pc().clock, static_cast<BiosClock*>(&fake.clock));
  EXPECT_EQ(&fake.pc().keyboard, static_cast<Keyboard*>(&fake.keyboard));
}

TEST(FakePc, HandsThePrintersLineAdvancesToItsHookUntilRemoved) {
  FakePc fake;
  std::vector<std::pair<int, int>> seen;
  fake.on_line_advance([&](int row, int column) { seen.emplace_back(row, column); });
  fake.printed_lines().line_advance(3, 17);
  fake.printed_lines().line_advance(23, 0);
  fake.on_line_advance({});
  // With the hook removed the call must do nothing, neither add to the list nor call an empty
  // function.
  fake.printed_lines().line_advance(4, 1);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 17}, {23, 0}}));
  EXPECT_EQ(fake.memory_writes(), 0) << "a line advance stores nothing";
}

TEST(FakePc, StartsInTheConfiguredModeWithTheConfiguredAdapter) {
  FakePc fake(FakePcConfig{video_mode::kMonochrome, AdapterAnswers::mda()});
  EXPECT_EQ(fake.video.mode(), video_mode::kMonochrome);
  Regs ega = request(0x12, 0);
  ega.bx = 0xFF10;
  // This adapter does not answer the request, and the caller can tell only because the registers
  // come back exactly as sent.
  const Regs sent = ega;
  fake.pc().video.int10(ega);
  EXPECT_EQ(ega, sent);
}

struct ScreenCase {
  const char* what;
  std::uint8_t mode;
  std::uint16_t segment;
  int columns;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.what; }

const ScreenCase kScreens[] = {
    {"80 columns", video_mode::kText80, kVideoSegment, 80},
    {"80 columns, no colour burst", video_mode::kText80Mono, kVideoSegment, 80},
    {"40 columns", video_mode::kText40, kVideoSegment, 40},
    {"monochrome", video_mode::kMonochrome, kMonoVideoSegment, 80},
};

class FakePcScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(FakePcScreen, RowsOfTheVisiblePageAsGlyphs) {
  const ScreenCase& c = GetParam();
  FakePc fake(FakePcConfig{c.mode, AdapterAnswers::vga()});
  // The literal is split because a hex escape takes in all hex digits that follow it: "\xE1e"
  // would be read as one escape.
  put_text(fake, c.segment, c.columns, 0, 0,
           "Gr\x94\xE1"
           "e");
  put_text(fake, c.segment, c.columns, 1, 3, "\xC9\xCD\xBB");
  // The last cell of the page, which would catch a row or column count that is one too small.
  put_text(fake, c.segment, c.columns, 24, c.columns - 1, "Z");

  const auto rows = fake.screen_rows();
  ASSERT_EQ(rows.size(), 25u) << c.what;
  for (const std::string& row : rows)
    EXPECT_EQ(glyphs(row), static_cast<std::size_t>(c.columns)) << c.what;
  EXPECT_EQ(rows[2], std::string(static_cast<std::size_t>(c.columns), ' '));

  std::vector<std::string> expected(25, "");
  expected[0] = utf8(u8"Größe");
  expected[1] = utf8(u8"   ╔═╗");
  expected[24] = std::string(static_cast<std::size_t>(c.columns - 1), ' ') + "Z";
  EXPECT_EQ(fake.screen_text(), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Modes, FakePcScreen, ::testing::ValuesIn(kScreens));

TEST(FakePc, ScreenAfterAModeSetIsBlank) {
  FakePc fake;
  // Text has to be on the screen first, or a mode set that clears nothing would pass as well.
  put_text(fake, kVideoSegment, 80, 5, 0, "start");
  EXPECT_EQ(fake.screen_text()[5], "start");
  Regs set = request(0x00, video_mode::kText80Mono);
  fake.pc().video.int10(set);
  EXPECT_EQ(fake.screen_text(), std::vector<std::string>(25, ""));
}

TEST(FakePc, GraphicsModeShowsNoText) {
  FakePc fake;
  Regs set = request(0x00, video_mode::kGraphics640);
  fake.pc().video.int10(set);
  // In a text mode this byte would be an "A" in the top left corner; here it is part of the
  // picture and must not appear as text.
  fake.pc().display.segment(kVideoSegment)[0] = 'A';
  EXPECT_EQ(fake.screen_text(), std::vector<std::string>(25, ""));
  EXPECT_EQ(fake.screen_rows()[0], std::string(80, ' '));
}

TEST(FakePc, PixelRowsShowTheModeSixBuffer) {
  FakePc fake;
  Regs set = request(0x00, video_mode::kGraphics640);
  fake.pc().video.int10(set);
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {639, 1}, {320, 199}}) {
    Regs pixel = request(0x0C, 0x01);
    pixel.cx = static_cast<std::uint16_t>(x);
    pixel.dx = static_cast<std::uint16_t>(y);
    fake.pc().video.int10(pixel);
  }
  // A store of the program's own: the first byte of the odd bank is row 1.
  fake.pc().display.segment(kVideoSegment)[kHalfBankOffset] |= 0x20;

  // The leftmost pixel of a byte is its highest bit, so 0x20 is x = 2. It was set with |= because
  // the pixel at x = 1 of row 1 lies in the same byte and has to stay.
  std::vector<std::string> expected(200, std::string(640, '.'));
  expected[0][0] = '#';
  expected[1][1] = '#';
  expected[1][2] = '#';
  expected[1][639] = '#';
  expected[199][320] = '#';
  EXPECT_EQ(fake.pixel_rows(), expected);
}

}  // namespace
}  // namespace zembench
