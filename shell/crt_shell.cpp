/*
 * Runs the menu as a loop of prompt, one-character read, clock, benchmark, clock and result line.
 * The streams in CRuntime carry unread characters from one pass to the next.
 */
#include "shell/crt_shell.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "console/dos_stream.h"
#include "runtime/stopwatch.h"
#include "shell/selection.h"

namespace zembench::crt {

namespace {
constexpr int kEndOfInput = -1;
}  // namespace

void run_shell(CRuntime& rt, const KernelTable& kernels) {
  char selection[2] = {0, 0};
  for (;;) {
    rt.out.printf("%.*s", static_cast<int>(kMenuText.size()), kMenuText.data());
    const int converted = scan_one_char(rt.in, selection);
    rt.out.printf("\n");
    if (converted == kEndOfInput) return;

    // Read before the choice is looked up, so an unknown character is timed too and still gets a
    // result line.
    const std::int32_t start_count = read_clock_hundredths(rt.pc.dos);
    const std::optional<MenuChoice> choice = choice_for_character(upper_case(selection[0]));
    if (choice == MenuChoice::kQuit) return;
    if (choice) kernels[kernel_slot(*choice)](rt);
    const std::int32_t end_count = read_clock_hundredths(rt.pc.dos);
    print_elapsed(rt, start_count, end_count);
  }
}

void run_edition2(Pc& pc, const KernelTable& kernels) {
  CRuntime rt(pc);
  run_shell(rt, kernels);
  // Redirected output can still sit in the stream's buffer, and terminate does not come back to
  // write it.
  rt.out.flush();
  pc.dos.terminate(0);
  // A terminate that came back would leave the program nowhere to go.
  std::abort();
}

void run_edition2(Pc& pc) { run_edition2(pc, kStandardKernels); }

}  // namespace zembench::crt
