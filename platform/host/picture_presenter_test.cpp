#include "platform/host/picture_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_pc.h"
#include "platform/host/console_hold.h"
#include "platform/host/frame_throttle.h"
#include "platform/host/host_test_support.h"
#include "platform/host/presenter_test_support.h"

namespace zembench {
namespace {

using testing::int10;
using testing::Pipe;
using testing::put;
using testing::set_mode;
using testing::store_text;
using testing::take_available;

// The picture presenter's clock, moved by the tests.
std::int64_t g_now_ns = 0;
std::int64_t test_now() { return g_now_ns; }

struct PictureFixture {
  PictureFixture() {
    g_now_ns = 1'000'000'000;
    adapter.set_presenter(&presenter);
  }
  Pipe out;
  ToggleRetrace retrace;
  VideoAdapter adapter{AdapterAnswers::vga(), video_mode::kText80, retrace};
  PicturePresenter presenter{out.w(), adapter, test_now, PictureGlyphs::braille()};
};

// U+2801, the braille pattern with only its top-left dot, in UTF-8.
constexpr std::string_view kTopLeftDot = "\xe2\xa0\x81";

// Entering mode 6 clears the terminal and hides its cursor; an empty
// picture has no cell to write.  The first pixel's frame writes its cell
// alone.
TEST(PicturePresenter, ModeSixClearsTheTerminalAndShowsThePicture) {
  PictureFixture p;
  set_mode(p.adapter, video_mode::kGraphics640);
  EXPECT_EQ(take_available(p.out.r()), std::string(kClearTerminal) + std::string(kHideCursor));
  EXPECT_EQ(p.presenter.frames(), 1);
  g_now_ns += kFrameInterval_ns;
  int10(p.adapter, 0x0C, 1, 0, 0);
  EXPECT_EQ(p.presenter.frames(), 2);
  EXPECT_EQ(take_available(p.out.r()), "\x1b[1;1H" + std::string(kTopLeftDot));
}

// Each frame writes the cells that changed since the one before, and only
// those: here the bottom-right cell, then the one of (320, 100).
TEST(PicturePresenter, PixelsShowAtTheFrameRateAndOnceMoreBeforeTheModeIsLeft) {
  PictureFixture p;
  set_mode(p.adapter, video_mode::kGraphics640);
  take_available(p.out.r());
  int10(p.adapter, 0x0C, 1, 0, 0);
  for (int i = 0; i < 100; ++i) int10(p.adapter, 0x0C, 1, 639, 199);
  EXPECT_EQ(p.presenter.frames(), 1);  // no time has passed
  g_now_ns += kFrameInterval_ns;
  int10(p.adapter, 0x0C, 1, 639, 199);
  EXPECT_EQ(p.presenter.frames(), 2);
  int10(p.adapter, 0x0C, 1, 320, 100);
  EXPECT_EQ(p.presenter.frames(), 2);
  // At 80 x 25 the picture is 67 cells across: (639, 199) is the last cell
  // of row 25, with dot 8.
  EXPECT_EQ(take_available(p.out.r()),
            "\x1b[1;1H" + std::string(kTopLeftDot) + "\x1b[25;67H\xe2\xa2\x80");

  set_mode(p.adapter, video_mode::kText80);
  EXPECT_EQ(p.presenter.frames(), 3);  // the pixel at (320, 100) was not shown yet
  // The last frame with that cell alone, then the cursor shown again and
  // the clear that puts the next text on the top row.
  EXPECT_EQ(take_available(p.out.r()),
            "\x1b[13;34H\xe2\xa0\xa0" + std::string(kShowCursor) + std::string(kClearTerminal));
}

TEST(PicturePresenter, LeavingAPictureThatWasShownAddsNoFrame) {
  PictureFixture p;
  set_mode(p.adapter, video_mode::kGraphics640);
  set_mode(p.adapter, video_mode::kText80);
  EXPECT_EQ(p.presenter.frames(), 1);
  EXPECT_EQ(take_available(p.out.r()), std::string(kClearTerminal) + std::string(kHideCursor) +
                                           std::string(kShowCursor) + std::string(kClearTerminal));
}

// The program ends while the picture shows: its cursor comes back.
TEST(PicturePresenter, TheEndShowsTheCursorAgain) {
  PictureFixture p;
  set_mode(p.adapter, video_mode::kGraphics640);
  take_available(p.out.r());
  p.presenter.finish();
  EXPECT_EQ(take_available(p.out.r()), kShowCursor);
  p.presenter.finish();
  EXPECT_EQ(take_available(p.out.r()), "") << "once";
}

// The cells that change from one picture to the next, each run of them
// after one cursor placement; a picture of another size is drawn whole, as
// onto a cleared terminal.
TEST(PicturePresenter, AnUpdateWritesTheChangedRunsOfCells) {
  const PictureGlyphs glyphs = PictureGlyphs::plain([](char32_t) { return false; },
                                                    [](char32_t) { return std::string("?"); });
  const PictureCells blank{4, 2, std::vector<std::uint8_t>(8, 0)};
  struct Case {
    const char* what;
    PictureCells shown, next;
    std::string text;
  };
  const Case cases[] = {
      {"nothing changed", blank, blank, ""},
      {"one cell", blank, PictureCells{4, 2, {0, 0, 1, 0, 0, 0, 0, 0}}, "\x1b[1;3H#"},
      {"a run and a cell", blank, PictureCells{4, 2, {1, 1, 0, 0, 0, 0, 0, 1}},
       "\x1b[1;1H##\x1b[2;4H#"},
      {"a cell cleared", PictureCells{4, 2, {0, 1, 0, 0, 0, 0, 0, 0}}, blank, "\x1b[1;2H "},
      {"another size", PictureCells{}, PictureCells{2, 1, {1, 0}}, "\x1b[1;1H#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(picture_update(c.shown, c.next, glyphs), c.text);
  }
}

TEST(PicturePresenter, TextModesShowNothingButTheClear) {
  PictureFixture p;
  store_text(p.adapter, 0, 0, "Finish");
  set_mode(p.adapter, video_mode::kText80);
  EXPECT_EQ(take_available(p.out.r()), kClearTerminal);
  EXPECT_EQ(p.presenter.frames(), 0);
}

// Edition 2's console output after a picture is kept back for the hold:
// output within the hold goes out when the program next reads its input,
// after the rest of the hold; output after it goes out as it comes.  The
// program is never made to wait while it prints.
int g_sleeps = 0;
void test_sleep(std::int64_t duration_ns) {
  ++g_sleeps;
  g_now_ns += duration_ns;
}

struct ConsoleHoldCase {
  const char* name;
  std::int64_t hold_ns;
  std::int64_t printing_ns;  // from the picture to the finish line
  bool kept;                 // the finish line waits for the input
};

TEST(PicturePresenter, WithAHoldTheTextAfterAPictureWaitsForTheNextInput) {
  const ConsoleHoldCase cases[] = {
      {"printed within the hold", kPictureHold_ns, 1'000'000, true},
      {"printed after the hold", kPictureHold_ns, kPictureHold_ns, false},
      {"no hold", 0, 0, false},
  };
  for (const ConsoleHoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFixture p;
    ConsoleHold hold(p.out.w(), test_now, test_sleep);
    p.presenter.hold_pictures(&hold, c.hold_ns);
    g_sleeps = 0;
    set_mode(p.adapter, video_mode::kGraphics640);
    int10(p.adapter, 0x0C, 1, 0, 0);
    const std::int64_t picture_ns = g_now_ns;
    set_mode(p.adapter, video_mode::kText80);
    g_now_ns += c.printing_ns;
    const std::string picture = take_available(p.out.r());
    EXPECT_NE(picture.find(kTopLeftDot), std::string::npos);

    const bool kept = hold.keep("Finish\r\n");
    EXPECT_EQ(kept, c.kept);
    if (!kept) put(p.out.w(), "Finish\r\n");
    const std::string printed = take_available(p.out.r());
    EXPECT_EQ(g_sleeps, 0) << "no wait while the program prints";
    if (c.kept) {
      EXPECT_EQ(printed, "");
    } else if (c.hold_ns > 0) {
      EXPECT_EQ(printed, std::string(kShowCursor) + std::string(kClearTerminal) + "Finish\r\n")
          << "the kept clear first";
    } else {
      EXPECT_EQ(printed, "Finish\r\n");
      EXPECT_EQ(picture.substr(picture.size() - kClearTerminal.size()), kClearTerminal);
    }

    hold.before_input();
    EXPECT_EQ(take_available(p.out.r()),
              c.kept ? std::string(kShowCursor) + std::string(kClearTerminal) + "Finish\r\n"
                     : std::string());
    EXPECT_EQ(g_sleeps, c.kept ? 1 : 0);
    EXPECT_GE(g_now_ns - picture_ns, c.hold_ns);
    EXPECT_FALSE(hold.holding());
  }
}

}  // namespace
}  // namespace zembench
