// The graphics benchmark inside the whole of edition 1's program: the video
// mode found at start-up comes back when the program ends, and a display
// that cannot show mode 6 ends the program with the run-time error report.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/dos.h"
#include "platform/fake/fake_pc.h"
#include "platform/regs.h"
#include "platform/video_services.h"
#include "runtime/basic_runtime.h"
#include "shell/basic_shell.h"

namespace zembench {
namespace {

struct ProgramRun {
  std::uint8_t exit_code = 0xEE;
  std::vector<Regs> mode_sets;  // the 00h requests, in order
};

ProgramRun run_program(FakePc& fake, std::string_view keys) {
  fake.keyboard.type(keys);
  ProgramRun run;
  try {
    basic::run_edition1(fake.pc(), fake.printed_lines());
  } catch (const ProgramTerminated& end) {
    run.exit_code = end.exit_code;
  }
  for (const Regs& call : fake.video_calls()) {
    if (call.ah() == 0x00) run.mode_sets.push_back(call);
  }
  return run;
}

enum class AtEnd { kMenuStays, kTextCleared, kGraphicsCleared };

struct RestoreCase {
  const char* what;
  std::uint8_t start_mode;
  std::vector<std::uint8_t> mode_sets;  // AL of every mode set of the run
  AtEnd at_end;
};

class GraphicsProgramEnd : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(GraphicsProgramEnd, QuittingSetsTheStartUpModeAgainWhenItDiffers) {
  const RestoreCase& c = GetParam();
  FakePc fake(FakePcConfig{c.start_mode, AdapterAnswers::vga()});
  const ProgramRun run = run_program(fake, "g\ra\r");
  EXPECT_EQ(run.exit_code, 0) << c.what;
  std::vector<std::uint8_t> modes;
  for (const Regs& call : run.mode_sets) modes.push_back(call.al());
  EXPECT_EQ(modes, c.mode_sets) << c.what;
  EXPECT_EQ(fake.video.mode(), c.start_mode) << c.what;
  // The restoring mode set clears the screen; without one the last screen
  // stays, with the kernel's finish line on top.
  switch (c.at_end) {
    case AtEnd::kMenuStays: EXPECT_EQ(fake.screen_text().at(0), "Finish") << c.what; break;
    case AtEnd::kTextCleared:
      EXPECT_EQ(fake.screen_text(), std::vector<std::string>(kTextRows, "")) << c.what;
      break;
    case AtEnd::kGraphicsCleared:
      EXPECT_EQ(fake.pixel_rows(),
                std::vector<std::string>(kGraphicsHeight, std::string(kGraphicsWidth, '.')))
          << c.what;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    StartModes, GraphicsProgramEnd,
    ::testing::Values(RestoreCase{"80-column colour text", 3, {6, 2, 3}, AtEnd::kTextCleared},
                      RestoreCase{"40-column text", 1, {6, 2, 1}, AtEnd::kTextCleared},
                      RestoreCase{"80-column text, colour burst off", 2, {6, 2}, AtEnd::kMenuStays},
                      // Already in mode 6: the kernel does not set it, the end does.
                      RestoreCase{"graphics mode 6", 6, {2, 6}, AtEnd::kGraphicsCleared}));

TEST(GraphicsProgram, MonochromeDisplayEndsWithTheErrorReportInTextMode) {
  FakePc fake(FakePcConfig{video_mode::kMonochrome, AdapterAnswers::mda()});
  const ProgramRun run = run_program(fake, "g\r");
  EXPECT_EQ(run.exit_code, basic::runtime_error_exit_status(basic::error::kIllegalFunctionCall));
  EXPECT_TRUE(run.mode_sets.empty());
  EXPECT_EQ(fake.video.mode(), video_mode::kMonochrome);
  const std::vector<std::string> text = fake.screen_text();
  // The prompt row with the typed g, the start line, an empty row from the
  // report's line end, and the report.
  std::size_t start_row = 0;
  while (start_row < text.size() && text[start_row] != "start") ++start_row;
  ASSERT_LT(start_row + 2, text.size()) << "no start line";
  EXPECT_EQ(text[start_row + 1], "");
  EXPECT_EQ(text[start_row + 2].rfind("Error 5  at pgm-ctr: 5", 0), 0u) << text[start_row + 2];
}

}  // namespace
}  // namespace zembench
