// Edition 1's identification of its display.  Only a plain colour graphics
// adapter shows snow, and only in its 80-column text modes; the enhanced and
// later adapters answer the identification calls of int 10h and never need
// the retrace wait.  The CGASNOW variable overrides the adapter test for
// users whose adapter is misjudged.
#include "console/display_identification.h"

#include <cstddef>
#include <string_view>

#include "console/printer.h"
#include "platform/display.h"
#include "platform/video_services.h"

namespace zembench::basic {

namespace {

constexpr std::string_view kVariable = "CGASNOW=";

// Function 1Ah answers AL = 1Ah when it is supported; BL holds the active
// display: 7 and 8 are the VGA's monochrome and colour displays, 0Bh and
// 0Ch the multi-colour array's.
constexpr std::uint8_t kDisplayCombinationSupported = 0x1A;
constexpr std::uint8_t kVgaMonoDisplay = 0x07;
constexpr std::uint8_t kVgaColourDisplay = 0x08;
constexpr std::uint8_t kMcgaMonoDisplay = 0x0B;
constexpr std::uint8_t kMcgaColourDisplay = 0x0C;

bool display_combination_adapter(const Regs& answer) {
  if (answer.al() != kDisplayCombinationSupported) return false;
  const std::uint8_t display = answer.bl();
  return display == kVgaMonoDisplay || display == kVgaColourDisplay ||
         display == kMcgaMonoDisplay || display == kMcgaColourDisplay;
}

// The highest answers of an enhanced adapter to function 12h, BL = 10h.
constexpr std::uint8_t kHighestSwitchSetting = 0x0B;
constexpr std::uint8_t kHighestDisplayType = 1;
constexpr std::uint8_t kHighestMemorySize = 3;

// Text pages are 4 KiB apart in the 80-column modes and 2 KiB apart in the
// 40-column ones.
constexpr std::size_t kPageBytes80 = 0x1000;
constexpr std::size_t kPageBytes40 = 0x0800;
constexpr int kNarrowColumns = 40;
constexpr int kWideColumns = 80;

// An enhanced adapter's display type in BH: 0 colour, 1 monochrome.
constexpr std::uint8_t kEgaColourDisplay = 0;
constexpr std::uint8_t kEgaMonochromeDisplay = 1;

}  // namespace

bool enhanced_adapter_present(const Regs& answer) {
  return answer.cl() <= kHighestSwitchSetting && answer.bh() <= kHighestDisplayType &&
         answer.bl() <= kHighestMemorySize;
}

SnowSetting cgasnow_setting(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (std::string_view(entry).substr(0, kVariable.size()) != kVariable) continue;
    const std::string_view value = std::string_view(entry).substr(kVariable.size());
    if (value.empty()) return SnowSetting::kAdapterDecides;
    switch (value.front()) {
      case 'T':
      case 't':
      case 'Y':
      case 'y': return SnowSetting::kOn;
      case 'F':
      case 'f': return SnowSetting::kOff;
      default: return SnowSetting::kAdapterDecides;
    }
  }
  return SnowSetting::kAdapterDecides;
}

bool snow_wait_needed(SnowSetting setting, std::uint8_t video_mode, const Regs& ega_answer,
                      const Regs& display_combination_answer) {
  const auto mode = static_cast<std::uint8_t>(video_mode & ~video_mode::kNoClear);
  // The 80-column colour text modes; 40 columns and the monochrome mode 7
  // never show snow.
  if (mode != video_mode::kText80Mono && mode != video_mode::kText80) return false;
  switch (setting) {
    case SnowSetting::kOn: return true;
    case SnowSetting::kOff: return false;
    case SnowSetting::kAdapterDecides: break;
  }
  return !enhanced_adapter_present(ega_answer) &&
         !display_combination_adapter(display_combination_answer);
}

// Mode 6 may be used unless the display was found in the monochrome mode 7,
// or an enhanced adapter reports a monochrome display, or, without an
// enhanced adapter, the start-up mode lies above 7.
bool graphics_mode_allowed(std::uint8_t startup_mode, const Regs& ega_answer) {
  if (startup_mode == video_mode::kMonochrome) return false;
  if (enhanced_adapter_present(ega_answer)) return ega_answer.bh() == kEgaColourDisplay;
  return startup_mode < video_mode::kMonochrome;
}

StartupDisplay identify_display(Video& video, SnowSetting snow) {
  const int10::ModeInfo mode = int10::get_mode(video);
  const int10::CursorInfo cursor = int10::read_cursor(video, mode.page);
  const Regs ega = int10::ask_enhanced_adapter(video);
  const Regs combination = int10::ask_display_combination(video);

  StartupDisplay d;
  d.mode = mode.mode;
  d.columns = mode.columns;
  d.page = mode.page;
  d.cursor_start = cursor.start_line;
  d.cursor_end = cursor.end_line;
  d.cursor_row = cursor.row;
  d.cursor_column = cursor.column;
  d.graphics_allowed = graphics_mode_allowed(mode.mode, ega);
  d.monochrome_display = mode.mode == video_mode::kMonochrome ||
                         (enhanced_adapter_present(ega) && ega.bh() == kEgaMonochromeDisplay);
  d.snow_wait = snow_wait_needed(snow, mode.mode, ega, combination);
  return d;
}

void attach_to_text_page(StatementPrinter& printer, const StartupDisplay& display) {
  const int columns = display.columns == kNarrowColumns ? kNarrowColumns : kWideColumns;
  const std::uint16_t segment =
      display.mode == video_mode::kMonochrome ? kMonoVideoSegment : kVideoSegment;
  const std::size_t page_bytes = columns == kNarrowColumns ? kPageBytes40 : kPageBytes80;
  printer.attach(columns, segment, display.page * page_bytes);
  printer.set_snow_wait(display.snow_wait);
  printer.set_position(display.cursor_row, display.cursor_column);
}

}  // namespace zembench::basic
