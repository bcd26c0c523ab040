// The curses presenter and keyboard on a pseudo-terminal that the test
// makes: the test types at its master side and reads back what curses holds
// for each screen cell; and the presenter's pure decisions of what fits and
// which rows are shown.
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fake/fake_pc.h"
#include "platform/host/curses_presenter.h"
#include "platform/host/curses_screen.h"
#include "platform/host/host_keyboard.h"
#include "platform/host/host_test_support.h"
#include "platform/keys/pc_keys.h"

namespace zembench {
namespace {

using testing::Drain;
using testing::Pipe;
using testing::Pty;
using testing::put;
using testing::take_available;

std::int64_t g_now_ns = 0;
std::int64_t test_now() { return g_now_ns; }
// The test's clock, counting how often it is read.
int g_clock_reads = 0;
std::int64_t counted_now() {
  ++g_clock_reads;
  return g_now_ns;
}
// A sleep that moves the test's clock, and how often it was asked for.
int g_sleeps = 0;
void test_sleep(std::int64_t duration_ns) {
  ++g_sleeps;
  g_now_ns += duration_ns;
}

void set_size(int fd, int lines, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(lines);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(fd, TIOCSWINSZ, &size);
}

class CursesHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    saved_locale_ = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    picture_glyphs_ = PictureGlyphs::for_current_locale();
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    set_size(pty_.m(), 25, 80);
    drain_ = std::make_unique<Drain>(pty_.m());
    out_ = ::fdopen(::dup(pty_.s()), "w");
    in_ = ::fdopen(::dup(pty_.s()), "r");
    screen_ = CursesScreen::open(out_, in_, "xterm", true);
    if (!screen_) GTEST_SKIP() << "no terminal description for xterm";
    g_now_ns = 1'000'000'000;
    g_sleeps = 0;
    use_presenter(TerminalGlyphs::for_current_locale(), kPictureHold_ns);
  }
  void use_presenter(TerminalGlyphs glyphs, std::int64_t picture_hold_ns) {
    adapter_.set_presenter(nullptr);
    presenter_ = std::make_unique<CursesPresenter>(
        *screen_, adapter_, std::move(glyphs),
        CursesPresenter::Options{test_now, test_sleep, picture_hold_ns});
    adapter_.set_presenter(presenter_.get());
  }
  void TearDown() override {
    adapter_.set_presenter(nullptr);
    presenter_.reset();
    screen_.reset();
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    drain_.reset();
    std::setlocale(LC_ALL, saved_locale_.c_str());
  }

  // What the terminal shows in a cell: the picture's glyph while it shows a
  // picture, which goes to the terminal around curses, else what curses
  // holds.
  wchar_t cell(int row, int column) const {
    const PictureCells& picture = presenter_->shown_picture();
    if (!picture.dots.empty()) {
      if (row >= picture.rows || column >= picture.columns) return L' ';
      return picture_glyphs_.glyph(picture.at(row, column));
    }
    cchar_t c{};
    ::mvwin_wch(stdscr, row, column, &c);
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attributes = 0;
    short pair = 0;
    ::getcchar(&c, text, &attributes, &pair, nullptr);
    return text[0];
  }
  // Whether the terminal shows a picture: a cell with a dot of braille.
  bool shows_a_picture() const {
    for (int row = 0; row < LINES; ++row) {
      for (int column = 0; column < COLS; ++column) {
        const wchar_t glyph = cell(row, column);
        if (glyph > 0x2800 && glyph <= 0x28FF) return true;
      }
    }
    return false;
  }
  std::wstring row_text(int row, int columns) const {
    std::wstring text;
    for (int c = 0; c < columns; ++c) text.push_back(cell(row, c));
    return text;
  }
  void store_text(int row, int column, std::string_view text) {
    std::span<std::uint8_t> cells = adapter_.segment(kVideoSegment);
    for (std::size_t i = 0; i < text.size(); ++i) {
      cells[(static_cast<std::size_t>(row) * 80 + static_cast<std::size_t>(column) + i) * 2] =
          static_cast<std::uint8_t>(text[i]);
    }
    adapter_.memory_written();
  }
  // What the terminal receives while `action` runs: marks written to it
  // before and after tell, in the order it received them, what came
  // between.
  std::string sent_during(const std::function<void()>& action) {
    put(pty_.s(), "<before>");
    action();
    put(pty_.s(), "<after>");
    std::string text;
    for (int i = 0; i < 500 && text.find("<after>") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      text = drain_->text();
    }
    const std::size_t before = text.rfind("<before>");
    const std::size_t after = text.rfind("<after>");
    if (before == std::string::npos || after == std::string::npos || after < before) return "?";
    return text.substr(before + 8, after - before - 8);
  }
  void int10(std::uint8_t ah, std::uint8_t al, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    Regs regs;
    regs.set_ah(ah);
    regs.set_al(al);
    regs.cx = cx;
    regs.dx = dx;
    adapter_.int10(regs);
  }

  Pty pty_;
  std::string saved_locale_;
  std::unique_ptr<Drain> drain_;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  std::unique_ptr<CursesScreen> screen_;
  ToggleRetrace retrace_;
  VideoAdapter adapter_{AdapterAnswers::vga(), video_mode::kText80, retrace_};
  std::unique_ptr<CursesPresenter> presenter_;
  // The glyphs of the picture's cells in the test's locale (set by SetUp).
  PictureGlyphs picture_glyphs_ = PictureGlyphs::braille();
};

// The picture's cursor placements are the description's own sequence, as
// curses expands it, also where the numbers have several digits.
TEST_F(CursesHost, CursorAddressesAreThoseOfTheDescription) {
  constexpr std::pair<int, int> kPlaces[] = {{0, 0}, {8, 9}, {24, 79}, {59, 199}, {99, 1000}};
  for (const auto& [row, column] : kPlaces) {
    std::string sent;
    screen_->append_cursor_address(sent, row, column);
    EXPECT_EQ(sent, std::string(::tiparm(::tigetstr("cup"), row, column))) << row << ", " << column;
  }
}

TEST_F(CursesHost, TextCellsShowAsTheirGlyphs) {
  store_text(0, 0, "ZEM-Benchmarks in Turbo-BASIC");
  store_text(8, 0, " (A)ufh\x94ren");
  store_text(24, 70, "\xc9\xcd\xbb");
  presenter_->present();
  EXPECT_EQ(row_text(0, 29), L"ZEM-Benchmarks in Turbo-BASIC");
  EXPECT_EQ(row_text(8, 11), L" (A)ufh\u00f6ren");
  EXPECT_EQ(cell(24, 70), L'\u2554');
  EXPECT_EQ(cell(24, 72), L'\u2557');
  EXPECT_EQ(cell(24, 79), L' ');
}

TEST_F(CursesHost, TheCursorShowsWhereTheAdapterHasItUnlessSwitchedOff) {
  int10(0x01, 0, 0x0607);  // shape: lines 6 to 7, visible
  int10(0x02, 0, 0, (10 << 8) | 40);
  presenter_->present();
  EXPECT_EQ(getcury(stdscr), 10);
  EXPECT_EQ(getcurx(stdscr), 40);
  EXPECT_EQ(::curs_set(1), 1);

  int10(0x01, 0, 0x2607);  // bit 5 of the start line: off
  presenter_->present();
  EXPECT_EQ(::curs_set(0), 0);
}

TEST_F(CursesHost, ABurstOfStoresCostsOneFrameUntilTheIntervalHasPassed) {
  store_text(0, 0, "start");
  const long first = presenter_->frames();
  EXPECT_EQ(first, 1);
  for (int line = 0; line < 1000; ++line) {
    store_text(line % 24, 0, "1234567890qwertyuiop");
  }
  EXPECT_EQ(presenter_->frames(), first);
  g_now_ns += kFrameInterval_ns;
  store_text(0, 0, "x");
  EXPECT_EQ(presenter_->frames(), first + 1);
}

// With the clock read at every 64th change of a burst, as on the real
// clock, the adapter passes the changes between by: a burst costs a frame
// per interval and a few clock reads, the frame that comes due during it
// comes within 64 changes, and the first change after a frame, however
// that frame came, reads the clock and shows at once.
TEST_F(CursesHost, ABurstReadsTheClockOnlyAtEveryNthChange) {
  adapter_.set_presenter(nullptr);
  presenter_ = std::make_unique<CursesPresenter>(
      *screen_, adapter_, TerminalGlyphs::for_current_locale(),
      CursesPresenter::Options{counted_now, test_sleep, kPictureHold_ns, kChangesPerClockRead});
  adapter_.set_presenter(presenter_.get());
  store_text(0, 0, "start");
  ASSERT_EQ(presenter_->frames(), 1);
  g_clock_reads = 0;
  constexpr int kLines = 1000;
  for (int line = 0; line < kLines; ++line) store_text(line % 24, 0, "1234567890qwertyuiop");
  EXPECT_EQ(presenter_->frames(), 1) << "no time has passed";
  EXPECT_LE(g_clock_reads, 2 * (kLines / kChangesPerClockRead + 1));

  g_now_ns += kFrameInterval_ns;
  int changes = 0;
  while (presenter_->frames() == 1 && changes < kLines) {
    store_text(0, 0, "x");
    ++changes;
  }
  EXPECT_EQ(presenter_->frames(), 2);
  EXPECT_LE(changes, kChangesPerClockRead);
  EXPECT_EQ(row_text(0, 1), L"x");

  g_now_ns += kFrameInterval_ns;
  store_text(5, 0, "late");
  EXPECT_EQ(presenter_->frames(), 3) << "after a frame shown by a change";
  EXPECT_EQ(row_text(5, 4), L"late");

  for (int line = 0; line < kLines; ++line) store_text(line % 24, 0, "1234567890qwertyuiop");
  presenter_->before_key_wait();
  const long shown = presenter_->frames();
  g_now_ns += kFrameInterval_ns;
  store_text(6, 0, "next");
  EXPECT_EQ(presenter_->frames(), shown + 1) << "after a frame shown before a key wait";
  EXPECT_EQ(row_text(6, 4), L"next");
}

TEST_F(CursesHost, ASmallTerminalAsksForTheScreenSizeAndLosesNothing) {
  store_text(21, 0, "row 21");
  store_text(22, 0, "row 22");
  set_size(pty_.m(), 23, 80);
  presenter_->redraw();
  EXPECT_EQ(screen_->lines(), 23);
  EXPECT_EQ(row_text(21, 6), L"row 21");
  const std::wstring message = row_text(22, 80);
  EXPECT_NE(message.find(L"80x24"), std::wstring::npos);

  set_size(pty_.m(), 25, 80);
  presenter_->redraw();
  EXPECT_EQ(row_text(22, 6), L"row 22");
  EXPECT_EQ(row_text(24, 80).find(L"80x24"), std::wstring::npos);
}

// On a terminal larger than the screen, and after a picture there, a text
// frame sends the text that changed and nothing on the rows below it: the
// terminal's cursor stays where the text left it.
TEST_F(CursesHost, ATextFrameOnALargeTerminalSendsOnlyWhatChanged) {
  use_presenter(TerminalGlyphs::for_current_locale(), 0);
  set_size(pty_.m(), 60, 200);
  presenter_->redraw();
  store_text(0, 0, "menu");
  presenter_->present();
  const std::string text_frame = sent_during([&] {
    store_text(3, 0, "abc");
    presenter_->present();
  });
  EXPECT_NE(text_frame.find("abc"), std::string::npos) << text_frame;
  EXPECT_EQ(text_frame.find("\x1b[60;"), std::string::npos) << text_frame;
  EXPECT_LT(text_frame.size(), 20U) << text_frame;

  int10(0x00, video_mode::kGraphics640);
  int10(0x0C, 1, 0, 0);
  presenter_->present();
  int10(0x00, video_mode::kText80);
  const std::string after_picture = sent_during([&] {
    store_text(0, 0, "Finish");
    presenter_->before_key_wait();
  });
  EXPECT_NE(after_picture.find("Finish"), std::string::npos) << after_picture;
  EXPECT_EQ(after_picture.find("\x1b[60;"), std::string::npos) << after_picture;
  EXPECT_EQ(row_text(0, 6), L"Finish");
  EXPECT_FALSE(shows_a_picture());
}

// 24 lines hold the print window: no message covers the prompt, and the
// view moves down only when the cursor, or text with the cursor off, is in
// the 25th row.
TEST_F(CursesHost, TwentyFourLinesShowThePrintWindowAndFollowTheCursor) {
  store_text(0, 0, "row 0");
  store_text(23, 0, "Kennbuchstaben des Benchmarks eingeben: ");
  int10(0x01, 0, 0x0607);
  int10(0x02, 0, 0, (23 << 8) | 40);
  set_size(pty_.m(), 24, 80);
  presenter_->redraw();
  // Reading the cells moves curses' cursor: the cursor first.
  EXPECT_EQ(getcury(stdscr), 23);
  EXPECT_EQ(getcurx(stdscr), 40);
  EXPECT_EQ(screen_->lines(), 24);
  EXPECT_EQ(row_text(0, 5), L"row 0");
  EXPECT_EQ(row_text(23, 40), L"Kennbuchstaben des Benchmarks eingeben: ");

  store_text(24, 0, "row 24");
  int10(0x02, 0, 0, (24 << 8) | 6);
  presenter_->present();
  EXPECT_EQ(getcury(stdscr), 23);
  EXPECT_EQ(getcurx(stdscr), 6);
  EXPECT_EQ(row_text(0, 5), L"     ") << "row 1 at the top";
  EXPECT_EQ(row_text(22, 14), L"Kennbuchstaben");
  EXPECT_EQ(row_text(23, 6), L"row 24");

  int10(0x02, 0, 0, (0 << 8) | 3);
  presenter_->present();
  EXPECT_EQ(row_text(0, 5), L"row 0") << "back with the cursor";

  int10(0x01, 0, 0x2607);
  presenter_->present();
  EXPECT_EQ(row_text(23, 6), L"row 24") << "text in row 24 and the cursor off";
}

TEST_F(CursesHost, ModeSixShowsAsBraille) {
  int10(0x00, video_mode::kGraphics640);
  int10(0x0C, 1, 0, 0);
  presenter_->present();
  EXPECT_EQ(cell(0, 0), L'\u2801');  // the top-left dot only
  EXPECT_EQ(cell(0, 1), L' ');
}

// The picture goes to the terminal past curses; looking for a key, as the
// program does between two statements, sends nothing (curses refreshes a
// window it reads keys from).
TEST_F(CursesHost, LookingForAKeyDuringAPictureSendsNothing) {
  int10(0x00, video_mode::kGraphics640);
  for (std::uint16_t x = 0; x < 100; ++x) int10(0x0C, 1, x, 7);
  presenter_->present();
  ASSERT_TRUE(shows_a_picture());
  CursesKeyboard keyboard(*screen_, nullptr, nullptr);
  EXPECT_EQ(sent_during([&] { EXPECT_FALSE(keyboard.key_waiting()); }), "");
}

// The whole stay in mode 6 falls inside one frame interval, as a fast
// kernel's does: the picture is still drawn once, before the mode set that
// leaves it, and the text mode shows at the next frame.
TEST_F(CursesHost, AStayInModeSixShorterThanAFrameIsStillShown) {
  store_text(0, 0, "start");
  const long first = presenter_->frames();
  int10(0x00, video_mode::kGraphics640);
  // Pixel rows 0, 2, 4 and 6: the four dot rows of the first cell at 80 x 25.
  for (std::uint16_t y = 0; y < 8; y += 2) int10(0x0C, 1, 0, y);
  EXPECT_EQ(presenter_->frames(), first) << "no time has passed";
  int10(0x00, video_mode::kText80Mono);
  EXPECT_EQ(presenter_->frames(), first + 1);
  EXPECT_EQ(cell(0, 0), L'\u2847') << "the left column of dots of the first cell";
  EXPECT_EQ(cell(0, 1), L' ');

  g_now_ns += kPictureHold_ns;
  store_text(0, 0, "Finish");
  EXPECT_EQ(presenter_->frames(), first + 2);
  EXPECT_EQ(row_text(0, 6), L"Finish");
  EXPECT_EQ(cell(1, 0), L' ');
}

// The picture stays for the hold after its first frame: the text screen
// after it waits, while the program runs on without waiting, and is drawn
// before the program waits for a key, after the rest of the hold.  The
// screen and the fake clock show it; no sleep happens outside the wait for
// a key, so the measured run is not lengthened.
struct HoldCase {
  const char* name;
  std::int64_t hold_ns;
  std::int64_t running_ns;  // how long the program runs on after the mode set
};

TEST_F(CursesHost, APictureStaysForTheHoldWithoutLengtheningTheRun) {
  const HoldCase cases[] = {
      {"the program is at the prompt within the hold", kPictureHold_ns, 1'000'000},
      {"the program runs on beyond the hold", kPictureHold_ns, kPictureHold_ns + 1},
      {"a longer hold", 2'000'000'000, 3 * kFrameInterval_ns},
      {"no hold", 0, kFrameInterval_ns},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    use_presenter(TerminalGlyphs::for_current_locale(), c.hold_ns);
    g_sleeps = 0;
    int10(0x00, video_mode::kText80);
    presenter_->present();
    int10(0x00, video_mode::kGraphics640);
    for (std::uint16_t x = 0; x < 100; ++x) int10(0x0C, 1, x, 10);
    g_now_ns += kFrameInterval_ns;
    int10(0x0C, 1, 100, 10);
    ASSERT_TRUE(shows_a_picture());
    const std::int64_t picture_ns = g_now_ns;

    int10(0x00, video_mode::kText80);
    g_now_ns += c.running_ns;
    store_text(0, 0, "Finish");
    store_text(2, 0, " .0546875  Sekunden");
    EXPECT_EQ(g_sleeps, 0) << "no wait while the program runs";
    const bool held = c.hold_ns > 0 && picture_ns + c.hold_ns > g_now_ns;
    EXPECT_EQ(shows_a_picture(), held);

    presenter_->before_key_wait();
    EXPECT_FALSE(shows_a_picture());
    EXPECT_EQ(row_text(0, 6), L"Finish");
    EXPECT_GE(g_now_ns - picture_ns, c.hold_ns);
    EXPECT_EQ(g_sleeps, held ? 1 : 0);
  }
}

// Mode sets in turn, each followed by what the program then stores: the
// terminal shows exactly the new screen, nothing of the one before (text or
// picture), whichever order they come in.
TEST_F(CursesHost, EveryModeSetLeavesOnlyWhatFollowsIt) {
  use_presenter(TerminalGlyphs::for_current_locale(), 0);
  const std::wstring blank_row(80, L' ');
  auto text_screen_is = [&](const std::wstring& top) {
    std::wstring expected_top = top + std::wstring(80 - top.size(), L' ');
    if (row_text(0, 80) != expected_top) return false;
    for (int row = 1; row < 25; ++row) {
      if (row_text(row, 80) != blank_row) return false;
    }
    return true;
  };
  for (int row = 0; row < 24; ++row) store_text(row, 0, "text before the mode set");
  presenter_->present();

  int10(0x00, video_mode::kText80);
  store_text(0, 0, "after a text mode set");
  presenter_->present();
  EXPECT_TRUE(text_screen_is(L"after a text mode set"));

  // The cells that show anything but a blank.
  auto filled_cells = [this] {
    int filled = 0;
    for (int row = 0; row < LINES; ++row) {
      for (int column = 0; column < COLS; ++column) filled += cell(row, column) != L' ' ? 1 : 0;
    }
    return filled;
  };
  int10(0x00, video_mode::kGraphics640);
  int10(0x0C, 1, 639, 199);
  presenter_->present();
  EXPECT_TRUE(shows_a_picture());
  EXPECT_EQ(filled_cells(), 1) << "the one dot, nothing of the text";

  int10(0x00, video_mode::kText80);
  store_text(0, 0, "Finish");
  presenter_->before_key_wait();
  EXPECT_TRUE(text_screen_is(L"Finish")) << "nothing of the picture";

  int10(0x00, video_mode::kGraphics640);
  int10(0x0C, 1, 0, 0);
  presenter_->present();
  EXPECT_EQ(cell(0, 0), L'\u2801');
  EXPECT_EQ(filled_cells(), 1) << "nothing of the first picture nor of the text";

  int10(0x00, video_mode::kGraphics640);
  presenter_->present();
  EXPECT_FALSE(shows_a_picture()) << "a mode set in mode 6 clears the picture";

  int10(0x00, video_mode::kText80);
  presenter_->before_key_wait();
  EXPECT_TRUE(text_screen_is(L""));
}

TEST_F(CursesHost, WithoutUnicodeEveryCellKeepsItsColumn) {
  use_presenter(TerminalGlyphs([](char32_t code_point) { return code_point < 0x80; }),
                kPictureHold_ns);
  store_text(8, 0, " (A)ufh\x94ren \xc9\xcd\xbb x");
  presenter_->present();
  EXPECT_EQ(row_text(8, 17), L" (A)ufhoren ??? x");
}

TEST_F(CursesHost, TheLastScreenIsPrintedAgainAfterCursesEnds) {
  store_text(0, 0, "Kennbuchstaben des Benchmarks eingeben: a");
  Pipe after;
  presenter_->finish(after.w());
  EXPECT_TRUE(screen_->ended());
  EXPECT_EQ(take_available(after.r()), "Kennbuchstaben des Benchmarks eingeben: a\n");
}

struct TypedCase {
  const char* name;
  std::string bytes;
  Key key;
};

TEST_F(CursesHost, TypedKeysBecomePcKeys) {
  const TypedCase cases[] = {
      {"left arrow, normal form", "\x1b[D", extended_key(0x4B)},
      {"left arrow, application form", "\x1bOD", extended_key(0x4B)},
      {"Ctrl+left", "\x1b[1;5D", extended_key(0x73)},
      {"F1", "\x1bOP", extended_key(0x3B)},
      {"Backspace as DEL", "\x7f", kBackspaceKey},
      {"Backspace as BS", "\x08", kBackspaceKey},
      {"Enter", "\r", kEnterKey},
      {"Ctrl+C does not interrupt", "\x03", Key{0x03, 0x2E}},
      {"a letter", "i", Key{'i', 0x17}},
      {"a UTF-8 letter", "\xc3\xb6", Key{0x94, 0}},
      {"a lone Esc", "\x1b", kEscKey},
  };
  CursesKeyboard keyboard(*screen_, nullptr, nullptr);
  for (const TypedCase& c : cases) {
    put(pty_.m(), c.bytes);
    EXPECT_EQ(keyboard.read_key(), c.key) << c.name;
  }
}

// Sequences that the terminal description lacks (a terminal of another
// type than TERM says, or one given a standard type in place of its own)
// arrive from curses as an Esc and the characters after it; they are taken
// as the key they stand for, or as no key, never as Esc and typed letters.
TEST_F(CursesHost, SequencesTheDescriptionLacksAreNoTypedLetters) {
  struct SequenceCase {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  const Key i{'i', 0x17};
  const SequenceCase cases[] = {
      {"Home as CSI 1 ~", "\x1b[1~i", {extended_key(scan::kHome), i}},
      {"End as CSI 4 ~", "\x1b[4~i", {extended_key(scan::kEnd), i}},
      {"Home and End of another terminal",
       "\x1b[7~\x1b[8~i",
       {extended_key(scan::kHome), extended_key(scan::kEnd), i}},
      {"F1 as CSI 11 ~", "\x1b[11~i", {extended_key(scan::kF1), i}},
      {"the Linux console's F1", "\x1b[[Ai", {extended_key(scan::kF1), i}},
      {"a focus report, no key", "\x1b[Ii", {i}},
      {"the start of a paste", "\x1b[200~i", {i}},
      {"Esc and a letter (Alt+letter)", "\x1bxi", {kEscKey, Key{'x', 0x2D}, i}},
      {"Esc O and Enter is no sequence", "\x1bO\r", {kEscKey, Key{'O', 0x18}, kEnterKey}},
      {"Esc Esc and a left arrow", "\x1b\x1b[Di", {kEscKey, extended_key(scan::kLeft), i}},
  };
  for (const SequenceCase& c : cases) {
    CursesKeyboard keyboard(*screen_, nullptr, nullptr);
    put(pty_.m(), c.bytes);
    std::vector<Key> keys;
    while (keys.size() < c.keys.size()) keys.push_back(keyboard.read_key());
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_FALSE(keyboard.key_waiting()) << c.name;
    while (keyboard.key_waiting()) keyboard.read_key();
  }
}

TEST_F(CursesHost, TheDisplayIsShownBeforeTheKeyboardWaits) {
  int waits = 0;
  // The user answers what the shown screen asks: the key arrives only
  // after the display was shown.
  CursesKeyboard keyboard(
      *screen_,
      [&] {
        ++waits;
        put(pty_.m(), "i");
      },
      nullptr);
  EXPECT_EQ(keyboard.read_key(), (Key{'i', 0x17}));
  EXPECT_EQ(waits, 1);
  put(pty_.m(), "r");
  EXPECT_EQ(keyboard.read_key(), (Key{'r', 0x13}));
  EXPECT_EQ(waits, 1);  // a key typed ahead needs no wait
}

TEST_F(CursesHost, ATerminalThatGoesAwayEndsTheInput) {
  CursesKeyboard keyboard(*screen_, nullptr, nullptr);
  drain_.reset();
  pty_.master->reset();
  EXPECT_TRUE(keyboard.read_key().end_of_input);
  EXPECT_TRUE(keyboard.read_key().end_of_input);
}

TEST_F(CursesHost, KeysTypedAheadAreKeptInOrder) {
  CursesKeyboard keyboard(*screen_, nullptr, nullptr);
  put(pty_.m(), "ab\x1b[Dc");
  const Key expected[] = {{'a', 0x1E}, {'b', 0x30}, extended_key(0x4B), {'c', 0x2E}};
  for (const Key& key : expected) EXPECT_EQ(keyboard.read_key(), key);
}

}  // namespace
}  // namespace zembench

namespace zembench {
namespace {

struct SizeCase {
  int columns, lines;
  std::string message;
};

TEST(TooSmallMessage, OnlyBelowTheColumnsOrThePrintWindow) {
  const SizeCase cases[] = {
      {80, 25, ""},
      {80, 24, ""},
      {120, 40, ""},
      {80, 23, "Terminal 80x23 is too small: please enlarge it to 80x24"},
      {79, 30, "Terminal 79x30 is too small: please enlarge it to 80x24"},
  };
  for (const SizeCase& c : cases) {
    EXPECT_EQ(too_small_message(c.columns, c.lines, 80), c.message) << c.columns << "x" << c.lines;
  }
}

struct ViewCase {
  const char* name;
  int shown_rows, cursor_row;
  bool cursor_hidden, last_row_has_text;
  int first;
};

TEST(FirstShownRow, FollowsTheCursorIntoTheTwentyFifthRow) {
  const ViewCase cases[] = {
      {"all 25 rows fit", 25, 24, false, true, 0},
      {"the prompt in the print window", 24, 23, false, false, 0},
      {"the cursor in row 24", 24, 24, false, false, 1},
      {"the cursor at the top, row 24 written", 24, 0, false, true, 0},
      {"no cursor, row 24 written", 24, 3, true, true, 1},
      {"no cursor, row 24 blank", 24, 24, true, false, 0},
      {"a terminal too small, cursor low", 20, 23, false, false, 4},
      {"no rows at all", 0, 10, false, false, 0},
  };
  for (const ViewCase& c : cases) {
    EXPECT_EQ(first_shown_row(c.shown_rows, c.cursor_row, c.cursor_hidden, c.last_row_has_text),
              c.first)
        << c.name;
  }
}

}  // namespace
}  // namespace zembench
