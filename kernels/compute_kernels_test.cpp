// The integer, real and transcendental benchmarks of both editions on the
// test double: their start and finish text, the number of passes, the sums
// bit for bit, repeated runs, and who reads the clock when.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "kernels/probed/probed_kernels.h"
#include "platform/fake/fake_pc.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"
#include "runtime/runtime_test_support.h"
#include "runtime/stopwatch.h"

namespace zembench {
namespace {

constexpr int kScreenColumns = 80;

std::string padded_row(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// Installs a pass probe for the life of a test.
class ProbeScope {
 public:
  ProbeScope() { numeric::InstalledProbe::installed = &probe_; }
  ~ProbeScope() { numeric::InstalledProbe::installed = nullptr; }
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;
  numeric::PassProbe& probe() { return probe_; }
  void reset() { probe_ = {}; }

 private:
  numeric::PassProbe probe_;
};

// Edition 1 after its start-up, noting the screen at each clock read.
struct Edition1Machine : test::Edition1 {
  Edition1Machine() {
    fake.clock.on_read([this] { screens_at_reads.push_back(fake.screen_text()); });
  }
  std::vector<std::vector<std::string>> screens_at_reads;
};

// The single that edition 1 stores for a tick count.
float stored_time(std::uint32_t ticks) {
  test::Edition1 other;
  other.fake.clock.set_ticks(ticks);
  return static_cast<float>(basic::seconds_since_midnight(other.basic));
}

struct Edition1Case {
  const char* name;
  basic::Kernel kernel;
  std::uint16_t first_statement;
  std::string finish_line;
  std::int32_t passes;
  float sum;
  friend void PrintTo(const Edition1Case& c, std::ostream* os) { *os << c.name; }
};

class Edition1Kernel : public ::testing::TestWithParam<Edition1Case> {
 protected:
  void run(float& start_time, float& finish_time) {
    GetParam().kernel(machine.basic, start_time, finish_time);
  }
  void run() {
    float start_time = 0, finish_time = 0;
    run(start_time, finish_time);
  }
  Edition1Machine machine;
  ProbeScope probe;
};

TEST_P(Edition1Kernel, PrintsItsStartAndFinishLines) {
  run();
  const std::vector<std::string> rows = machine.fake.screen_rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], padded_row("start"));
  EXPECT_EQ(rows[1], padded_row(GetParam().finish_line));
  for (std::size_t row = 2; row < rows.size(); ++row) EXPECT_EQ(rows[row], padded_row("")) << row;
  EXPECT_EQ(machine.printer.row(), 2);
  EXPECT_EQ(machine.printer.column(), 0);
}

TEST_P(Edition1Kernel, MakesItsPassesAndStoresTheSumAsASingle) {
  // The checks after every store find nothing on the fixed operands.
  ASSERT_NO_THROW(run());
  EXPECT_EQ(probe.probe().passes, GetParam().passes);
  const long double stored = probe.probe().stored_sum;
  EXPECT_EQ(stored, static_cast<long double>(GetParam().sum));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(stored)),
            std::bit_cast<std::uint32_t>(GetParam().sum));
}

TEST_P(Edition1Kernel, RepeatedRunsGiveTheSameSum) {
  for (int run_index = 0; run_index < 3; ++run_index) {
    probe.reset();
    run();
    EXPECT_EQ(probe.probe().passes, GetParam().passes) << run_index;
    EXPECT_EQ(probe.probe().stored_sum, static_cast<long double>(GetParam().sum)) << run_index;
  }
  const std::vector<std::string> text = machine.fake.screen_text();
  for (int row = 0; row < 6; row += 2) {
    EXPECT_EQ(text[row], "start") << row;
    EXPECT_EQ(text[row + 1] + " ", GetParam().finish_line) << row;
  }
}

TEST_P(Edition1Kernel, StoresTheClockFirstAndLast) {
  constexpr std::uint32_t kStartTicks = 654321;  // about 9:59 in the morning
  constexpr std::uint32_t kTicksPerRead = 28;
  machine.fake.clock.set_ticks(kStartTicks);
  machine.fake.clock.advance_per_read(kTicksPerRead);
  float start_time = -1, finish_time = -1;
  run(start_time, finish_time);

  EXPECT_EQ(machine.fake.clock.reads(), 2);
  EXPECT_EQ(start_time, stored_time(kStartTicks));
  EXPECT_EQ(finish_time, stored_time(kStartTicks + kTicksPerRead));
  ASSERT_EQ(machine.screens_at_reads.size(), 2u);
  // First read: nothing printed yet.  Second read: the finish line is out.
  for (const std::string& row : machine.screens_at_reads[0]) EXPECT_EQ(row, "");
  const std::vector<std::string>& last = machine.screens_at_reads[1];
  EXPECT_EQ(last[0], "start");
  EXPECT_EQ(last[1] + " ", GetParam().finish_line);
  EXPECT_EQ(last, machine.fake.screen_text());
}

TEST_P(Edition1Kernel, APendingFaultEndsTheProgramAtTheFirstClockStore) {
  std::feraiseexcept(FE_OVERFLOW);
  float start_time = 0, finish_time = 0;
  try {
    run(start_time, finish_time);
    ADD_FAILURE() << "the kernel ran to its end";
  } catch (const basic::RuntimeError& error) {
    EXPECT_EQ(error.number, basic::error::kOverflow);
    EXPECT_EQ(error.pgm_ctr, GetParam().first_statement);
  }
  EXPECT_EQ(machine.fake.screen_text()[0], "");
  EXPECT_EQ(probe.probe().passes, 0);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// A fault that arises in the middle of the loop: the real and transcendental
// kernels find it in the check right after that pass's store, as an invalid
// operation in a statement with a division (11) or without one (5); the
// integer kernel stores no floating-point value in its loop and finds it
// only after its last clock store.
struct MidLoopFaultCase {
  const char* name;
  basic::Kernel kernel;
  std::int32_t fault_after;  // passes
  std::int32_t passes_made;
  std::uint16_t number;
  std::uint16_t pgm_ctr;
};

TEST(Edition1KernelChecks, FindAFaultWhereTheNextStoreIsChecked) {
  const MidLoopFaultCase cases[] = {
      {"Integer", basic::probed::IntegerKernel, 5000, 10000, 5, basic::stmt::kIntegerKernel + 2},
      {"Real", basic::probed::RealKernel, 5000, 5000, 11, basic::stmt::kRealKernel + 4},
      {"Trigonometric", basic::probed::TrigonometricKernel, 500, 500, 5,
       basic::stmt::kTrigKernel + 4},
  };
  for (const MidLoopFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Edition1Machine machine;
    ProbeScope probe;
    probe.probe().after_pass = [&c](std::int32_t passes) {
      if (passes == c.fault_after) std::feraiseexcept(FE_INVALID);
    };
    float start_time = 0, finish_time = 0;
    try {
      c.kernel(machine.basic, start_time, finish_time);
      ADD_FAILURE() << "the kernel ran to its end";
    } catch (const basic::RuntimeError& error) {
      EXPECT_EQ(error.number, c.number);
      EXPECT_EQ(error.pgm_ctr, c.pgm_ctr);
    }
    EXPECT_EQ(probe.probe().passes, c.passes_made);
  }
}

// Where a test raises a floating-point exception inside a run.
enum class FaultMoment {
  kFirstClockRead,  // found by the check of the start_time store
  kStartLineEnd,    // found by the next check: the store of y (integer: finish_time)
  kAfterFirstPass,  // between the sum's store and its check
  kAfterLastPass,
  kFinishLineEnd,    // found by the check after the finish line
  kSecondClockRead,  // found by the check of the finish_time store
};

struct CheckSiteCase {
  const char* name;
  basic::Kernel kernel;
  FaultMoment moment;
  int exception;  // FE_* to raise
  std::uint16_t number;
  std::uint16_t pgm_ctr;
  std::int32_t passes_made;
  bool finish_line_shown;
  int clock_reads;
};

// Each fault is raised at one place inside the run; the check after the next
// floating-point store (or after the finish line) must end the run there with
// the error number of that fault.  The fixed operands never raise one, so
// these are the only way to see each check at work.
TEST(Edition1KernelChecks, EachCheckEndsTheRunWithTheNumberOfItsFault) {
  using basic::stmt::kIntegerKernel;
  using basic::stmt::kRealKernel;
  using basic::stmt::kTrigKernel;
  using enum FaultMoment;
  const CheckSiteCase cases[] = {
      {"Integer first clock", basic::probed::IntegerKernel, kFirstClockRead, FE_DIVBYZERO, 11,
       kIntegerKernel + 1, 0, false, 1},
      {"Integer start line", basic::probed::IntegerKernel, kStartLineEnd, FE_OVERFLOW, 6,
       kIntegerKernel + 2, 10000, true, 2},
      {"Integer second clock", basic::probed::IntegerKernel, kSecondClockRead, FE_INVALID, 5,
       kIntegerKernel + 2, 10000, true, 2},
      {"Real first clock", basic::probed::RealKernel, kFirstClockRead, FE_DIVBYZERO, 11,
       kRealKernel + 1, 0, false, 1},
      {"Real start line, overflow", basic::probed::RealKernel, kStartLineEnd, FE_OVERFLOW, 6,
       kRealKernel + 2, 0, false, 1},
      {"Real start line, invalid", basic::probed::RealKernel, kStartLineEnd, FE_INVALID, 5,
       kRealKernel + 2, 0, false, 1},
      {"Real first pass, division by zero", basic::probed::RealKernel, kAfterFirstPass,
       FE_DIVBYZERO, 11, kRealKernel + 4, 1, false, 1},
      {"Real first pass, overflow", basic::probed::RealKernel, kAfterFirstPass, FE_OVERFLOW, 6,
       kRealKernel + 4, 1, false, 1},
      {"Real last pass", basic::probed::RealKernel, kAfterLastPass, FE_DIVBYZERO, 11,
       kRealKernel + 4, 10000, false, 1},
      {"Real finish line, overflow", basic::probed::RealKernel, kFinishLineEnd, FE_OVERFLOW, 6,
       kRealKernel + 5, 10000, true, 1},
      {"Real finish line, invalid", basic::probed::RealKernel, kFinishLineEnd, FE_INVALID, 5,
       kRealKernel + 5, 10000, true, 1},
      {"Real second clock", basic::probed::RealKernel, kSecondClockRead, FE_DIVBYZERO, 11,
       kRealKernel + 6, 10000, true, 2},
      {"Trigonometric first clock", basic::probed::TrigonometricKernel, kFirstClockRead,
       FE_OVERFLOW, 6, kTrigKernel + 1, 0, false, 1},
      {"Trigonometric start line", basic::probed::TrigonometricKernel, kStartLineEnd, FE_DIVBYZERO,
       11, kTrigKernel + 2, 0, false, 1},
      {"Trigonometric first pass, division by zero", basic::probed::TrigonometricKernel,
       kAfterFirstPass, FE_DIVBYZERO, 11, kTrigKernel + 4, 1, false, 1},
      {"Trigonometric first pass, overflow", basic::probed::TrigonometricKernel, kAfterFirstPass,
       FE_OVERFLOW, 6, kTrigKernel + 4, 1, false, 1},
      {"Trigonometric last pass", basic::probed::TrigonometricKernel, kAfterLastPass, FE_INVALID, 5,
       kTrigKernel + 4, 1000, false, 1},
      {"Trigonometric finish line", basic::probed::TrigonometricKernel, kFinishLineEnd,
       FE_DIVBYZERO, 11, kTrigKernel + 5, 1000, true, 1},
      {"Trigonometric second clock", basic::probed::TrigonometricKernel, kSecondClockRead,
       FE_OVERFLOW, 6, kTrigKernel + 6, 1000, true, 2},
  };
  for (const CheckSiteCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::Edition1 edition;
    FakePc& fake = edition.fake;
    int clock_reads = 0;
    fake.clock.on_read([&] {
      ++clock_reads;
      if ((clock_reads == 1 && c.moment == kFirstClockRead) ||
          (clock_reads == 2 && c.moment == kSecondClockRead)) {
        std::feraiseexcept(c.exception);
      }
    });
    fake.on_line_advance([&](int row, int) {
      if ((row == 0 && c.moment == kStartLineEnd) || (row == 1 && c.moment == kFinishLineEnd)) {
        std::feraiseexcept(c.exception);
      }
    });

    ProbeScope probe;
    const std::int32_t last_pass = c.kernel == basic::probed::TrigonometricKernel ? 1000 : 10000;
    probe.probe().after_pass = [&](std::int32_t passes) {
      if ((passes == 1 && c.moment == kAfterFirstPass) ||
          (passes == last_pass && c.moment == kAfterLastPass)) {
        std::feraiseexcept(c.exception);
      }
    };
    float start_time = 0, finish_time = 0;
    try {
      c.kernel(edition.basic, start_time, finish_time);
      ADD_FAILURE() << "the kernel ran to its end";
    } catch (const basic::RuntimeError& error) {
      EXPECT_EQ(error.number, c.number);
      EXPECT_EQ(error.pgm_ctr, c.pgm_ctr);
    }
    EXPECT_EQ(probe.probe().passes, c.passes_made);
    EXPECT_EQ(fake.screen_text()[1].rfind("Finish", 0) == 0, c.finish_line_shown);
    EXPECT_EQ(clock_reads, c.clock_reads);
    // The reported fault is cleared, so that no later check sees it again.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compute, Edition1Kernel,
    ::testing::Values(Edition1Case{"Integer", basic::probed::IntegerKernel,
                                   basic::stmt::kIntegerKernel + 1, "Finish 20000 ", 10000,
                                   20000.0f},
                      Edition1Case{"Real", basic::probed::RealKernel, basic::stmt::kRealKernel + 1,
                                   "Finish         88991.140625 ", 10000, 88991.140625f},
                      Edition1Case{"Trigonometric", basic::probed::TrigonometricKernel,
                                   basic::stmt::kTrigKernel + 1,
                                   "Finish        -551.2425537109375 ", 1000, -551.2425537109375f}),
    [](const ::testing::TestParamInfo<Edition1Case>& info) { return info.param.name; });

struct Edition2Case {
  const char* name;
  crt::Kernel kernel;
  std::string output;
  std::int32_t passes;
  double sum;
  friend void PrintTo(const Edition2Case& c, std::ostream* os) { *os << c.name; }
};

class Edition2Kernel : public ::testing::TestWithParam<Edition2Case> {
 protected:
  void run() { GetParam().kernel(machine.rt); }
  test::Edition2 machine;
  ProbeScope probe;
};

TEST_P(Edition2Kernel, PrintsItsStartLineAndAFinishLineWithoutLineEnd) {
  run();
  EXPECT_EQ(machine.fake.dos.output(kStdOut), GetParam().output);
}

TEST_P(Edition2Kernel, MakesItsPassesAndStoresTheSumAsADouble) {
  run();
  EXPECT_EQ(probe.probe().passes, GetParam().passes);
  const long double stored = probe.probe().stored_sum;
  EXPECT_EQ(stored, static_cast<long double>(GetParam().sum));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(stored)),
            std::bit_cast<std::uint64_t>(GetParam().sum));
}

TEST_P(Edition2Kernel, RepeatedRunsGiveTheSameSum) {
  for (int run_index = 0; run_index < 3; ++run_index) {
    probe.reset();
    run();
    EXPECT_EQ(probe.probe().passes, GetParam().passes) << run_index;
    EXPECT_EQ(probe.probe().stored_sum, static_cast<long double>(GetParam().sum)) << run_index;
  }
  EXPECT_EQ(machine.fake.dos.output(kStdOut),
            GetParam().output + GetParam().output + GetParam().output);
}

TEST_P(Edition2Kernel, ReadsNoClock) {
  machine.fake.clock.advance_per_read(1);
  run();
  EXPECT_EQ(machine.fake.clock.reads(), 0);
  for (const DosRequest& request : machine.fake.dos.requests()) {
    EXPECT_NE(request.function, 0x2C) << "time of day read inside the kernel";
  }
}

// The transcendental sum is the one that correctly rounded ln, cos, atan
// and sin give.
INSTANTIATE_TEST_SUITE_P(
    Compute, Edition2Kernel,
    ::testing::Values(Edition2Case{"Integer", crt::probed::IntegerKernel, "Start\r\nFinish 20000",
                                   10000, 20000.0},
                      Edition2Case{"Real", crt::probed::RealKernel, "Start\r\nFinish 89000.000000",
                                   10000, 88999.99999999221},
                      Edition2Case{"Trigonometric", crt::probed::TrigonometricKernel,
                                   "Start\r\nFinish -551.243530", 1000, -551.2435300904493}),
    [](const ::testing::TestParamInfo<Edition2Case>& info) { return info.param.name; });

}  // namespace
}  // namespace zembench
