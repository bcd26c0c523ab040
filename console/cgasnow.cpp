// Whether edition 1 waits for the horizontal retrace before each cell
// access.  Only a plain colour graphics adapter shows snow, and only in its
// 80-column text modes; the enhanced and later adapters answer the
// identification calls of int 10h and never need the wait.  The CGASNOW
// variable overrides the adapter test for users whose adapter is
// misjudged.
#include <string_view>

#include "console/printer.h"
#include "platform/bios.h"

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

}  // namespace zembench::basic
