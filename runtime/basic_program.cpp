/*
 * Brings the program's state, screen and critical-error handler up at the start and takes them
 * down at the end. The handler that start_program answers must be kept and handed to end_program,
 * which puts it back just before the process ends.
 */
#include "runtime/basic_program.h"

#include <cstdlib>
#include <utility>

#include "console/display_identification.h"
#include "console/printer.h"
#include "platform/video_services.h"
#include "runtime/basic_files.h"
#include "runtime/fp_check.h"

namespace zembench::basic {

CriticalErrorHandler start_program(Basic& basic) {
  Video& video = basic.pc.video;
  basic.startup = identify_display(video, cgasnow_setting(basic.pc.dos.environment()));
  const StartupDisplay& startup = basic.startup;
  int10::set_cursor_shape(video,
                          static_cast<std::uint8_t>(startup.cursor_start | int10::kCursorOffBit),
                          startup.cursor_end);

  reset_fp_state();
  basic.graphics = GraphicsState{};
  // Only forgets the blocks; no handle is closed here.
  basic.open_files.clear();
  basic.critical_pending = false;
  basic.critical_code = 0;
  basic.search_area = DiskTransferArea{};

  StatementPrinter& printer = basic.printer;
  attach_to_text_page(printer, startup);

  // Comes after the critical fields are reset, so that nothing recorded from here on is wiped.
  CriticalErrorHandler previous = install_critical_handler(basic);
  printer.clear_screen();
  return previous;
}

void end_program(Basic& basic, CriticalErrorHandler previous_handler, std::uint8_t exit_code) {
  // Done while the program's handler is still installed, so a critical error during a close is
  // answered with "ignore".
  close_all_files(basic);
  Video& video = basic.pc.video;
  const int10::ModeInfo now = int10::get_mode(video);
  int10::set_cursor_position(video, now.page, basic.printer.row(), basic.printer.column());
  int10::set_cursor_shape(video, basic.startup.cursor_start, basic.startup.cursor_end);
  if (now.mode != basic.startup.mode) int10::set_mode(video, basic.startup.mode);
  basic.pc.dos.set_critical_error_handler(std::move(previous_handler));
  basic.pc.dos.terminate(exit_code);
  // A terminate that came back would leave the program nowhere to go.
  std::abort();
}

}  // namespace zembench::basic
