/*
 * Runs the text output kernels of both editions against a fake PC and checks what reaches the
 * machine. The first edition must store its lines straight into the screen cells, so a transcript
 * recorder collects them and the request logs must stay empty. The second must send its output
 * through DOS one byte at a time, so the test compares the output stream and inspects the logged
 * requests. Each kernel runs twice on one machine, so totals are measured from a count or length
 * taken before the run.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "platform/display.h"
#include "platform/fake/fake_pc.h"
#include "platform/fake/transcript_recorder.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/runtime_test_support.h"

namespace zembench {
namespace {

std::vector<std::string> edition1_lines() {
  // Gives 1002 entries: the start line, 1000 numbered lines and the finish line. The blank after
  // each number is part of the expected text.
  std::vector<std::string> lines{"start"};
  for (int n = 1; n <= 1000; ++n)
    lines.push_back("1234567890qwertyuiop " + std::to_string(n) + " ");
  lines.push_back("Finish");
  return lines;
}

TEST(TextOutputKernel1, PrintsThousandNumberedLinesIntoTheCellsOnly) {
  test::Edition1 edition;
  FakePc& machine = edition.fake;
  TranscriptRecorder transcript(machine);
  machine.clock.set_ticks(1000);
  machine.clock.advance_per_read(91);

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    transcript.clear();
    const int reads_before = machine.clock.reads();
    // Both times start at -1, so a kernel that left them unset would fail the later "less than"
    // check.
    float start_time = -1, finish_time = -1;
    basic::TextOutputKernel(edition.basic, start_time, finish_time);

    EXPECT_EQ(transcript.cells(), edition1_lines());
    // The clock is read before the start line and after the finish line.
    EXPECT_EQ(machine.clock.reads(), reads_before + 2);
    // One read is already counted when the first line appears and still only one at the last line,
    // which places the second read after all output.
    EXPECT_EQ(transcript.lines().front().clock_reads, reads_before + 1);
    EXPECT_EQ(transcript.lines().back().clock_reads, reads_before + 1);
    EXPECT_LT(start_time, finish_time);
    // The two reads lie 91 ticks apart, about 4.998 seconds. The tolerance allows for the rounding
    // of the float times.
    EXPECT_NEAR(finish_time - start_time, 91 * 65536.0 / 1193180.0, 1e-4);
  }
  // The printer writes the cells itself: no DOS and no BIOS request.
  EXPECT_TRUE(machine.dos.requests().empty());
  EXPECT_TRUE(machine.video_calls().empty());

  const auto screen = machine.screen_text();
  EXPECT_EQ(screen[0], "1234567890qwertyuiop 979");
  EXPECT_EQ(screen[21], "1234567890qwertyuiop 1000");
  EXPECT_EQ(screen[22], "Finish");
  EXPECT_EQ(screen[23], "");
  EXPECT_EQ(screen[24], "");
}

std::string edition2_output() {
  std::string out = "Start\r\n";
  for (int n = 1; n <= 1000; ++n) out += "1234567890qwertzuiop" + std::to_string(n) + "\r\n";
  return out + "Finish\r\n";
}

TEST(TextOutputKernel2, WritesEveryByteWithARequestOfItsOwn) {
  test::Edition2 edition;
  FakePc& machine = edition.fake;
  crt::CRuntime& rt = edition.rt;
  const std::string expected = edition2_output();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    machine.dos.clear_requests();
    // Output length after each write request, to count the requests of
    // the last numbered line.
    std::vector<std::size_t> sizes;
    machine.dos.on_write([&](const FakeDos& d) { sizes.push_back(d.output(kStdOut).size()); });
    // The output of the first run is still there in the second, so this length marks where the
    // current run begins.
    const std::size_t before = machine.dos.output(kStdOut).size();
    crt::TextOutputKernel(rt);

    EXPECT_EQ(machine.dos.output(kStdOut).substr(before), expected);
    std::size_t writes = 0;
    for (const DosRequest& r : machine.dos.requests()) {
      if (r.function == 0x2C) ADD_FAILURE() << "edition 2's kernels read no clock";
      if (r.function != 0x40) continue;
      ++writes;
      EXPECT_EQ(r.handle, kStdOut);
      EXPECT_EQ(r.count, 1u);
    }
    // One request a byte makes 24908 in all: 7 for the start line, 24893 for the numbered lines
    // and 8 for the finish line.
    EXPECT_EQ(writes, expected.size());

    const std::string last_line = "1234567890qwertzuiop1000\r\n";
    const std::size_t line_end = before + expected.size() - std::string("Finish\r\n").size();
    const std::size_t line_start = line_end - last_line.size();
    std::size_t last_line_requests = 0;
    // A length counts when its write ended inside the last numbered line. The first byte gives
    // line_start + 1 and the last gives line_end, so both bounds fit: 20 characters, 4 digits and
    // CR LF make 26.
    for (std::size_t s : sizes) last_line_requests += s > line_start && s <= line_end;
    EXPECT_EQ(last_line_requests, 26u);
  }
  EXPECT_EQ(machine.clock.reads(), 0);
}

}  // namespace
}  // namespace zembench
