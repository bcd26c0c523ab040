/*
 * Checks the snow decision from tables of cases: how the CGASNOW variable is read, when an answer
 * to function 12h counts as an enhanced adapter's, and how both combine with the video mode. Small
 * builders make register blocks by hand, so a single register can be put just past its limit. The
 * last test instead sends both requests to an emulated adapter and passes the blocks it leaves to
 * the same decision.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/display_identification.h"
#include "platform/fake/fake_pc.h"

namespace zembench {
namespace {

using basic::cgasnow_setting;
using basic::snow_wait_needed;
using basic::SnowSetting;

struct SettingCase {
  std::vector<std::string> environment;
  SnowSetting setting;
};

// The variable's name must match in upper case, up to and including the equals sign, so CGASNOW
// alone and CGASNOWX=Y are passed over. After it the first character alone counts: true reads as
// T, while on and a leading blank choose nothing. The first matching entry ends the search, which
// is why F followed by T gives kOff.
TEST(CgaSnow, SettingFromTheEnvironment) {
  const SettingCase cases[] = {
      {{}, SnowSetting::kAdapterDecides},
      {{"CGASNOW=T"}, SnowSetting::kOn},
      {{"CGASNOW=true"}, SnowSetting::kOn},
      {{"CGASNOW=Y"}, SnowSetting::kOn},
      {{"CGASNOW=yes"}, SnowSetting::kOn},
      {{"CGASNOW=F"}, SnowSetting::kOff},
      {{"CGASNOW=false"}, SnowSetting::kOff},
      {{"CGASNOW=N"}, SnowSetting::kAdapterDecides},
      {{"CGASNOW=on"}, SnowSetting::kAdapterDecides},
      {{"CGASNOW= Y"}, SnowSetting::kAdapterDecides},
      {{"CGASNOW="}, SnowSetting::kAdapterDecides},
      {{"CGASNOW"}, SnowSetting::kAdapterDecides},
      {{"cgasnow=Y"}, SnowSetting::kAdapterDecides},
      {{"CGASNOWX=Y"}, SnowSetting::kAdapterDecides},
      {{"XCGASNOW=Y"}, SnowSetting::kAdapterDecides},
      {{"PATH=C:\\", "COMSPEC=C:\\COMMAND.COM", "CGASNOW=y"}, SnowSetting::kOn},
      {{"CGASNOW=F", "CGASNOW=T"}, SnowSetting::kOff},
  };
  for (const SettingCase& c : cases) {
    // back() must not be called on an empty vector, hence the substitute text for the first row.
    EXPECT_EQ(cgasnow_setting(c.environment), c.setting)
        << (c.environment.empty() ? "(empty)" : c.environment.back());
  }
}

// The answer blocks as the BIOS leaves them.  An adapter without function
// 12h leaves the request (BL = 10h) as it was; one without function 1Ah
// leaves AL = 0.
Regs ega_answer(std::uint8_t cl, std::uint8_t bh, std::uint8_t bl) {
  Regs r;
  r.set_ah(0x12);
  r.set_cl(cl);
  r.set_bh(bh);
  r.set_bl(bl);
  return r;
}
// All three registers lie outside the accepted ranges: CL 0Fh is above 0Bh, BH FFh above 1 and BL
// 10h above 3.
Regs no_ega() { return ega_answer(0x0F, 0xFF, 0x10); }
Regs combination_answer(std::uint8_t al, std::uint8_t display) {
  Regs r;
  r.set_ah(0x1A);
  r.set_al(al);
  r.set_bl(display);
  return r;
}
Regs no_combination() { return combination_answer(0x00, 0x00); }

struct DecisionCase {
  const char* what;
  SnowSetting setting;
  std::uint8_t mode;
  Regs ega, combination;
  bool wait;
};

TEST(CgaSnow, Decision) {
  constexpr auto kAuto = SnowSetting::kAdapterDecides;
  constexpr auto kOn = SnowSetting::kOn;
  constexpr auto kOff = SnowSetting::kOff;
  // The rows for 0Ch, 2 and 4 push one register past its limit and keep the other two valid, so
  // each comparison is tested alone. Mode 83h loses the no-clear bit and is judged as mode 3. The
  // kOn rows show the order of the tests: the setting overrules the adapter's answers, but the
  // mode is checked before it, so 40 columns and mode 7 still give no wait.
  const DecisionCase cases[] = {
      {"plain colour adapter, mode 3", kAuto, 3, no_ega(), no_combination(), true},
      {"plain colour adapter, mode 2", kAuto, 2, no_ega(), no_combination(), true},
      {"mode byte with the no-clear bit", kAuto, 0x83, no_ega(), no_combination(), true},
      {"40 columns", kAuto, 1, no_ega(), no_combination(), false},
      {"40 columns, grey", kAuto, 0, no_ega(), no_combination(), false},
      {"monochrome mode 7", kAuto, 7, no_ega(), no_combination(), false},
      {"graphics mode 6", kAuto, 6, no_ega(), no_combination(), false},
      {"enhanced adapter", kAuto, 3, ega_answer(0x09, 0, 3), no_combination(), false},
      {"enhanced adapter, highest switch setting", kAuto, 3, ega_answer(0x0B, 1, 0),
       no_combination(), false},
      {"switch setting 0Ch is no answer", kAuto, 3, ega_answer(0x0C, 0, 3), no_combination(), true},
      {"display type 2 is no answer", kAuto, 3, ega_answer(0x09, 2, 3), no_combination(), true},
      {"memory size 4 is no answer", kAuto, 3, ega_answer(0x09, 0, 4), no_combination(), true},
      {"VGA colour display", kAuto, 3, no_ega(), combination_answer(0x1A, 0x08), false},
      {"VGA monochrome display", kAuto, 3, no_ega(), combination_answer(0x1A, 0x07), false},
      {"MCGA monochrome display", kAuto, 3, no_ega(), combination_answer(0x1A, 0x0B), false},
      {"MCGA colour display", kAuto, 3, no_ega(), combination_answer(0x1A, 0x0C), false},
      {"display combination with a CGA display", kAuto, 3, no_ega(), combination_answer(0x1A, 0x02),
       true},
      {"display code without the supported mark", kAuto, 3, no_ega(),
       combination_answer(0x00, 0x08), true},
      {"switched on over a VGA", kOn, 3, ega_answer(0x09, 0, 3), combination_answer(0x1A, 0x08),
       true},
      {"switched on, but 40 columns", kOn, 1, no_ega(), no_combination(), false},
      {"switched on, but mode 7", kOn, 7, no_ega(), no_combination(), false},
      {"switched off on a plain colour adapter", kOff, 3, no_ega(), no_combination(), false},
  };
  for (const DecisionCase& c : cases) {
    EXPECT_EQ(snow_wait_needed(c.setting, c.mode, c.ega, c.combination), c.wait) << c.what;
  }
}

// The one rule by which start-up, the snow decision and the graphics
// decision recognise an enhanced adapter's answer.
TEST(EnhancedAdapter, AnswerRecognised) {
  // The accepted rows between them reach the upper limit of each register, CL 0Bh, BH 1 and BL 3;
  // the last three rows go one step beyond.
  const struct {
    const char* what;
    Regs answer;
    bool present;
  } cases[] = {
      {"no function 12h: the block as sent", no_ega(), false},
      {"colour display, 256 KiB", ega_answer(0x09, 0, 3), true},
      {"monochrome display, 64 KiB", ega_answer(0x0B, 1, 0), true},
      {"switch setting 0", ega_answer(0x00, 0, 0), true},
      {"switch setting 0Ch", ega_answer(0x0C, 0, 3), false},
      {"display type 2", ega_answer(0x09, 2, 3), false},
      {"memory size 4", ega_answer(0x09, 0, 4), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basic::enhanced_adapter_present(c.answer), c.present) << c.what;
  }
}

// The decision over the answers the emulated adapters really give.
TEST(CgaSnow, DecisionOverTheAdaptersAnswers) {
  const struct {
    const char* what;
    AdapterAnswers adapter;
    std::uint8_t mode;
    bool wait;
  } cases[] = {
      {"CGA", AdapterAnswers::cga(), 3, true},
      {"CGA, 40 columns", AdapterAnswers::cga(), 1, false},
      {"EGA colour", AdapterAnswers::ega_colour(), 3, false},
      {"VGA", AdapterAnswers::vga(), 3, false},
      {"MDA", AdapterAnswers::mda(), 7, false},
  };
  // The mode is given both to the fake PC and to the decision and must be the same in both. The
  // MDA row is settled by mode 7 before the answers are looked at.
  for (const auto& c : cases) {
    FakePc fake({c.mode, c.adapter});
    Regs ega;
    ega.set_ah(0x12);
    ega.set_bl(0x10);
    // BH and CL are sent with values outside the accepted ranges, so a block that comes back
    // untouched is not mistaken for an answer.
    ega.set_bh(0xFF);
    ega.set_cl(0x0F);
    fake.video.int10(ega);
    Regs combination;
    combination.set_ah(0x1A);
    combination.set_al(0x00);
    fake.video.int10(combination);
    EXPECT_EQ(snow_wait_needed(SnowSetting::kAdapterDecides, c.mode, ega, combination), c.wait)
        << c.what;
  }
}

}  // namespace
}  // namespace zembench
