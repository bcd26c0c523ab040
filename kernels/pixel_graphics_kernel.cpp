// The pixel graphics benchmark: a filled 100 x 100 square of single pixels
// in the 640 x 200 two-colour mode, drawn column by column, between a switch
// into that mode and a switch back to 80-column text.
//
// Edition 1 selects its graphics screen the way its run-time library does:
// it asks the BIOS for the current mode, sets mode 6 unless it is already
// active, and then plots every point itself with a read-modify-write of the
// video buffer.  Edition 2 asks the BIOS to write each pixel, keeping its
// column and row counters in CL and DL of the request block.
#include <cmath>
#include <cstdint>
#include <span>

#include "console/dos_stream.h"
#include "console/printer.h"
#include "kernels/kernels.h"
#include "platform/display.h"
#include "platform/regs.h"
#include "platform/video_services.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"
#include "runtime/stopwatch.h"

namespace zembench::basic {

namespace {

// The statements of this kernel that can fail, as the run-time error report
// names them.
inline constexpr std::uint16_t kStartClockStmt = stmt::kGraphicsKernel + 1;
inline constexpr std::uint16_t kGraphicsScreenStmt = stmt::kGraphicsKernel + 2;
inline constexpr std::uint16_t kPlotStmt = stmt::kGraphicsKernel + 3;
inline constexpr std::uint16_t kFinishClockStmt = stmt::kGraphicsKernel + 4;

inline constexpr int kSquareFirst = 1;
inline constexpr int kSquareLast = 100;
// Mode 6 has two colours, so a colour is limited to bit 0.
inline constexpr std::uint8_t kHighestColour = 1;

// The column and row counters of the drawing loops, in the kernel's own
// static storage as the program keeps all its variables.
std::int16_t column_counter;
std::int16_t row_counter;

// After a real mode change: page 0, print position (0, 0), the width of the
// new mode.  The attribute is always 7.
void reset_text_state(Basic& basic, std::uint8_t mode) {
  const bool forty = mode == video_mode::kText40Mono || mode == video_mode::kText40;
  const std::uint16_t segment = mode == video_mode::kMonochrome ? kMonoVideoSegment : kVideoSegment;
  basic.printer.attach(forty ? 40 : 80, segment, 0);
  basic.printer.set_position(0, 0);
}

void set_graphics_state(GraphicsState& graphics) {
  graphics.active = true;
  graphics.x_min = 0;
  graphics.x_max = kGraphicsWidth - 1;
  graphics.y_min = 0;
  graphics.y_max = kGraphicsHeight - 1;
  graphics.foreground = kHighestColour;
}

// Screen mode 2: BIOS mode 6.  When it is already active nothing is set and
// nothing cleared; otherwise the start-up decision must have allowed it.
void select_graphics_screen(Basic& basic) {
  if (int10::get_mode(basic.pc.video).mode == video_mode::kGraphics640) {
    if (!basic.graphics.active) set_graphics_state(basic.graphics);
    return;
  }
  if (!basic.startup.graphics_allowed) {
    raise_runtime_error(error::kIllegalFunctionCall, kGraphicsScreenStmt);
  }
  int10::set_mode(basic.pc.video, video_mode::kGraphics640);
  reset_text_state(basic, video_mode::kGraphics640);
  set_graphics_state(basic.graphics);
}

// Screen mode 0 after the graphics screen: 80-column text (BIOS mode 2), or
// 40-column text (mode 0) if the width were 40, or mode 7 on a monochrome
// display.  The current mode is 6 here, so the mode is always set.
void select_text_screen(Basic& basic) {
  std::uint8_t mode = video_mode::kText80Mono;
  if (basic.startup.monochrome_display) {
    mode = video_mode::kMonochrome;
  } else if (basic.printer.width() == 40) {
    mode = video_mode::kText40Mono;
  }
  int10::set_mode(basic.pc.video, mode);
  reset_text_state(basic, mode);
  basic.graphics.active = false;
}

// The plot statement with its default colour.  The coordinates are the
// integer counters, which the statement takes as numbers in the extended
// format and converts back to integers, the column first; a point outside
// the drawing area is not drawn but still becomes the last point
// referenced.
int coordinate(std::int16_t counter) {
  return static_cast<int>(std::lrint(static_cast<long double>(counter)));
}

void plot_point(Basic& basic, std::span<std::uint8_t> buffer, const std::int16_t& column,
                const std::int16_t& row) {
  GraphicsState& graphics = basic.graphics;
  if (!graphics.active) raise_runtime_error(error::kIllegalFunctionCall, kPlotStmt);
  const int x = coordinate(column);
  const int y = coordinate(row);
  graphics.last_x = x;
  graphics.last_y = y;
  if (x < graphics.x_min || x > graphics.x_max || y < graphics.y_min || y > graphics.y_max) {
    return;
  }
  const std::uint8_t colour = graphics.foreground & kHighestColour;
  const std::size_t offset = pixel_offset(x, y);
  if (offset >= buffer.size()) return;
  const std::uint8_t mask = pixel_mask(x);
  std::uint8_t byte = buffer[offset];
  byte = static_cast<std::uint8_t>(byte & ~mask);
  if (colour != 0) byte = static_cast<std::uint8_t>(byte | mask);
  buffer[offset] = byte;
  basic.pc.display.memory_written();
}

}  // namespace

void PixelGraphicsKernel(Basic& basic, float& start_time, float& finish_time) {
  start_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kStartClockStmt);
  basic.printer.print_string_item("start");
  basic.printer.end_print_line();

  select_graphics_screen(basic);
  const std::span<std::uint8_t> buffer = basic.pc.display.segment(kVideoSegment);
  for (column_counter = kSquareFirst; column_counter <= kSquareLast; ++column_counter) {
    for (row_counter = kSquareFirst; row_counter <= kSquareLast; ++row_counter) {
      plot_point(basic, buffer, column_counter, row_counter);
      // The plot converts its coordinates to integers: an invalid
      // operation can only have arisen in that store.
      check_fp(basic, kPlotStmt, FpContext::kIntegerStore);
    }
  }
  select_text_screen(basic);

  basic.printer.print_string_item("Finish");
  basic.printer.end_print_line();
  finish_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kFinishClockStmt);
}

}  // namespace zembench::basic

namespace zembench::crt {

void PixelGraphicsKernel(CRuntime& rt) {
  rt.out.printf("Start\n");
  Video& video = rt.pc.video;
  Regs regs;
  regs.set_ah(int10::kSetMode);
  regs.set_al(video_mode::kGraphics640);
  video.int10(regs);
  regs.set_dh(0);
  regs.set_ch(0);
  regs.set_cl(1);
  while (regs.cl() <= 100) {
    regs.set_dl(1);
    while (regs.dl() <= 100) {
      int10::write_pixel(video, regs, int10::kPixelColour, 0);
      regs.set_dl(static_cast<std::uint8_t>(regs.dl() + 1));
    }
    regs.set_cl(static_cast<std::uint8_t>(regs.cl() + 1));
  }
  regs.set_ah(int10::kSetMode);
  regs.set_al(video_mode::kText80);
  video.int10(regs);
  rt.out.printf("Finish\n");
}

}  // namespace zembench::crt
