/*
 * Runs edition 1 from start-up to exit. run_edition1 prepares the machine and hands over to
 * run_shell, which shows the menu, reads a line and calls the chosen kernel. The kernels and the
 * result line share the two times in ShellState.
 */
#include "shell/basic_shell.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "console/printer.h"
#include "runtime/basic_program.h"
#include "runtime/fp_check.h"
#include "runtime/stopwatch.h"
#include "shell/line_editor.h"
#include "shell/selection.h"

namespace zembench::basic {

void run_shell(Basic& basic, ShellState& state, const KernelTable& kernels) {
  StatementPrinter& printer = basic.printer;
  for (;;) {
    printer.print_string_item(kTitle);
    printer.end_print_line();
    printer.end_print_line();
    for (const MenuEntry& entry : kMenuEntries) {
      printer.print_string_item(entry.line);
      printer.end_print_line();
    }
    printer.end_print_line();

    LineRead input = read_line(basic, kPrompt);
    if (input.end_of_input) return;
    state.selection = std::string(selection_item(input.line));

    const std::optional<MenuChoice> choice = choice_for_selection(state.selection);
    if (choice == MenuChoice::kQuit) return;
    // A line that matches no entry runs no kernel and leaves both times alone, so the line below
    // prints the previous result again.
    if (choice) kernels[kernel_slot(*choice)](basic, state.start_time, state.finish_time);
    print_elapsed(basic, state.start_time, state.finish_time);
  }
}

void run_edition1(Pc& pc, PrintedLines& lines, const KernelTable& kernels) {
  StatementPrinter printer(pc, lines);
  Basic basic{pc, printer};
  CriticalErrorHandler previous = start_program(basic);
  ShellState state;
  std::uint8_t exit_code = 0;
  try {
    run_shell(basic, state, kernels);
  } catch (const RuntimeError& error) {
    print_runtime_error_report(basic, error);
    exit_code = runtime_error_exit_status(error.number);
  }
  // This stands after the try block so that a quit, with status 0, and a reported error take the
  // same way out.
  end_program(basic, std::move(previous), exit_code);
}

void run_edition1(Pc& pc, PrintedLines& lines) { run_edition1(pc, lines, kStandardKernels); }

}  // namespace zembench::basic
