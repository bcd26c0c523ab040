#include "platform/host/transcript_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_pc.h"
#include "platform/host/host_test_support.h"
#include "platform/host/presenter_test_support.h"
#include "platform/host/terminal_glyphs.h"

namespace zembench {
namespace {

using testing::int10;
using testing::Pipe;
using testing::set_cursor;
using testing::set_mode;
using testing::store_text;
using testing::take_available;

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

}  // namespace
}  // namespace zembench
