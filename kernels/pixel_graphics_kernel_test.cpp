#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/display_identification.h"
#include "console/printer.h"
#include "kernels/kernels.h"
#include "platform/display.h"
#include "platform/fake/fake_pc.h"
#include "platform/regs.h"
#include "platform/video_services.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/runtime_test_support.h"

namespace zembench {
namespace {

constexpr int kSquarePixels = 100 * 100;

// The n-th pixel of the square in drawing order: column by column, each
// column from top to bottom.
constexpr int square_x(int n) { return 1 + n / 100; }
constexpr int square_y(int n) { return 1 + n % 100; }

std::vector<std::string> square_rows() {
  std::vector<std::string> rows(kGraphicsHeight, std::string(kGraphicsWidth, '.'));
  for (int y = 1; y <= 100; ++y) rows[static_cast<std::size_t>(y)].replace(1, 100, 100, '#');
  return rows;
}

std::vector<std::string> blank_screen_with_top_row(const std::string& top) {
  std::vector<std::string> rows(kTextRows, "");
  rows[0] = top;
  return rows;
}

// Stands in front of the double's video service: keeps the picture that a
// mode set is about to replace while mode 6 is active, the text screen and
// standard output as each mode set found them, and how often the clock had
// been read at each call.
class ModeSetWatcher {
 public:
  explicit ModeSetWatcher(FakePc& fake) : fake_(fake) {
    fake.on_int10([this](const Regs& regs) { watch(regs); });
  }
  ~ModeSetWatcher() { fake_.on_int10({}); }
  ModeSetWatcher(const ModeSetWatcher&) = delete;
  ModeSetWatcher& operator=(const ModeSetWatcher&) = delete;

  std::optional<std::vector<std::string>> last_picture;
  std::vector<std::uint8_t> last_bytes;
  std::vector<int> clock_reads_at_calls;
  std::vector<std::vector<std::string>> screens_at_mode_sets;
  std::vector<std::string> output_at_mode_sets;

 private:
  void watch(const Regs& regs) {
    clock_reads_at_calls.push_back(fake_.clock.reads());
    if (regs.ah() == 0x00) {
      screens_at_mode_sets.push_back(fake_.screen_text());
      output_at_mode_sets.push_back(fake_.dos.output(kStdOut));
    }
    if (regs.ah() == 0x00 && fake_.video.graphics()) {
      const auto buffer = fake_.video.segment(kVideoSegment);
      last_picture = fake_.pixel_rows();
      last_bytes.assign(buffer.begin(), buffer.end());
    }
  }

  FakePc& fake_;
};

// Stands in front of the double's display memory and checks, at each store
// the program reports, that the stores set the square's pixels one at a
// time in drawing order: after the n-th report pixel n is set and pixel
// n + 1 not yet.
class PlotOrderChecker {
 public:
  explicit PlotOrderChecker(FakePc& fake) : fake_(fake) {
    fake.on_memory_written([this] { check(); });
  }
  ~PlotOrderChecker() { fake_.on_memory_written({}); }
  PlotOrderChecker(const PlotOrderChecker&) = delete;
  PlotOrderChecker& operator=(const PlotOrderChecker&) = delete;

  int plots = 0;
  int out_of_order = 0;
  int invalid_at_plot = 0;

 private:
  void check() {
    if (!fake_.video.graphics()) return;
    if (plots < kSquarePixels) {
      const bool this_one = fake_.video.pixel(square_x(plots), square_y(plots));
      const bool next_one =
          plots + 1 < kSquarePixels && fake_.video.pixel(square_x(plots + 1), square_y(plots + 1));
      if (!this_one || next_one) ++out_of_order;
    }
    ++plots;
    // Leaves an invalid-operation flag behind the store of this plot, as a
    // coordinate that does not convert to an integer would.
    if (plots == invalid_at_plot) std::feraiseexcept(FE_INVALID);
  }

  FakePc& fake_;
};

// Edition 1 after its start-up, with the print position on a chosen row;
// the double's record of int 10h calls holds the kernel's.
struct Edition1 : test::Edition1 {
  explicit Edition1(FakePcConfig config, int print_row = 0) : test::Edition1(config) {
    printer.set_position(print_row, 0);
  }
  void run() { test::Edition1::run(basic::PixelGraphicsKernel); }
  const std::vector<Regs>& kernel_calls() const { return fake.video_calls(); }

  ModeSetWatcher watcher{fake};
  PlotOrderChecker checker{fake};
};

struct Edition2 : test::Edition2 {
  using test::Edition2::Edition2;
  void run() { crt::PixelGraphicsKernel(rt); }

  ModeSetWatcher watcher{fake};
};

Regs video_request(std::uint8_t ah, std::uint8_t al) {
  Regs regs;
  regs.set_ah(ah);
  regs.set_al(al);
  return regs;
}

// ---------------------------------------------------------------------------
// The start-up decision.

struct DecisionCase {
  const char* what;
  std::uint8_t startup_mode;
  std::optional<Regs> answer;  // none: the BIOS left the block as it was sent
  bool allowed;
};

Regs ega_answer(std::uint8_t bh, std::uint8_t bl, std::uint8_t cl) {
  Regs regs;
  regs.set_ah(0x12);
  regs.set_bh(bh);
  regs.set_bl(bl);
  regs.set_cl(cl);
  return regs;
}

class GraphicsDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(GraphicsDecision, FollowsTheStartUpModeAndTheAdapterAnswer) {
  const DecisionCase& c = GetParam();
  const Regs answer = c.answer ? *c.answer : ega_answer(0xFF, 0x10, 0x0F);
  EXPECT_EQ(basic::graphics_mode_allowed(c.startup_mode, answer), c.allowed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GraphicsDecision,
    ::testing::Values(
        DecisionCase{"mode 7, no enhanced adapter", 7, std::nullopt, false},
        DecisionCase{"mode 7, enhanced colour", 7, ega_answer(0, 3, 9), false},
        DecisionCase{"mode 7, enhanced mono", 7, ega_answer(1, 3, 0x0B), false},
        DecisionCase{"mode 3, enhanced colour", 3, ega_answer(0, 3, 9), true},
        DecisionCase{"mode 0, enhanced colour, 64 KiB", 0, ega_answer(0, 0, 0), true},
        DecisionCase{"mode 10h, enhanced colour", 0x10, ega_answer(0, 3, 9), true},
        DecisionCase{"mode 3, enhanced mono", 3, ega_answer(1, 3, 0x0B), false},
        DecisionCase{"mode 10h, enhanced mono", 0x10, ega_answer(1, 0, 0x0B), false},
        DecisionCase{"mode 3, none", 3, std::nullopt, true},
        DecisionCase{"mode 0, none", 0, std::nullopt, true},
        DecisionCase{"mode 6, none", 6, std::nullopt, true},
        DecisionCase{"mode 8, none", 8, std::nullopt, false},
        DecisionCase{"mode 0Dh, none", 0x0D, std::nullopt, false},
        // Answers just outside what an enhanced adapter gives count as none.
        DecisionCase{"mode 3, switch setting 0Ch", 3, ega_answer(0, 3, 0x0C), true},
        DecisionCase{"mode 0Dh, switch setting 0Ch", 0x0D, ega_answer(0, 3, 0x0C), false},
        DecisionCase{"mode 0Dh, switch setting 0Bh", 0x0D, ega_answer(0, 3, 0x0B), true},
        DecisionCase{"mode 0Dh, BH 2", 0x0D, ega_answer(2, 3, 9), false},
        DecisionCase{"mode 3, BH 2 (no mono display)", 3, ega_answer(2, 3, 9), true},
        DecisionCase{"mode 0Dh, BL 4", 0x0D, ega_answer(0, 4, 9), false},
        DecisionCase{"mode 3, BL 4 with BH 1", 3, ega_answer(1, 4, 9), true}));

// ---------------------------------------------------------------------------
// Both editions draw the same square in the same order.

enum class Ed { k1, k2 };
std::string name_of(const ::testing::TestParamInfo<Ed>& info) {
  return info.param == Ed::k1 ? "Edition1" : "Edition2";
}

struct KernelRun {
  std::vector<std::string> picture;  // mode 6 just before it was left
  std::vector<std::uint8_t> bytes;   // the same as buffer bytes
  std::vector<std::string> screen;   // the text screen afterwards
  std::uint8_t mode_after = 0;
  int columns_after = 0;
};

class BothEditions : public ::testing::TestWithParam<Ed> {
 protected:
  // Runs the kernel `times` times on one machine and records each run.
  std::vector<KernelRun> runs(int times) {
    std::vector<KernelRun> out;
    auto record = [&](FakePc& fake, ModeSetWatcher& watcher) {
      KernelRun run;
      if (watcher.last_picture) run.picture = *watcher.last_picture;
      run.bytes = watcher.last_bytes;
      run.screen = fake.screen_text();
      run.mode_after = fake.video.mode();
      run.columns_after = fake.video.columns();
      watcher.last_picture.reset();
      out.push_back(run);
    };
    if (GetParam() == Ed::k1) {
      Edition1 e(FakePcConfig{});
      for (int i = 0; i < times; ++i) {
        e.run();
        record(e.fake, e.watcher);
      }
    } else {
      Edition2 e;
      for (int i = 0; i < times; ++i) {
        e.run();
        record(e.fake, e.watcher);
      }
    }
    return out;
  }
};

TEST_P(BothEditions, DrawsExactlyTheSquare) {
  const KernelRun run = runs(1).at(0);
  ASSERT_EQ(run.picture.size(), static_cast<std::size_t>(kGraphicsHeight));
  const std::vector<std::string> expected = square_rows();
  for (std::size_t y = 0; y < expected.size(); ++y) {
    EXPECT_EQ(run.picture[y], expected[y]) << "pixel row " << y;
  }
  // The named corners and the pixels just outside them.
  auto at = [&](int x, int y) {
    return run.picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  };
  EXPECT_EQ(at(1, 1), '#');
  EXPECT_EQ(at(100, 1), '#');
  EXPECT_EQ(at(1, 100), '#');
  EXPECT_EQ(at(100, 100), '#');
  for (int i = 0; i <= 101; ++i) {
    EXPECT_EQ(at(0, i), '.') << "(0, " << i << ")";
    EXPECT_EQ(at(i, 0), '.') << "(" << i << ", 0)";
    EXPECT_EQ(at(101, i), '.') << "(101, " << i << ")";
    EXPECT_EQ(at(i, 101), '.') << "(" << i << ", 101)";
  }
}

TEST_P(BothEditions, RowOneLiesInTheOddBank) {
  const KernelRun run = runs(1).at(0);
  ASSERT_GE(run.bytes.size(), kColourVideoBytes);
  EXPECT_EQ(run.bytes[0x0000], 0x00) << "row 0 is untouched";
  EXPECT_EQ(run.bytes[0x2000], 0x7F) << "row 1: pixels 1 to 7, the first at bit 40h";
  EXPECT_EQ(run.bytes[0x2000 + 12], 0xF8) << "row 1: pixels 96 to 100";
  EXPECT_EQ(run.bytes[0x2000 + 13], 0x00);
  EXPECT_EQ(run.bytes[0x0050], 0x7F) << "row 2 starts the second line of the even bank";
  EXPECT_EQ(run.bytes[0x2000 + 49 * 80], 0x7F) << "row 99, the last odd row of the square";
  EXPECT_EQ(run.bytes[0x0000 + 50 * 80], 0x7F) << "row 100";
  EXPECT_EQ(run.bytes[0x2000 + 50 * 80], 0x00) << "row 101";
}

TEST_P(BothEditions, LeavesAnEmptyEightyColumnTextScreen) {
  const KernelRun run = runs(1).at(0);
  // Edition 1 prints its finish line into the cells; edition 2's goes to
  // standard output, which the double keeps apart from the screen.
  const bool one = GetParam() == Ed::k1;
  EXPECT_EQ(run.mode_after, one ? video_mode::kText80Mono : video_mode::kText80);
  EXPECT_EQ(run.columns_after, 80);
  EXPECT_EQ(run.screen, blank_screen_with_top_row(one ? "Finish" : ""));
}

TEST_P(BothEditions, TwoRunsGiveTheSamePictureAndScreen) {
  const std::vector<KernelRun> both = runs(2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1].picture, square_rows());
  EXPECT_EQ(both[0].picture, both[1].picture);
  EXPECT_EQ(both[0].screen, both[1].screen);
  EXPECT_EQ(both[0].mode_after, both[1].mode_after);
}

INSTANTIATE_TEST_SUITE_P(Editions, BothEditions, ::testing::Values(Ed::k1, Ed::k2), name_of);

// ---------------------------------------------------------------------------
// Edition 1.

TEST(PixelGraphicsEdition1, PlotsEachPixelWithItsOwnStoreInColumnOrder) {
  Edition1 e(FakePcConfig{});
  e.run();
  EXPECT_EQ(e.checker.plots, kSquarePixels);
  EXPECT_EQ(e.checker.out_of_order, 0);
}

// The plot statement converts its coordinates to integers, so an invalid
// operation pending after it arose in a store to an integer: error 6, with
// the plot as the failing statement and no pixel after it.
TEST(PixelGraphicsEdition1, AnInvalidOperationInAPlotIsErrorSix) {
  Edition1 e(FakePcConfig{});
  e.checker.invalid_at_plot = 150;
  std::feclearexcept(FE_ALL_EXCEPT);
  try {
    e.run();
    ADD_FAILURE() << "the kernel returned";
  } catch (const basic::RuntimeError& error) {
    EXPECT_EQ(error.number, 6);
    EXPECT_EQ(error.pgm_ctr, basic::stmt::kGraphicsKernel + 3);
  }
  EXPECT_EQ(std::fetestexcept(FE_INVALID), 0) << "the reported flag is cleared";
  EXPECT_EQ(e.checker.plots, 150);
  EXPECT_TRUE(e.fake.video.pixel(square_x(149), square_y(149)));
  EXPECT_FALSE(e.fake.video.pixel(square_x(150), square_y(150)));
}

TEST(PixelGraphicsEdition1, AsksForTheModeThenSetsGraphicsAndText) {
  Edition1 e(FakePcConfig{});
  e.run();
  const std::vector<Regs> calls = e.kernel_calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].ah(), 0x0F);
  EXPECT_EQ(calls[1], video_request(0x00, 6));
  EXPECT_EQ(calls[2], video_request(0x00, 2));
}

TEST(PixelGraphicsEdition1, PrintsStartBeforeAndFinishAfterOnTheClearedScreen) {
  Edition1 e(FakePcConfig{}, 5);
  e.run();
  // "start" went where the print position stood, and the mode set cleared it.
  ASSERT_FALSE(e.watcher.screens_at_mode_sets.empty());
  EXPECT_EQ(e.watcher.screens_at_mode_sets[0][5], "start");
  EXPECT_EQ(e.fake.screen_text(), blank_screen_with_top_row("Finish"));
  EXPECT_EQ(e.printer.row(), 1);
  EXPECT_EQ(e.printer.column(), 0);
  EXPECT_EQ(e.printer.width(), 80);
}

TEST(PixelGraphicsEdition1, ReadsTheClockFirstAndLast) {
  Edition1 e(FakePcConfig{});
  e.fake.clock.set_ticks(1000);
  e.fake.clock.advance_per_read(91);
  e.run();
  EXPECT_EQ(e.fake.clock.reads(), 2);
  for (const int reads : e.watcher.clock_reads_at_calls) EXPECT_EQ(reads, 1);
  // 1000 and 1091 ticks at 65536 / 1193180 s each.
  EXPECT_FLOAT_EQ(e.start_time, 54.925491f);
  EXPECT_FLOAT_EQ(e.finish_time, 59.923714f);
}

TEST(PixelGraphicsEdition1, LeavesTheGraphicsStateInactiveWithTheLastPoint) {
  Edition1 e(FakePcConfig{});
  e.run();
  EXPECT_FALSE(e.basic.graphics.active);
  EXPECT_EQ(e.basic.graphics.last_x, 100);
  EXPECT_EQ(e.basic.graphics.last_y, 100);
  EXPECT_EQ(e.basic.graphics.x_min, 0);
  EXPECT_EQ(e.basic.graphics.x_max, 639);
  EXPECT_EQ(e.basic.graphics.y_min, 0);
  EXPECT_EQ(e.basic.graphics.y_max, 199);
  EXPECT_EQ(e.basic.graphics.foreground, 1);
}

// Started in mode 6, edition 1 does not set the mode again and draws over
// what the screen shows; edition 2 always sets it, which clears.
TEST(PixelGraphicsStartInMode6, Edition1KeepsThePictureEdition2ClearsIt) {
  // Around the square and inside it: a plot puts its colour in place of
  // the pixel, so a pixel already set stays set.
  const std::vector<std::pair<int, int>> preset = {{0, 0},   {639, 199}, {101, 50}, {50, 101},
                                                   {320, 7}, {50, 50},   {1, 1},    {100, 100}};
  auto paint = [&](FakePc& fake) {
    auto buffer = fake.video.segment(kVideoSegment);
    for (const auto& [x, y] : preset) buffer[pixel_offset(x, y)] |= pixel_mask(x);
  };
  FakePcConfig config;
  config.start_mode = video_mode::kGraphics640;

  // The start line goes to row 20 of the cells, bytes 3200 and on: pixel
  // row 80, away from the pixels set beforehand.
  Edition1 one(config, 20);
  paint(one.fake);
  one.run();
  ASSERT_TRUE(one.watcher.last_picture.has_value());
  const std::vector<std::string>& picture1 = *one.watcher.last_picture;
  for (const auto& [x, y] : preset) {
    EXPECT_EQ(picture1[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], '#')
        << "edition 1 kept (" << x << ", " << y << ")";
  }
  for (int n = 0; n < kSquarePixels; ++n) {
    ASSERT_EQ(
        picture1[static_cast<std::size_t>(square_y(n))][static_cast<std::size_t>(square_x(n))],
        '#');
  }
  const std::vector<Regs> calls = one.kernel_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].ah(), 0x0F);
  EXPECT_EQ(calls[1], video_request(0x00, 2));
  EXPECT_EQ(one.fake.screen_text(), blank_screen_with_top_row("Finish"));

  Edition2 two(config);
  paint(two.fake);
  two.run();
  ASSERT_TRUE(two.watcher.last_picture.has_value());
  EXPECT_EQ(*two.watcher.last_picture, square_rows());
}

// A display that cannot show mode 6: the statement that selects it fails
// with run-time error 5 before anything is drawn, and the screen stays in
// its text mode with the start line on it.
struct RefusedCase {
  const char* what;
  std::uint8_t start_mode;
  AdapterAnswers adapter;
};

class PixelGraphicsRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PixelGraphicsRefused, EndsWithErrorFiveAndDrawsNothing) {
  const RefusedCase& c = GetParam();
  Edition1 e(FakePcConfig{c.start_mode, c.adapter});
  ASSERT_FALSE(e.basic.startup.graphics_allowed) << c.what;
  const auto graphics = e.fake.video.segment(kVideoSegment);
  const std::vector<std::uint8_t> before(graphics.begin(), graphics.end());
  try {
    e.run();
    FAIL() << c.what << ": the kernel returned";
  } catch (const basic::RuntimeError& error) {
    EXPECT_EQ(error.number, 5);
    EXPECT_GE(error.pgm_ctr, basic::stmt::kGraphicsKernel);
    EXPECT_LT(error.pgm_ctr, basic::stmt::kGraphicsKernel + 100);
  }
  const std::vector<Regs> calls = e.kernel_calls();
  ASSERT_EQ(calls.size(), 1u) << c.what;
  EXPECT_EQ(calls[0].ah(), 0x0F);
  EXPECT_EQ(e.fake.video.mode(), c.start_mode);
  EXPECT_FALSE(e.basic.graphics.active);
  EXPECT_EQ(e.checker.plots, 0);
  if (c.start_mode != video_mode::kMonochrome) {
    // Only the cells of the start line changed in the colour buffer.
    const std::vector<std::uint8_t> after(graphics.begin(), graphics.end());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_LE(changed, 10u);
  } else {
    EXPECT_EQ(std::vector<std::uint8_t>(graphics.begin(), graphics.end()), before);
  }
  EXPECT_EQ(e.fake.screen_text()[0], "start") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PixelGraphicsRefused,
    ::testing::Values(RefusedCase{"monochrome adapter in mode 7", 7, AdapterAnswers::mda()},
                      RefusedCase{"VGA left in mode 7", 7, AdapterAnswers::vga()},
                      RefusedCase{"enhanced adapter, monochrome display", 3,
                                  AdapterAnswers::ega_mono()}));

// The text mode after the graphics screen: 80 columns (BIOS mode 2), or the
// monochrome mode 7 when the display found at start-up is monochrome.
struct TextModeCase {
  const char* what;
  std::uint8_t start_mode;
  AdapterAnswers adapter;
  std::uint8_t text_mode;
};

class PixelGraphicsTextMode : public ::testing::TestWithParam<TextModeCase> {};

TEST_P(PixelGraphicsTextMode, ReturnsToTheTextModeOfTheDisplay) {
  const TextModeCase& c = GetParam();
  Edition1 e(FakePcConfig{c.start_mode, c.adapter});
  e.run();
  const std::vector<Regs> calls = e.kernel_calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), video_request(0x00, c.text_mode)) << c.what;
  EXPECT_EQ(e.fake.video.mode(), c.text_mode);
  EXPECT_EQ(e.fake.screen_text(), blank_screen_with_top_row("Finish")) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PixelGraphicsTextMode,
    ::testing::Values(TextModeCase{"colour graphics adapter", 3, AdapterAnswers::cga(), 2},
                      TextModeCase{"40 columns at start-up", 1, AdapterAnswers::vga(), 2},
                      TextModeCase{"enhanced colour", 2, AdapterAnswers::ega_colour(), 2},
                      TextModeCase{"mode 6 on a monochrome display", 6, AdapterAnswers::ega_mono(),
                                   7}));

// ---------------------------------------------------------------------------
// Edition 2.

TEST(PixelGraphicsEdition2, OneWritePixelCallPerPixelInColumnOrder) {
  Edition2 e;
  e.run();
  const std::vector<Regs>& calls = e.fake.video_calls();
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(kSquarePixels + 2));
  EXPECT_EQ(calls.front(), video_request(0x00, 6));
  EXPECT_EQ(calls.back().ax, 0x0003);
  int wrong = 0;
  for (int n = 0; n < kSquarePixels; ++n) {
    const Regs& call = calls[static_cast<std::size_t>(n + 1)];
    const bool right =
        call.ax == 0x0C01 && call.bh() == 0 && call.cx == square_x(n) && call.dx == square_y(n);
    if (!right && ++wrong <= 5) {
      ADD_FAILURE() << "pixel " << n << ": AX " << call.ax << " BX " << call.bx << " CX " << call.cx
                    << " DX " << call.dx;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PixelGraphicsEdition2, PrintsStartAndFinishLinesAndReadsNoClock) {
  Edition2 e;
  e.run();
  e.rt.out.flush();
  EXPECT_EQ(e.fake.dos.output(kStdOut), "Start\r\nFinish\r\n");
  // Standard output on the console is unbuffered: the start line is out
  // before the switch to graphics, the finish line only after the switch back.
  ASSERT_EQ(e.watcher.output_at_mode_sets.size(), 2u);
  EXPECT_EQ(e.watcher.output_at_mode_sets[0], "Start\r\n");
  EXPECT_EQ(e.watcher.output_at_mode_sets[1], "Start\r\n");
  EXPECT_EQ(e.fake.clock.reads(), 0);
}

}  // namespace
}  // namespace zembench
