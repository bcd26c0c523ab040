#pragma once
// Helpers of the shell tests: benchmark stand-ins that keep the kernel
// contract (clock first and last, a start and a finish line) and record
// that they ran, and runners that take a program to its end on the test
// double and answer its exit code.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_pc.h"
#include "runtime/stopwatch.h"
#include "shell/basic_shell.h"
#include "shell/crt_shell.h"

namespace zembench::test {

struct KernelScript {
  std::string ran;  // the letters of the stand-ins that ran, in order
  // Edition 1: the ticks between the two clock reads of a stand-in.
  std::uint32_t ticks = 0;
  // Edition 2: the time of day a stand-in leaves behind.
  std::optional<DosTime> time_after;
  // Runs between the start and the finish line.
  std::function<void(basic::Basic&)> during_basic;
  std::function<void(crt::CRuntime&)> during_crt;
};

inline KernelScript& kernel_script() {
  static KernelScript script;
  return script;
}

template <char Letter>
void RecordingKernel(basic::Basic& basic, float& start_time, float& finish_time) {
  KernelScript& script = kernel_script();
  start_time = static_cast<float>(basic::seconds_since_midnight(basic));
  basic.printer.print_string_item("start");
  basic.printer.end_print_line();
  script.ran.push_back(Letter);
  if (script.during_basic) script.during_basic(basic);
  dynamic_cast<FakeClock&>(basic.pc.clock).advance(script.ticks);
  basic.printer.print_string_item(std::string("Finish ") + Letter);
  basic.printer.end_print_line();
  finish_time = static_cast<float>(basic::seconds_since_midnight(basic));
}

template <char Letter>
void RecordingKernel(crt::CRuntime& rt) {
  KernelScript& script = kernel_script();
  rt.out.printf("Start\n");
  script.ran.push_back(Letter);
  if (script.during_crt) script.during_crt(rt);
  if (script.time_after) dynamic_cast<FakeDos&>(rt.pc.dos).set_time(*script.time_after);
  rt.out.printf("Finish %c", Letter);
}

inline const basic::KernelTable kRecordingKernels1 = {RecordingKernel<'I'>, RecordingKernel<'R'>,
                                                      RecordingKernel<'T'>, RecordingKernel<'X'>,
                                                      RecordingKernel<'G'>, RecordingKernel<'F'>};
inline const crt::KernelTable kRecordingKernels2 = {RecordingKernel<'I'>, RecordingKernel<'R'>,
                                                    RecordingKernel<'T'>, RecordingKernel<'X'>,
                                                    RecordingKernel<'G'>, RecordingKernel<'F'>};

// Runs a program until it terminates; the exit code, or nothing (and a test
// failure) when it returned without terminating.
template <class Program>
std::optional<std::uint8_t> run_to_end(Program program) {
  try {
    program();
  } catch (const ProgramTerminated& end) {
    return end.exit_code;
  }
  ADD_FAILURE() << "the program returned without terminating";
  return std::nullopt;
}

inline std::optional<std::uint8_t> run_edition1(
    FakePc& fake, const basic::KernelTable& kernels = kRecordingKernels1) {
  return run_to_end([&] { basic::run_edition1(fake.pc(), fake.printed_lines(), kernels); });
}

inline std::optional<std::uint8_t> run_edition2(
    FakePc& fake, const crt::KernelTable& kernels = kRecordingKernels2) {
  return run_to_end([&] { crt::run_edition2(fake.pc(), kernels); });
}

// The recorded int 10h calls of one function.
inline std::vector<Regs> video_calls_of(const FakePc& fake, std::uint8_t function) {
  std::vector<Regs> calls;
  for (const Regs& regs : fake.video_calls()) {
    if (regs.ah() == function) calls.push_back(regs);
  }
  return calls;
}

}  // namespace zembench::test
