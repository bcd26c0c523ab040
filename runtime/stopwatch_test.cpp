/*
 * Checks both editions' clocks and result lines on the fake PC. The BASIC half sets a tick count,
 * rounds the seconds to a single and reads the printed rows from the screen; the C half sets a DOS
 * time and reads the bytes sent to standard output. Tables hold the inputs with their exact
 * expected results.
 */
#include "runtime/stopwatch.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "console/printer.h"
#include "platform/fake/fake_pc.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/runtime_test_support.h"

namespace zembench {
namespace {

// Tick counts and the single that the stored time of day becomes.  Near
// 10:00 the singles lie on a grid of 1/256 s.
struct TickCase {
  std::uint32_t ticks;
  float stored;
};

// A tick lasts about 0.0549 s, but near 10:00 neighbouring counts fall 14 or 15 grid steps apart:
// 655435 to 655436 gives 0.0546875 s, 655439 to 655440 gives 0.05859375 s.
const TickCase kTickCases[] = {
    {0, 0.0f},
    {1, 0.05492549389600754f},
    {18, 0.9886589050292969f},
    {655435, 36000.08984375f},
    {655436, 36000.14453125f},
    {655439, 36000.30859375f},
    {655440, 36000.3671875f},
    {1573039, 86399.9453125f},            // the last tick of the day
    {0xFFFFFFFF, -0.05492549389600754f},  // the two words taken as a signed count
};

// The references only shorten access to parts of edition, which must stay the first member because
// members are initialised in order of declaration.
class BasicStopwatch : public ::testing::Test {
 protected:
  test::Edition1 edition;
  FakePc& fake = edition.fake;
  basic::StatementPrinter& printer = edition.printer;
  basic::Basic& basic = edition.basic;
};

TEST_F(BasicStopwatch, TickCountToStoredSingle) {
  for (const TickCase& c : kTickCases) {
    fake.clock.set_ticks(c.ticks);
    EXPECT_EQ(static_cast<float>(basic::seconds_since_midnight(basic)), c.stored) << c.ticks;
  }
}

TEST_F(BasicStopwatch, ResultIsLeftAtExtendedPrecisionForTheCaller) {
  fake.clock.set_ticks(1);
  const long double seconds = basic::seconds_since_midnight(basic);
  EXPECT_EQ(seconds, static_cast<long double>(basic::kSecondsPerTick));
  // A result already rounded to single would survive the trip through float unchanged, so the
  // inequality shows that no such rounding took place.
  EXPECT_NE(seconds, static_cast<long double>(static_cast<float>(seconds)));
  EXPECT_EQ(fake.clock.reads(), 1);
}

struct ElapsedCase {
  float start, finish;
  std::string row;
};

// A number has a blank or a minus sign in front and a blank behind it, which makes two blanks
// before the word. A finish before the start is printed as a negative time, with no day added.
const ElapsedCase kElapsedCases[] = {
    {0.0f, 0.0f, " 0  Sekunden"},
    {36000.08984375f, 36000.08984375f, " 0  Sekunden"},
    {36000.08984375f, 36000.14453125f, " 5.46875E-002  Sekunden"},
    {36000.30859375f, 36000.3671875f, " 5.859375E-002  Sekunden"},
    {36000.08984375f, 36001.62890625f, " 1.5390625  Sekunden"},
    {0.0f, 0.49609375f, " .49609375  Sekunden"},
    {86399.9453125f, 0.0f, "-86399.9453125  Sekunden"},
};

TEST_F(BasicStopwatch, ResultBlockIsEmptyRowTimeRowEmptyRow) {
  for (const ElapsedCase& c : kElapsedCases) {
    // The row numbers below count from the top, so the screen is cleared for each case.
    printer.clear_screen();
    basic::print_elapsed(basic, c.start, c.finish);
    const std::vector<std::string> rows = fake.screen_text();
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], c.row);
    EXPECT_EQ(rows[2], "");
    EXPECT_EQ(printer.row(), 3);
    EXPECT_EQ(printer.column(), 0);
  }
}

TEST_F(BasicStopwatch, PendingFloatingPointFaultEndsAfterTheTimeRow) {
  printer.clear_screen();
  // The flag is raised by hand because 0.5 - 0 is exact. print_elapsed checks after ending the
  // time row and before its last line end, so the time is on the screen and the printer stands on
  // row 2, not 3.
  std::feraiseexcept(FE_OVERFLOW);
  try {
    basic::print_elapsed(basic, 0.0f, 0.5f);
    ADD_FAILURE() << "no run-time error";
  } catch (const basic::RuntimeError& error) {
    EXPECT_EQ(error.number, basic::error::kOverflow);
    EXPECT_EQ(error.pgm_ctr, basic::stmt::kShellResult);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(fake.screen_text()[1], " .5  Sekunden");
  EXPECT_EQ(printer.row(), 2) << "the last empty line is not printed";
}

struct ClockCase {
  DosTime time;
  std::int32_t hundredths;
};

// For 10:05:59.97 the sum is 3600000 + 30000 + 5900 + 97 = 3635997.
const ClockCase kClockCases[] = {
    {{0, 0, 0, 0}, 0},          {{0, 6, 0, 0}, 36000},    {{9, 59, 59, 99}, 3599999},
    {{10, 5, 59, 97}, 3635997}, {{10, 6, 0, 2}, 3636002}, {{23, 59, 59, 99}, 8639999},
};

TEST(ReadClockHundredths, TimeOfDayToCount) {
  FakePc fake;
  for (const ClockCase& c : kClockCases) {
    fake.dos.set_time(c.time);
    EXPECT_EQ(crt::read_clock_hundredths(fake.dos), c.hundredths)
        << int{c.time.hours} << ":" << int{c.time.minutes} << ":" << int{c.time.seconds} << "."
        << int{c.time.hundredths};
  }
}

struct LineCase {
  std::int32_t start, end;
  std::string bytes;
};

// From 10 to 5 the whole part is 0 and cannot carry the sign, yet the line must read -0.05. From
// 8639999 to 4 the difference is -8639995, shown as -86399.95.
const LineCase kLineCases[] = {
    {3636000, 3636000, "\r\n 0.00 Sekunden\r\n"}, {3635997, 3636002, "\r\n 0.05 Sekunden\r\n"},
    {3695995, 3696000, "\r\n 0.05 Sekunden\r\n"}, {0, 105, "\r\n 1.05 Sekunden\r\n"},
    {100, 1334, "\r\n 12.34 Sekunden\r\n"},       {0, 8639999, "\r\n 86399.99 Sekunden\r\n"},
    {10, 5, "\r\n -0.05 Sekunden\r\n"},           {8639999, 4, "\r\n -86399.95 Sekunden\r\n"},
};

TEST(CrtPrintElapsed, ResultLineBytes) {
  for (const LineCase& c : kLineCases) {
    FakePc fake;
    crt::CRuntime rt(fake.pc());
    crt::print_elapsed(rt, c.start, c.end);
    // Without the flush, bytes still held by the stream would be missing from the comparison.
    rt.out.flush();
    EXPECT_EQ(fake.dos.output(kStdOut), c.bytes) << c.start << " to " << c.end;
  }
}

}  // namespace
}  // namespace zembench
