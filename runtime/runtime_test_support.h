#pragma once
// One fixture for each edition on the test double, for the tests of the
// run-time support, the kernels and the shell.  Edition 1 (the compiled
// BASIC program) runs its real start-up; edition 2 (the C program) has its
// two console streams, which need no start-up.
#include <cstddef>

#include "console/printer.h"
#include "platform/dos.h"
#include "platform/fake/fake_pc.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"

namespace zembench::test {

// Edition 1 after start_program on a double of the given configuration: the
// display identified, the printer on the text page, the screen cleared, the
// critical-error handler installed.  The double's records (DOS requests,
// int 10h calls) begin after the start-up, so that a test sees its own.
struct Edition1 {
  explicit Edition1(FakePcConfig config = {})
      : fake(config), printer(fake.pc(), fake.printed_lines()), basic{fake.pc(), printer} {
    previous_handler = basic::start_program(basic);
    fake.dos.clear_requests();
    fake.clear_video_calls();
  }
  Edition1(const Edition1&) = delete;
  Edition1& operator=(const Edition1&) = delete;

  // Runs an edition 1 kernel with the fixture's two times.
  template <class Kernel>
  void run(Kernel kernel) {
    kernel(basic, start_time, finish_time);
  }

  FakePc fake;
  basic::StatementPrinter printer;
  basic::Basic basic;
  CriticalErrorHandler previous_handler;
  float start_time = 0.0f;
  float finish_time = 0.0f;
};

struct Edition2 {
  explicit Edition2(FakePcConfig config = {}) : fake(config), rt(fake.pc()) {}
  Edition2(const Edition2&) = delete;
  Edition2& operator=(const Edition2&) = delete;

  FakePc fake;
  crt::CRuntime rt;
};

}  // namespace zembench::test
