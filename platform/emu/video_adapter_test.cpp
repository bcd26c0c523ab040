/*
 * Drives the emulated adapter the way a program does, with register blocks sent to int10 and bytes
 * stored in the display buffers, and checks the registers that come back, the buffers and the
 * notices given to the presenter. The Adapter fixture joins a VideoAdapter to a retrace source
 * with a settable bit and to a presenter that logs its calls. Every test builds its own adapter,
 * so nothing carries over. A mode set writes to the log as well, so tests that look at later
 * notices clear the log after it.
 */
#include "platform/emu/video_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fake/fake_pc.h"

namespace zembench {
namespace {

// Notes every hook with the adapter's mode at the time of the call.
class LoggingPresenter final : public VideoPresenter {
 public:
  // The adapter calls this hook before it stores the new mode, so a.mode() is still the old one
  // and the entry shows the change, as in "before 3->6".
  void before_mode_set(const VideoAdapter& a, std::uint8_t new_mode) override {
    log.push_back("before " + std::to_string(a.mode()) + "->" + std::to_string(new_mode));
  }
  void after_mode_set(const VideoAdapter& a) override {
    log.push_back("after " + std::to_string(a.mode()));
  }
  void memory_written(const VideoAdapter&) override { log.push_back("written"); }
  void cursor_changed(const VideoAdapter&) override { log.push_back("cursor"); }
  std::vector<std::string> log;
};

// SI, DI and the flags get fixed non-zero values, so that comparing the whole block with the one
// sent also catches a function that changes a register it should leave alone.
Regs request(std::uint8_t ah, std::uint8_t al = 0, std::uint16_t bx = 0, std::uint16_t cx = 0,
             std::uint16_t dx = 0) {
  Regs r;
  r.set_ah(ah);
  r.set_al(al);
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.si = 0x1234;
  r.di = 0x5678;
  r.flags = 0x0202;
  return r;
}

struct Adapter {
  explicit Adapter(AdapterAnswers answers = AdapterAnswers::vga(),
                   std::uint8_t mode = video_mode::kText80)
      : video(answers, mode, retrace) {
    video.set_presenter(&presenter);
  }
  // The block is taken by value: int10 changes the copy, and the caller still has what it sent to
  // compare with.
  Regs call(Regs r) {
    video.int10(r);
    return r;
  }
  void set_mode(std::uint8_t mode) { call(request(0x00, mode)); }
  // Fills both buffers with one value, so that a later clear, or its absence, can be seen in each
  // of them.
  void dirty(std::uint8_t value) {
    for (std::uint16_t seg : {kVideoSegment, kMonoVideoSegment}) {
      auto m = video.segment(seg);
      std::fill(m.begin(), m.end(), value);
    }
  }
  // The order of these members matters: the adapter keeps a reference to the retrace source and a
  // pointer to the presenter, so both are declared before it and destroyed after it.
  FixedRetrace retrace;
  LoggingPresenter presenter;
  VideoAdapter video;
};

// Reads character and attribute in pairs, so the span must have an even length.
bool all_text_blanks(std::span<const std::uint8_t> memory) {
  for (std::size_t i = 0; i < memory.size(); i += 2) {
    if (memory[i] != 0x20 || memory[i + 1] != kNormalAttribute) return false;
  }
  return true;
}

bool all_equal(std::span<const std::uint8_t> memory, std::uint8_t value) {
  return std::all_of(memory.begin(), memory.end(), [&](std::uint8_t b) { return b == value; });
}

// ---------------------------------------------------------------------------
// Function 00h.

struct ModeCase {
  std::uint8_t mode;
  int columns;
  bool text;
  std::uint16_t cleared_segment;  // the buffer the mode shows
};

// Mode 6 is the only graphics mode here. graphics() answers true for that mode alone, so a row for
// mode 4 or 5 would fail the comparison with the text field.
constexpr ModeCase kModes[] = {
    {0, 40, true, kVideoSegment}, {1, 40, true, kVideoSegment},  {2, 80, true, kVideoSegment},
    {3, 80, true, kVideoSegment}, {6, 80, false, kVideoSegment}, {7, 80, true, kMonoVideoSegment},
};

class VideoModeSet : public ::testing::TestWithParam<ModeCase> {};

TEST_P(VideoModeSet, ClearsTheBufferHomesEveryCursorAndSelectsPageZero) {
  const ModeCase& c = GetParam();
  Adapter a;
  a.dirty(0xAA);
  // BH carries the page and DX the position: 0A14h is row 10, column 20. All eight pages are moved
  // away from the corner first, so that the zeros read back later come from the mode set.
  for (std::uint8_t page = 0; page < 8; ++page) a.call(request(0x02, 0, page << 8, 0, 0x0A14));
  a.set_mode(c.mode);

  EXPECT_EQ(a.video.mode(), c.mode);
  EXPECT_EQ(a.video.columns(), c.columns);
  EXPECT_EQ(a.video.graphics(), !c.text);
  EXPECT_EQ(a.video.active_page(), 0);
  const auto shown = a.video.segment(c.cleared_segment);
  if (c.text) {
    EXPECT_TRUE(all_text_blanks(shown));
  } else {
    EXPECT_TRUE(all_equal(shown, 0));
  }
  // A mode set clears just the buffer that its mode shows. After mode 7 the colour memory must
  // still hold AAh, and after the other modes the monochrome memory.
  const std::uint16_t other =
      c.cleared_segment == kVideoSegment ? kMonoVideoSegment : kVideoSegment;
  EXPECT_TRUE(all_equal(a.video.segment(other), 0xAA)) << "the other buffer is not the mode's";
  for (std::uint8_t page = 0; page < 8; ++page) {
    const Regs r = a.call(request(0x03, 0, page << 8));
    EXPECT_EQ(r.dx, 0) << "page " << int{page};
  }
}

TEST_P(VideoModeSet, BitSevenSelectsTheModeWithoutClearing) {
  const ModeCase& c = GetParam();
  Adapter a;
  a.dirty(0xAA);
  a.call(request(0x02, 0, 0, 0, 0x0A14));
  // Mode 3 is sent as 83h here. The adapter strips bit 7 before it stores the number, so mode()
  // answers 3.
  a.set_mode(static_cast<std::uint8_t>(c.mode | video_mode::kNoClear));
  EXPECT_EQ(a.video.mode(), c.mode);
  EXPECT_TRUE(all_equal(a.video.segment(kVideoSegment), 0xAA));
  EXPECT_TRUE(all_equal(a.video.segment(kMonoVideoSegment), 0xAA));
  // The cursor goes to the corner even when the buffer is kept.
  EXPECT_EQ(a.video.cursor().row, 0);
  EXPECT_EQ(a.video.cursor().column, 0);
}

TEST_P(VideoModeSet, GetModeAnswersModeColumnsAndPage) {
  const ModeCase& c = GetParam();
  Adapter a;
  a.set_mode(c.mode);
  // AL, AH and BH are sent with values that differ from the answers, so a function that left them
  // alone would be noticed. BL is 33h and must survive, since only the upper half of BX is an
  // answer.
  const Regs sent = request(0x0F, 0x55, 0xFF33, 0x1111, 0x2222);
  const Regs r = a.call(sent);
  EXPECT_EQ(r.al(), c.mode);
  EXPECT_EQ(r.ah(), c.columns);
  EXPECT_EQ(r.bh(), 0);
  // The answered registers are put back to what was sent; if the block then equals the sent one,
  // no other register changed. The tests below use the same method.
  Regs rest = r;
  rest.ax = sent.ax;
  rest.set_bh(sent.bh());
  EXPECT_EQ(rest, sent) << "only AL, AH and BH change";
}

TEST_P(VideoModeSet, StartModeIsSetUpCleared) {
  const ModeCase& c = GetParam();
  FixedRetrace retrace;
  // Built without the fixture, so that the buffer is seen as the constructor leaves it. A text
  // mode is filled with blanks there, while mode 6 relies on the zeros the memory is created with.
  VideoAdapter video(AdapterAnswers::vga(), c.mode, retrace);
  EXPECT_EQ(video.mode(), c.mode);
  if (c.text) {
    EXPECT_TRUE(all_text_blanks(video.segment(c.cleared_segment)));
  } else {
    EXPECT_TRUE(all_equal(video.segment(c.cleared_segment), 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoModeSet, ::testing::ValuesIn(kModes));

TEST(VideoAdapter, ModeSetTellsThePresenterBeforeAndAfter) {
  Adapter a;
  a.set_mode(6);
  // The presenter is told of a mode set that clears nothing too, and gets the mode number without
  // bit 7: "6->2" and not 6->130.
  a.set_mode(2 | video_mode::kNoClear);
  EXPECT_EQ(a.presenter.log,
            (std::vector<std::string>{"before 3->6", "after 6", "before 6->2", "after 2"}));
}

TEST(VideoAdapter, ModeSetKeepsTheCursorShape) {
  Adapter a;
  // CH = 20h sets the bit that hides the cursor. The way through a graphics mode and back resets
  // the positions but must leave this bit set.
  a.call(request(0x01, 0, 0, 0x2000));
  a.set_mode(6);
  a.set_mode(2);
  EXPECT_TRUE(a.video.cursor().hidden());
}

// ---------------------------------------------------------------------------
// Cursor functions 01h, 02h, 03h.

TEST(VideoAdapter, CursorPositionIsKeptPerPage) {
  Adapter a;
  a.call(request(0x02, 0, 0x0000, 0, 0x0A14));  // page 0: row 10, column 20
  a.call(request(0x02, 0, 0x0300, 0, 0x1805));  // page 3: row 24, column 5
  const Regs p0 = a.call(request(0x03, 0, 0x0000));
  const Regs p3 = a.call(request(0x03, 0, 0x0300));
  EXPECT_EQ(p0.dh(), 10);
  EXPECT_EQ(p0.dl(), 20);
  EXPECT_EQ(p3.dh(), 24);
  EXPECT_EQ(p3.dl(), 5);
  // cursor() answers for the active page, which is page 0 here, so the move on page 3 does not
  // show in it.
  EXPECT_EQ(a.video.cursor().row, 10);
  EXPECT_EQ(a.video.cursor().column, 20);
  // A move on a page that is not visible is told as well, which makes two entries; reading the
  // cursor adds none.
  EXPECT_EQ(a.presenter.log, (std::vector<std::string>{"cursor", "cursor"}));
}

struct ShapeCase {
  std::uint16_t cx;
  bool hidden;
};

class VideoCursorShape : public ::testing::TestWithParam<ShapeCase> {};

// Function 01h takes no page, so a single call has to show up in what all eight pages answer. CH
// is the start line with the hiding bit 20h in it: 26h gives a hidden cursor, 06h a visible one.
TEST_P(VideoCursorShape, ReadCursorAnswersTheShapeOnEveryPage) {
  const ShapeCase& c = GetParam();
  Adapter a;
  a.call(request(0x01, 0, 0, c.cx));
  EXPECT_EQ(a.video.cursor().hidden(), c.hidden);
  for (std::uint16_t page = 0; page < 8; ++page) {
    const Regs r = a.call(request(0x03, 0, static_cast<std::uint16_t>(page << 8)));
    EXPECT_EQ(r.cx, c.cx) << "page " << page;
  }
  // One entry, although the call changed the cursor state of eight pages.
  EXPECT_EQ(a.presenter.log, std::vector<std::string>{"cursor"});
}

INSTANTIATE_TEST_SUITE_P(Shapes, VideoCursorShape,
                         ::testing::Values(ShapeCase{0x0607, false}, ShapeCase{0x2607, true},
                                           ShapeCase{0x2000, true}, ShapeCase{0x000D, false},
                                           ShapeCase{0x0B0C, false}));

TEST(VideoAdapter, ReadCursorChangesOnlyTheCursorRegisters) {
  Adapter a;
  a.call(request(0x02, 0, 0, 0, 0x0304));
  // CX and DX are sent as FFFFh, so both answers must have been written by the adapter.
  const Regs sent = request(0x03, 0x77, 0x0011, 0xFFFF, 0xFFFF);
  Regs r = a.call(sent);
  EXPECT_EQ(r.dx, 0x0304);
  EXPECT_EQ(r.cx, 0x0607);
  r.cx = sent.cx;
  r.dx = sent.dx;
  EXPECT_EQ(r, sent);
}

// ---------------------------------------------------------------------------
// Function 0Ch and the mode-6 layout.

struct PixelCase {
  int x, y;
  std::size_t offset;
  std::uint8_t mask;
};

// Even rows from offset 0, odd rows from 2000h, 80 bytes a row, the
// leftmost pixel in bit 7.
constexpr PixelCase kPixels[] = {
    {0, 0, 0x0000, 0x80},
    {1, 1, 0x2000, 0x40},
    {7, 0, 0x0000, 0x01},
    {8, 2, 0x0051, 0x80},
    {100, 100, 50 * 80 + 12, 0x08},
    {1, 100, 50 * 80, 0x40},
    {639, 199, 0x2000 + 99 * 80 + 79, 0x01},
};

class VideoPixel : public ::testing::TestWithParam<PixelCase> {};

// Pixel (100, 100) is in an even row, the 50th of its half, so its byte is 50 * 80 + 100 / 8 =
// 4012; it is pixel 4 of that byte, which gives the mask 80h >> 4 = 08h. Pixel (639, 199) is in an
// odd row and hits the last byte of row 99 in the second half, bit 0.
TEST_P(VideoPixel, SetsExactlyItsBitAndReturnsTheRegisters) {
  const PixelCase& c = GetParam();
  Adapter a;
  a.set_mode(6);
  // The mode set has left its two entries in the log; without them exactly one notice for the
  // pixel can be expected.
  a.presenter.log.clear();
  const Regs sent =
      request(0x0C, 0x01, 0, static_cast<std::uint16_t>(c.x), static_cast<std::uint16_t>(c.y));
  EXPECT_EQ(a.call(sent), sent);
  const auto memory = a.video.segment(kVideoSegment);
  // The whole buffer is searched, so a stray write into the other half or a neighbouring byte
  // fails too.
  for (std::size_t i = 0; i < memory.size(); ++i) {
    ASSERT_EQ(memory[i], i == c.offset ? c.mask : 0) << "offset " << i;
  }
  EXPECT_TRUE(a.video.pixel(c.x, c.y));
  EXPECT_EQ(pixel_offset(c.x, c.y), c.offset);
  EXPECT_EQ(pixel_mask(c.x), c.mask);
  EXPECT_EQ(a.presenter.log, std::vector<std::string>{"written"});
}

INSTANTIATE_TEST_SUITE_P(Layout, VideoPixel, ::testing::ValuesIn(kPixels));

struct PixelOpCase {
  bool before;
  std::uint8_t al;
  bool after;
};

// Colour 1 sets, colour 0 clears, bit 7 toggles with colour 1 and leaves the
// pixel with colour 0.
constexpr PixelOpCase kPixelOps[] = {
    {false, 0x01, true}, {true, 0x01, true},  {false, 0x00, false}, {true, 0x00, false},
    {false, 0x81, true}, {true, 0x81, false}, {false, 0x80, false}, {true, 0x80, true},
    {false, 0x03, true}, {true, 0x02, false},
};

class VideoPixelOp : public ::testing::TestWithParam<PixelOpCase> {};

// Pixels 9 and 10 share byte 1 of their row, with the masks 40h and 20h. If both are set the byte
// is 60h, and a toggle with AL = 81h leaves 60h ^ 40h = 20h: pixel 9 goes off and its neighbour
// stays. AL = 03h and 02h show that bit 0 alone decides the colour.
TEST_P(VideoPixelOp, ColourAndXor) {
  const PixelOpCase& c = GetParam();
  Adapter a;
  a.set_mode(6);
  if (c.before) a.call(request(0x0C, 0x01, 0, 9, 3));
  a.call(request(0x0C, 0x01, 0, 10, 3));  // a neighbour in the same byte
  a.call(request(0x0C, c.al, 0, 9, 3));
  EXPECT_EQ(a.video.pixel(9, 3), c.after);
  EXPECT_TRUE(a.video.pixel(10, 3));
}

INSTANTIATE_TEST_SUITE_P(Ops, VideoPixelOp, ::testing::ValuesIn(kPixelOps));

TEST(VideoAdapter, PixelsOutsideTheScreenAreIgnored) {
  Adapter a;
  a.set_mode(6);
  a.presenter.log.clear();
  // 640 and 200 are the first values past each edge. FFFFh would be -1 if the registers were read
  // as signed, and would then slip past a check of the upper limit alone.
  for (auto [x, y] : {std::pair{640, 0}, {0, 200}, {0xFFFF, 5}, {5, 0xFFFF}}) {
    const Regs sent =
        request(0x0C, 0x01, 0, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    EXPECT_EQ(a.call(sent), sent);
  }
  EXPECT_TRUE(all_equal(a.video.segment(kVideoSegment), 0));
  // The adapter returns before it tells the presenter, so a pixel that is not written causes no
  // notice.
  EXPECT_TRUE(a.presenter.log.empty());
}

TEST(VideoAdapter, PixelsInATextModeAreIgnored) {
  Adapter a;
  // The fixture starts in mode 3, and function 0Ch writes in mode 6 only; a stray bit would change
  // the first cell's character.
  a.call(request(0x0C, 0x01, 0, 0, 0));
  EXPECT_TRUE(all_text_blanks(a.video.segment(kVideoSegment)));
}

// ---------------------------------------------------------------------------
// Adapter identification: 12h with BL = 10h and 1Ah with AL = 00h.

struct IdentityCase {
  const char* what;
  AdapterAnswers answers;
  bool ega;
  std::uint8_t bh, bl, cl;
  bool combination;
  std::uint8_t code;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// IdentityCase. Failures then name the adapter instead of dumping the bytes of the struct.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.what; }

// For an adapter without a function the expected answers are zeros that the tests do not read;
// they compare the whole block with the one sent instead.
const IdentityCase kIdentities[] = {
    {"cga", AdapterAnswers::cga(), false, 0, 0, 0, false, 0},
    {"mda", AdapterAnswers::mda(), false, 0, 0, 0, false, 0},
    {"ega colour", AdapterAnswers::ega_colour(), true, 0, 3, 0x09, false, 0},
    {"ega mono", AdapterAnswers::ega_mono(), true, 1, 3, 0x0B, false, 0},
    {"vga", AdapterAnswers::vga(), true, 0, 3, 0x09, true, 8},
};

class VideoIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(VideoIdentity, EnhancedAdapterInformation) {
  const IdentityCase& c = GetParam();
  Adapter a(c.answers);
  // BL = 10h selects the query. CH is ABh and has to come back: with the colour answer CL = 09h,
  // CX goes from AB0Fh to AB09h.
  const Regs sent = request(0x12, 0x00, 0xFF10, 0xAB0F, 0x4321);
  const Regs r = a.call(sent);
  if (!c.ega) {
    EXPECT_EQ(r, sent) << c.what;
    return;
  }
  EXPECT_EQ(r.bh(), c.bh) << c.what;
  EXPECT_EQ(r.bl(), c.bl) << c.what;
  EXPECT_EQ(r.cl(), c.cl) << c.what;
  Regs rest = r;
  rest.bx = sent.bx;
  rest.set_cl(sent.cl());
  EXPECT_EQ(rest, sent) << c.what << ": only BH, BL and CL change";
}

TEST_P(VideoIdentity, DisplayCombination) {
  const IdentityCase& c = GetParam();
  Adapter a(c.answers);
  const Regs sent = request(0x1A, 0x00, 0x5555, 0x1111, 0x2222);
  const Regs r = a.call(sent);
  if (!c.combination) {
    EXPECT_EQ(r, sent) << c.what;
    return;
  }
  // AL holds the function number as the sign that the function exists. It was sent as 00h, so an
  // adapter without the function returns a different value.
  EXPECT_EQ(r.al(), 0x1A);
  EXPECT_EQ(r.bl(), c.code);
  EXPECT_EQ(r.bh(), 0);
  Regs rest = r;
  rest.set_al(sent.al());
  rest.bx = sent.bx;
  EXPECT_EQ(rest, sent) << c.what;
}

TEST_P(VideoIdentity, OtherSubfunctionsAreNotAnswered) {
  const IdentityCase& c = GetParam();
  Adapter a(c.answers);
  // Both requests miss by their subfunction alone: BL is 20h instead of 10h, and AL is 01h instead
  // of 00h. Even an adapter that has the function must leave the registers as they are.
  for (const Regs& sent : {request(0x12, 0, 0xFF20, 0x000F), request(0x1A, 0x01, 0x0000)}) {
    EXPECT_EQ(a.call(sent), sent) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, VideoIdentity, ::testing::ValuesIn(kIdentities));

TEST(VideoAdapter, UnknownFunctionsLeaveTheBlockAndTheScreen) {
  Adapter a;
  // None of these numbers has a case in int10, so they reach its default branch. A function that
  // gets a case there has to leave this list.
  for (std::uint8_t ah : {0x04, 0x05, 0x06, 0x09, 0x0E, 0x10, 0x13, 0x1B, 0xFF}) {
    const Regs sent = request(ah, 0x41, 0x0007, 0x0001, 0x0000);
    EXPECT_EQ(a.call(sent), sent) << "AH " << int{ah};
  }
  EXPECT_TRUE(all_text_blanks(a.video.segment(kVideoSegment)));
  EXPECT_EQ(a.video.mode(), video_mode::kText80);
}

// ---------------------------------------------------------------------------
// Display memory.

TEST(VideoAdapter, SegmentsAndTheirSizes) {
  Adapter a;
  EXPECT_EQ(a.video.segment(kVideoSegment).size(), kColourVideoBytes);
  EXPECT_EQ(a.video.segment(kMonoVideoSegment).size(), kMonoVideoBytes);
  EXPECT_TRUE(a.video.segment(0xA000).empty());
  // The shift binds tighter than the OR, so this is B800h | 1 = B801h. An address inside the
  // buffer is not enough: the segment has to match exactly.
  EXPECT_TRUE(a.video.segment(0xB8000 >> 4 | 1).empty());
}

TEST(VideoAdapter, CrtStatusShowsTheHorizontalRetraceInBitZero) {
  Adapter a;
  // The adapter holds a reference to the source and asks it at every read, so a change made here
  // shows in the next status.
  a.retrace.value = true;
  EXPECT_EQ(a.video.read_crt_status(), kCrtRetrace);
  a.retrace.value = false;
  EXPECT_EQ(a.video.read_crt_status(), 0);
}

TEST(VideoAdapter, StoresReachThePresenter) {
  Adapter a;
  // A store through the span of segment() does not reach the presenter by itself; this call is
  // what announces it.
  a.video.memory_written();
  a.video.memory_written();
  EXPECT_EQ(a.presenter.log, (std::vector<std::string>{"written", "written"}));
}

// A presenter that would only count the next notices has them passed by:
// stores, pixels and cursor changes alike, until the count is used up; a
// mode set and a new presenter pass every notice on again.
TEST(VideoAdapter, NoticesAskedToBePassedByAreNotTold) {
  Adapter a;
  a.set_mode(video_mode::kGraphics640);
  a.presenter.log.clear();
  // The count goes from 3 to 0 over a store, a pixel and a cursor move, which all draw on the same
  // counter.
  a.video.pass_notices_by(3);
  a.video.memory_written();
  a.call(request(0x0C, 1, 0, 5, 5));
  a.call(request(0x02, 0, 0, 0, 0x0101));
  EXPECT_TRUE(a.presenter.log.empty()) << "three notices passed by";
  a.video.memory_written();
  EXPECT_EQ(a.presenter.log, std::vector<std::string>{"written"}) << "the fourth is told";
  EXPECT_TRUE(a.video.pixel(5, 5)) << "the pixel is written all the same";

  a.video.pass_notices_by(5);
  // The mode set drops the remaining count before it calls the hooks, so these are told as well;
  // their entries are cleared before the store is checked.
  a.set_mode(video_mode::kGraphics640);
  a.presenter.log.clear();
  a.video.memory_written();
  EXPECT_EQ(a.presenter.log, std::vector<std::string>{"written"}) << "after a mode set";

  a.video.pass_notices_by(5);
  LoggingPresenter other;
  // Setting a presenter resets the count to 0, so the five notices asked for on behalf of the old
  // one do not silence the new one.
  a.video.set_presenter(&other);
  a.video.memory_written();
  EXPECT_EQ(other.log, std::vector<std::string>{"written"}) << "a new presenter hears the next";
}

struct TextPageCase {
  std::uint8_t mode;
  std::uint16_t segment;
  int columns;
};

class VideoTextPage : public ::testing::TestWithParam<TextPageCase> {};

TEST_P(VideoTextPage, CellsRowByRowFromTheStartOfTheBuffer) {
  const TextPageCase& c = GetParam();
  Adapter a;
  a.set_mode(c.mode);
  auto memory = a.video.segment(c.segment);
  // The last cell of the page: (80 * 25 - 1) * 2 = 3998 with 80 columns, 1998 with 40.
  const std::size_t last = static_cast<std::size_t>(c.columns * 25 - 1) * 2;
  memory[0] = 'A';
  memory[static_cast<std::size_t>(c.columns) * 2] = 'B';  // row 1, column 0
  memory[last] = 'Z';
  EXPECT_EQ(a.video.char_at(0, 0), 'A');
  EXPECT_EQ(a.video.char_at(1, 0), 'B');
  EXPECT_EQ(a.video.char_at(24, c.columns - 1), 'Z');
  EXPECT_EQ(a.video.char_at(0, 1), ' ');
  EXPECT_EQ(a.video.text_page().size(), static_cast<std::size_t>(c.columns * 25 * 2));
  // The page is a view into the display memory and not a copy, and page 0 starts at the first byte
  // of the buffer.
  EXPECT_EQ(a.video.text_page().data(), memory.data());
  // Outside the page the answer is 0 and not a blank, which tells it apart from a cell that holds
  // a space.
  EXPECT_EQ(a.video.char_at(25, 0), 0);
  EXPECT_EQ(a.video.char_at(0, c.columns), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoTextPage,
                         ::testing::Values(TextPageCase{1, kVideoSegment, 40},
                                           TextPageCase{3, kVideoSegment, 80},
                                           TextPageCase{7, kMonoVideoSegment, 80}));

TEST(VideoAdapter, GraphicsModeHasNoTextPage) {
  Adapter a;
  a.set_mode(6);
  EXPECT_TRUE(a.video.text_page().empty());
  // Without a text page every position counts as outside, even the first.
  EXPECT_EQ(a.video.char_at(0, 0), 0);
}

// The colour memory goes to the caller whole, and the buffer given takes
// its place; one of another size is refused and the memory stays.
TEST(VideoAdapter, ColourMemoryIsExchangedForABufferOfItsSize) {
  Adapter a;
  a.set_mode(6);
  a.call(request(0x0C, 1, 0, 5, 7));  // the pixel (5, 7)
  std::vector<std::uint8_t> other(kColourVideoBytes, 0);
  // A different pixel is set in the new buffer, so the checks can tell which of the two memories
  // ended up where.
  other[pixel_offset(9, 9)] = pixel_mask(9);
  a.video.exchange_colour_memory(other);
  EXPECT_EQ(other[pixel_offset(5, 7)], pixel_mask(5));
  EXPECT_TRUE(a.video.pixel(9, 9));
  EXPECT_FALSE(a.video.pixel(5, 7));
  EXPECT_EQ(a.video.segment(kVideoSegment).size(), kColourVideoBytes);

  // A buffer of 16 bytes is not swapped in, as the pixel functions compute offsets for the full
  // size and would reach beyond its end. Both sides stay as they were.
  std::vector<std::uint8_t> small(16, 0xFF);
  a.video.exchange_colour_memory(small);
  EXPECT_EQ(small, std::vector<std::uint8_t>(16, 0xFF));
  EXPECT_TRUE(a.video.pixel(9, 9));
}

}  // namespace
}  // namespace zembench
