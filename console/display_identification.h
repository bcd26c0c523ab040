#pragma once
// How edition 1 (the compiled BASIC program) identifies its display at
// start-up, once: the video mode, page and cursor it finds, whether an
// enhanced adapter answers, and from that whether screen mode 2 (BIOS mode
// 6) may be selected and whether screen writes must wait for the horizontal
// retrace.  The program, the report and the tests all start up through
// identify_display().
#include <cstdint>
#include <string>
#include <vector>

#include "platform/regs.h"
#include "platform/video_services.h"

namespace zembench::basic {

class StatementPrinter;

// What start-up found, kept for the program's whole run.
struct StartupDisplay {
  std::uint8_t mode = 3;
  std::uint8_t columns = 80;
  std::uint8_t page = 0;
  std::uint8_t cursor_start = 6, cursor_end = 7;
  std::uint8_t cursor_row = 0, cursor_column = 0;
  bool graphics_allowed = true;  // mode 6 may be selected
  bool monochrome_display = false;
  bool snow_wait = false;
};

// Whether the printer times its cell accesses to the horizontal retrace:
// the CGASNOW variable decides when its value begins with T, Y (on) or F
// (off), in either case; otherwise it is on for a colour text mode when
// neither an enhanced adapter (function 12h, BL = 10h) nor a display
// combination (function 1Ah) answers.  The answers are the request blocks
// as the BIOS returned them.
enum class SnowSetting { kOn, kOff, kAdapterDecides };
SnowSetting cgasnow_setting(const std::vector<std::string>& environment);

// Whether function 12h with BL = 10h, sent with BH = FFh and CL = 0Fh, was
// answered by an enhanced adapter: a switch setting below 0Ch in CL, a
// display type of 0 (colour) or 1 (monochrome) in BH and a memory size of
// at most 3 in BL.  A BIOS without the function leaves the block as sent.
bool enhanced_adapter_present(const Regs& answer);
bool snow_wait_needed(SnowSetting setting, std::uint8_t video_mode, const Regs& ega_answer,
                      const Regs& display_combination_answer);
// May screen mode 2 (BIOS mode 6) be selected, given the video mode found at
// start-up and the answer to function 12h with BL = 10h?
bool graphics_mode_allowed(std::uint8_t startup_mode, const Regs& ega_answer);

// Asks the BIOS, in this order, for the mode (0Fh), the cursor of the
// active page (03h), the enhanced adapter (12h, BL = 10h) and the display
// combination (1Ah), and decides from the answers.
StartupDisplay identify_display(Video& video, SnowSetting snow);

// Puts the printer on the identified text page, with the retrace wait as
// decided and the print position at the cursor found.
void attach_to_text_page(StatementPrinter& printer, const StartupDisplay& display);

}  // namespace zembench::basic
