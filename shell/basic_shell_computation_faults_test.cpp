// The computation benchmarks inside the whole of edition 1's program: a
// floating-point fault found by a kernel's check ends the program with the
// run-time error report on the screen and the error number as exit status.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "kernels/probed/probed_kernels.h"
#include "platform/dos.h"
#include "platform/fake/fake_pc.h"
#include "runtime/basic_runtime.h"
#include "shell/basic_shell.h"

namespace zembench {
namespace {

// The program's kernels with the computation benchmarks probed.
const basic::KernelTable& probed_kernels() {
  static const basic::KernelTable table = [] {
    basic::KernelTable t = basic::kStandardKernels;
    t[0] = basic::probed::IntegerKernel;
    t[1] = basic::probed::RealKernel;
    t[2] = basic::probed::TrigonometricKernel;
    return t;
  }();
  return table;
}

struct FaultInProgramCase {
  const char* what;
  std::string keys;
  std::int32_t fault_after;  // passes
  int exception;
  std::uint8_t exit_code;
  std::string finish_line;  // empty when the fault comes before it
  std::string report;       // the report's row, without trailing blanks
};

TEST(ComputationKernelsInTheProgram, AFaultEndsTheProgramWithItsReportAndStatus) {
  const FaultInProgramCase cases[] = {
      {"real, division by zero", "r\r", 3, FE_DIVBYZERO, 11, "", "Error 11  at pgm-ctr: 204"},
      {"real, overflow", "r\r", 10000, FE_OVERFLOW, 6, "", "Error 6  at pgm-ctr: 204"},
      {"trigonometric, invalid operation", "t\r", 1, FE_INVALID, 5, "", "Error 5  at pgm-ctr: 304"},
      // The integer kernel stores no floating-point value in its loop: the
      // fault is found at its last clock store, after the finish line.
      {"integer, overflow", "i\r", 7, FE_OVERFLOW, 6, "Finish 20000", "Error 6  at pgm-ctr: 102"},
  };
  for (const FaultInProgramCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakePc fake;
    fake.keyboard.type(c.keys + "a\r");
    numeric::PassProbe probe;
    probe.after_pass = [&c](std::int32_t passes) {
      if (passes == c.fault_after) std::feraiseexcept(c.exception);
    };
    numeric::InstalledProbe::installed = &probe;
    int exit_code = -1;
    try {
      basic::run_edition1(fake.pc(), fake.printed_lines(), probed_kernels());
    } catch (const ProgramTerminated& end) {
      exit_code = end.exit_code;
    }
    numeric::InstalledProbe::installed = nullptr;
    std::feclearexcept(FE_ALL_EXCEPT);

    EXPECT_EQ(exit_code, c.exit_code);
    const std::vector<std::string> rows = fake.screen_text();
    // The menu and the prompt take rows 0 to 10, the start line row 11.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[10], "Kennbuchstaben des Benchmarks eingeben: " + c.keys.substr(0, 1));
    EXPECT_EQ(rows[11], "start");
    std::size_t report_row = 12;
    if (!c.finish_line.empty()) {
      EXPECT_EQ(rows[report_row], c.finish_line);
      ++report_row;
    }
    EXPECT_EQ(rows[report_row], "") << "the report begins with a line end";
    EXPECT_EQ(rows[report_row + 1], c.report);
    // Nothing follows: no result line, no menu.
    for (std::size_t row = report_row + 2; row < rows.size(); ++row) {
      EXPECT_EQ(rows[row], "") << row;
    }
  }
}

}  // namespace
}  // namespace zembench
