#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_pc.h"
#include "platform/host/console_hold.h"
#include "platform/host/frame_throttle.h"
#include "platform/host/host_test_support.h"
#include "platform/host/picture_presenter.h"
#include "platform/host/terminal_glyphs.h"
#include "platform/host/transcript_presenter.h"

namespace zembench {
namespace {

using testing::Pipe;
using testing::put;
using testing::take_available;

void store_text(VideoAdapter& adapter, int row, int column, std::string_view text) {
  std::span<std::uint8_t> cells = adapter.segment(kVideoSegment);
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells[(static_cast<std::size_t>(row) * 80 + static_cast<std::size_t>(column) + i) * 2] =
        static_cast<std::uint8_t>(text[i]);
  }
  adapter.memory_written();
}

void int10(VideoAdapter& adapter, std::uint8_t ah, std::uint8_t al, std::uint16_t cx = 0,
           std::uint16_t dx = 0) {
  Regs regs;
  regs.set_ah(ah);
  regs.set_al(al);
  regs.cx = cx;
  regs.dx = dx;
  adapter.int10(regs);
}

void set_mode(VideoAdapter& adapter, std::uint8_t mode) { int10(adapter, 0x00, mode); }
void set_cursor(VideoAdapter& adapter, int row, int column) {
  int10(adapter, 0x02, 0, 0, static_cast<std::uint16_t>(row << 8 | column));
}

struct TranscriptFixture {
  Pipe out;
  ToggleRetrace retrace;
  VideoAdapter adapter{AdapterAnswers::vga(), video_mode::kText80, retrace};
  TranscriptPresenter presenter{out.w(), adapter};
};

TEST(TranscriptPresenter, EachFinishedLineGoesOutUpToItsPrintColumn) {
  TranscriptFixture t;
  store_text(t.adapter, 0, 0, "Finish 20000 ");
  EXPECT_EQ(take_available(t.out.r()), "");  // stores alone write nothing
  t.presenter.line_advance(0, 13);
  t.presenter.line_advance(1, 0);
  store_text(t.adapter, 2, 0, " (A)ufh\x94ren");
  t.presenter.line_advance(2, 11);
  EXPECT_EQ(take_available(t.out.r()), "Finish 20000 \n\n (A)ufh\xc3\xb6ren\n");
}

struct FinishCase {
  const char* name;
  int row, column;
  std::string written;
};

TEST(TranscriptPresenter, AtTheEndTheCursorLineIsWrittenWhenItHoldsText) {
  const FinishCase cases[] = {
      {"a report without a line end", 3, 6, "Error \n"},
      {"the cursor at the start of a line", 3, 0, ""},
  };
  for (const FinishCase& c : cases) {
    TranscriptFixture t;
    store_text(t.adapter, 3, 0, "Error 5 ");
    set_cursor(t.adapter, c.row, c.column);
    t.presenter.finish();
    EXPECT_EQ(take_available(t.out.r()), c.written) << c.name;
  }
}

TEST(TranscriptPresenter, NothingGoesOutAfterTheEnd) {
  TranscriptFixture t;
  store_text(t.adapter, 3, 0, "Error 5 ");
  set_cursor(t.adapter, 3, 8);
  t.presenter.finish();
  t.presenter.line_advance(3, 8);
  EXPECT_EQ(take_available(t.out.r()), "Error 5 \n");
}

// A row left full waits for the end of its printed line, because the line
// editor's erase can go back into it: each finished row then goes out once,
// as it stands.  At the last row of the window the printer scrolls, and the
// waiting row moves up with it.
TEST(TranscriptPresenter, AFullRowGoesOutOnceWhenItsLineEnds) {
  const std::string full(80, 'a');
  {
    SCOPED_TRACE("a line longer than a row");
    TranscriptFixture t;
    store_text(t.adapter, 0, 0, full);
    t.presenter.line_advance(0, 80);
    EXPECT_EQ(take_available(t.out.r()), "");
    store_text(t.adapter, 1, 0, "bb");
    t.presenter.line_advance(1, 2);
    EXPECT_EQ(take_available(t.out.r()), full + "\nbb\n");
  }
  {
    SCOPED_TRACE("erased back into the full row and typed again");
    TranscriptFixture t;
    store_text(t.adapter, 0, 0, full);
    t.presenter.line_advance(0, 80);
    store_text(t.adapter, 0, 79, "z");
    t.presenter.line_advance(0, 80);
    store_text(t.adapter, 1, 0, "c");
    t.presenter.line_advance(1, 1);
    EXPECT_EQ(take_available(t.out.r()), full.substr(0, 79) + "z\nc\n");
  }
  {
    SCOPED_TRACE("at the window's last row");
    TranscriptFixture t;
    store_text(t.adapter, 23, 0, full);
    t.presenter.line_advance(23, 80);
    // The window has scrolled: the full row is row 22 now; the erase goes
    // back into it.
    store_text(t.adapter, 22, 0, full.substr(0, 79) + "y");
    t.presenter.line_advance(22, 80);
    store_text(t.adapter, 23, 0, "d");
    t.presenter.line_advance(23, 1);
    EXPECT_EQ(take_available(t.out.r()), full.substr(0, 79) + "y\nd\n");
  }
}

TEST(TranscriptPresenter, NothingOfAPictureGoesOut) {
  TranscriptFixture t;
  set_mode(t.adapter, video_mode::kGraphics640);
  int10(t.adapter, 0x0C, 1, 10, 10);
  t.presenter.line_advance(0, 5);
  t.presenter.finish();
  set_mode(t.adapter, video_mode::kText80);
  EXPECT_EQ(take_available(t.out.r()), "");
}

// A person types while the transcript goes to a pipe: the prompt and the
// typed letters show on the person's terminal before each wait for a key
// and are wiped when the line is finished; the transcript's bytes are those
// of a run without it.
void type_a_line(TranscriptFixture& t, bool show) {
  const std::string prompt = "Kennbuchstaben des Benchmarks eingeben: ";
  store_text(t.adapter, 10, 0, prompt);
  set_cursor(t.adapter, 10, 40);
  if (show) t.presenter.before_key_wait();
  store_text(t.adapter, 10, 40, "x");
  set_cursor(t.adapter, 10, 41);
  if (show) t.presenter.before_key_wait();
  store_text(t.adapter, 10, 40, " ");
  set_cursor(t.adapter, 10, 40);
  if (show) t.presenter.before_key_wait();
  store_text(t.adapter, 10, 40, "i");
  set_cursor(t.adapter, 10, 41);
  t.presenter.line_advance(10, 41);
}

TEST(TranscriptPresenter, TheTypedRowShowsOnTheTerminalAndNotInTheTranscript) {
  TranscriptFixture plain;
  type_a_line(plain, false);
  const std::string transcript = take_available(plain.out.r());
  ASSERT_EQ(transcript, "Kennbuchstaben des Benchmarks eingeben: i\n");

  TranscriptFixture t;
  Pipe terminal;
  t.presenter.show_typed_row_on(terminal.w());
  type_a_line(t, true);
  EXPECT_EQ(take_available(t.out.r()), transcript);
  EXPECT_EQ(take_available(terminal.r()), "Kennbuchstaben des Benchmarks eingeben: x\b \b" +
                                              std::string(40, '\b') + std::string(40, ' ') +
                                              std::string(40, '\b'));
}

TEST(TranscriptPresenter, OnItsOwnTerminalTheTypedRowIsCompletedInPlace) {
  TranscriptFixture t;
  t.presenter.show_typed_row_on(t.out.w());
  store_text(t.adapter, 0, 0, " (A)ufh\x94ren");
  t.presenter.line_advance(0, 11);
  type_a_line(t, true);
  EXPECT_EQ(take_available(t.out.r()),
            " (A)ufh\xc3\xb6ren\nKennbuchstaben des Benchmarks eingeben: x\b \bi\n");

  // The input ends at the next prompt: the row stays as the transcript has it.
  store_text(t.adapter, 11, 0, "Wahl: ");
  set_cursor(t.adapter, 11, 6);
  t.presenter.before_key_wait();
  t.presenter.finish();
  EXPECT_EQ(take_available(t.out.r()), "Wahl: \n");
}

// On its own terminal a typed row that fills its row is completed in place
// at once, as the terminal shows it, and the typing goes on below.
TEST(TranscriptPresenter, OnItsOwnTerminalAFullTypedRowIsCompletedAtOnce) {
  TranscriptFixture t;
  t.presenter.show_typed_row_on(t.out.w());
  const std::string prompt = "Kennbuchstaben des Benchmarks eingeben: ";
  store_text(t.adapter, 0, 0, prompt + std::string(39, 'q'));
  set_cursor(t.adapter, 0, 79);
  t.presenter.before_key_wait();
  store_text(t.adapter, 0, 79, "q");
  t.presenter.line_advance(0, 80);
  store_text(t.adapter, 1, 0, "r");
  set_cursor(t.adapter, 1, 1);
  t.presenter.before_key_wait();
  EXPECT_EQ(take_available(t.out.r()), prompt + std::string(40, 'q') + "\nr");
}

// On a terminal whose locale lacks a glyph, the lines and the typed row
// show its stand-in, one column for one cell.
TEST(TranscriptPresenter, OnATerminalTheGlyphsFollowItsLocale) {
  const TerminalGlyphs ascii([](char32_t code_point) { return code_point < 0x80; });
  const GlyphAppender glyphs = [ascii](std::string& out, std::uint8_t byte) {
    ascii.append(out, byte);
  };
  Pipe out;
  ToggleRetrace retrace;
  VideoAdapter adapter{AdapterAnswers::vga(), video_mode::kText80, retrace};
  TranscriptPresenter presenter{out.w(), adapter, glyphs};
  presenter.show_typed_row_on(out.w(), glyphs);
  store_text(adapter, 0, 0, " (A)ufh\x94ren");
  presenter.line_advance(0, 11);
  store_text(adapter, 1, 0, "Wahl: \x94");
  set_cursor(adapter, 1, 7);
  presenter.before_key_wait();
  presenter.line_advance(1, 7);
  EXPECT_EQ(take_available(out.r()), " (A)ufhoren\nWahl: o\n");
}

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
