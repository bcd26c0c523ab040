#pragma once
// Edition 1's program: start-up, the menu loop and the end of the program.
#include <array>
#include <cstdint>
#include <string>

#include "kernels/kernels.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/printed_lines.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "shell/menu.h"

namespace zembench::basic {

inline constexpr std::string_view kTitle = "ZEM-Benchmarks in Turbo-BASIC";
inline constexpr std::string_view kPrompt = "Kennbuchstaben des Benchmarks eingeben: ";

// What the program keeps from one cycle to the next: the two times that the
// kernels store, both 0 at start, and the last selection.
struct ShellState {
  float start_time = 0.0f;
  float finish_time = 0.0f;
  std::string selection;
};

// The menu loop.  Returns when A is chosen or the keyboard has no more keys;
// a run-time error leaves it as a RuntimeError.
void run_shell(Basic& basic, ShellState& state, const KernelTable& kernels);

// The whole program on a machine: start-up, the loop, the end, also after a
// run-time error (reported on the screen; its number is the exit status).
[[noreturn]] void run_edition1(Pc& pc, PrintedLines& lines, const KernelTable& kernels);
[[noreturn]] void run_edition1(Pc& pc, PrintedLines& lines);

}  // namespace zembench::basic
