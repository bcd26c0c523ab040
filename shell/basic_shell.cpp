#include "shell/basic_shell.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "console/printer.h"
#include "shell/basic_files.h"
#include "shell/basic_video.h"
#include "shell/fp_check.h"
#include "shell/line_editor.h"
#include "shell/selection.h"
#include "shell/stopwatch.h"

namespace zembench::basic {

namespace {

// Text pages are 4 KiB apart in the 80-column modes and 2 KiB apart in the
// 40-column ones.
constexpr std::size_t kPageBytes80 = 0x1000;
constexpr std::size_t kPageBytes40 = 0x0800;
constexpr int kNarrowColumns = 40;
constexpr int kWideColumns = 80;

Regs ask_enhanced_adapter(Video& video) {
  Regs regs;
  regs.set_ah(0x12);
  regs.set_bl(0x10);
  regs.set_bh(0xFF);
  regs.set_cl(0x0F);
  video.int10(regs);
  return regs;
}

Regs ask_display_combination(Video& video) {
  Regs regs;
  regs.set_ah(0x1A);
  regs.set_al(0x00);
  video.int10(regs);
  return regs;
}

}  // namespace

CriticalErrorHandler start_program(Basic& basic) {
  Video& video = basic.pc.video;
  const VideoModeInfo mode = get_video_mode(video);

  Regs cursor;
  cursor.set_ah(0x03);
  cursor.set_bh(mode.page);
  video.int10(cursor);

  const Regs ega = ask_enhanced_adapter(video);
  const Regs combination = ask_display_combination(video);

  StartupDisplay& startup = basic.startup;
  startup.mode = mode.mode;
  startup.page = mode.page;
  startup.cursor_start = cursor.ch();
  startup.cursor_end = cursor.cl();
  startup.graphics_allowed = graphics_mode_allowed(mode.mode, ega);
  startup.monochrome_display = mode.mode == video_mode::kMonochrome ||
                               (enhanced_adapter_present(ega) && ega.bh() == 1);
  startup.snow_wait = snow_wait_needed(cgasnow_setting(basic.pc.dos.environment()), mode.mode,
                                       ega, combination);

  set_cursor_shape(video, static_cast<std::uint8_t>(startup.cursor_start | kCursorOffBit),
                   startup.cursor_end);

  reset_fp_state();
  basic.graphics = GraphicsState{};
  basic.open_files.clear();
  basic.critical_pending = false;
  basic.critical_code = 0;

  const int columns = mode.columns == kNarrowColumns ? kNarrowColumns : kWideColumns;
  const std::uint16_t segment =
      mode.mode == video_mode::kMonochrome ? kMonoVideoSegment : kVideoSegment;
  const std::size_t page_bytes = columns == kNarrowColumns ? kPageBytes40 : kPageBytes80;
  StatementPrinter& printer = basic.printer;
  printer.attach(columns, segment, mode.page * page_bytes);
  printer.set_snow_wait(startup.snow_wait);
  printer.set_position(cursor.dh(), cursor.dl());

  CriticalErrorHandler previous = install_critical_handler(basic);
  printer.clear_screen();
  return previous;
}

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
    if (choice) kernels[kernel_slot(*choice)](basic, state.start_time, state.finish_time);
    print_elapsed(basic, state.start_time, state.finish_time);
  }
}

void end_program(Basic& basic, CriticalErrorHandler previous_handler, std::uint8_t exit_code) {
  close_all_files(basic);
  Video& video = basic.pc.video;
  const VideoModeInfo now = get_video_mode(video);
  set_cursor_position(video, now.page, basic.printer.row(), basic.printer.column());
  set_cursor_shape(video, basic.startup.cursor_start, basic.startup.cursor_end);
  if (now.mode != basic.startup.mode) set_video_mode(video, basic.startup.mode);
  basic.pc.dos.set_critical_error_handler(std::move(previous_handler));
  basic.pc.dos.terminate(exit_code);
  // A terminate that came back would leave the program nowhere to go.
  std::abort();
}

void run_edition1(Pc& pc, const KernelTable& kernels) {
  StatementPrinter printer(pc.display);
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
  end_program(basic, std::move(previous), exit_code);
}

}  // namespace zembench::basic
