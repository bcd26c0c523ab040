// The display benchmarks in a real terminal: each program runs in a tmux
// pane, the user chooses G (or X) and then A.  Everything the program
// writes to the pane is recorded as well, so the braille picture of mode 6
// is seen even when the kernel is over before a screen capture can catch
// it.  On pipes, nothing of the picture reaches standard output.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

using Rows = std::vector<std::string>;

// A pane on a private tmux server (a TmuxTerminal) whose output is also
// written to a file (tmux pipe-pane).  After the program the pane's shell
// prints its exit status and stays, so the last screen can still be read.
class RecordedPane {
 public:
  RecordedPane(const std::string& program, const std::filesystem::path& directory,
               int columns = 100, int rows = 30)
      : terminal_("cd " + shell_quote(directory.string()) + " && " + shell_quote(program) +
                      "; echo zembench-exit=$?; exec sleep 300",
                  columns, rows),
        record_(directory / "pane-output") {
    started_ = terminal_.started() && terminal_.record_output(record_);
  }

  bool started() const { return started_; }
  void keys(const std::vector<std::string>& keys) { terminal_.send_keys(keys); }
  Rows screen() { return terminal_.screen(); }
  bool wait_for(const std::function<bool(const Rows&)>& condition) {
    return terminal_.wait_for_screen(condition, 15s);
  }
  std::string recorded() const { return file_text(record_); }
  std::string dump() { return terminal_.dump(); }

 private:
  TmuxTerminal terminal_;
  std::filesystem::path record_;
  bool started_ = false;
};

bool shows_text(const Rows& rows, const std::string& text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// Any braille pattern, U+2800 to U+28FF: E2 A0 80 to E2 A3 BF in UTF-8.
bool shows_braille(const Rows& rows) {
  for (const std::string& row : rows) {
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      const auto lead = static_cast<unsigned char>(row[i]);
      const auto next = static_cast<unsigned char>(row[i + 1]);
      if (lead == 0xE2 && next >= 0xA0 && next <= 0xA3) return true;
    }
  }
  return false;
}

bool blank(const std::string& row) { return row.find_first_not_of(' ') == std::string::npos; }

struct Edition {
  const char* name;
  const char* variable;
  const char* title;
  const char* time_row;
};

class GraphicsInTerminal : public ::testing::TestWithParam<Edition> {};

TEST_P(GraphicsInTerminal, ShowsTheSquareThenFinishAndTheResult) {
  const Edition& edition = GetParam();
  const std::string program = program_from_environment(edition.variable);
  ASSERT_FALSE(program.empty()) << edition.variable << " is not set";
  TempDir directory;
  ASSERT_FALSE(directory.path().empty());
  RecordedPane pane(program, directory.path());
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for([](const Rows& rows) {
    return shows_text(rows, "Kennbuchstaben des Benchmarks eingeben:");
  })) << pane.dump();

  pane.keys({"g", "Enter"});
  // The run is over when the result line and the next menu stand below the
  // finish line and the picture has gone.
  ASSERT_TRUE(pane.wait_for([&](const Rows& rows) {
    bool result = false, menu = false;
    for (const std::string& row : rows) {
      result = result || row.find("Sekunden") != std::string::npos;
      menu = menu || (result && row.find(edition.title) != std::string::npos);
    }
    return menu && !shows_braille(rows);
  })) << pane.dump();

  // The inside of the square, braille cells with all eight dots, reached
  // the terminal.
  EXPECT_NE(pane.recorded().find("\u28ff"), std::string::npos)
      << "the picture of mode 6 was not drawn";

  // "Finish" on the top row of the cleared text screen, then an empty row,
  // the result line, an empty row and the menu again.
  const Rows rows = pane.screen();
  ASSERT_GE(rows.size(), 5u) << pane.dump();
  EXPECT_EQ(rows[0], "Finish") << pane.dump();
  EXPECT_TRUE(blank(rows[1])) << pane.dump();
  EXPECT_TRUE(row_matches(rows[2], edition.time_row)) << pane.dump();
  EXPECT_TRUE(blank(rows[3])) << pane.dump();
  EXPECT_EQ(rows[4].find(edition.title), 0u) << pane.dump();

  pane.keys({"a", "Enter"});
  EXPECT_TRUE(pane.wait_for([](const Rows& rows) { return shows_text(rows, "zembench-exit=0"); }))
      << pane.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Editions, GraphicsInTerminal,
    ::testing::Values(Edition{"Edition1", "ZEMBENCH1", "ZEM-Benchmarks in Turbo-BASIC",
                              R"([ -][0-9]*\.?[0-9]+(E[+-][0-9]{3})?  Sekunden)"},
                      Edition{"Edition2", "ZEMBENCH2", " ZEM-Benchmarks in Turbo-C",
                              R"( -?[0-9]+\.[0-9]{2} Sekunden)"}),
    [](const ::testing::TestParamInfo<Edition>& info) { return std::string(info.param.name); });

// Edition 1's text output in an 80 x 25 terminal.  The printer writes only
// the cells and the terminal follows at its frame rate, so the terminal is
// sent far less than the 26 KB of text the kernel printed, and afterwards it
// shows the last numbered lines and "Finish" as the emulated screen holds
// them.  (The time the kernel prints there is measured by programs_bench,
// KernelOnTerminal/edition1_X, not here: a loaded machine must not fail a
// test.)
TEST(TextOutputInTerminal, Edition1ShowsTheLastLinesAndSendsLittle) {
  const std::string program = program_from_environment("ZEMBENCH1");
  ASSERT_FALSE(program.empty()) << "ZEMBENCH1 is not set";
  TempDir directory;
  ASSERT_FALSE(directory.path().empty());
  RecordedPane pane(program, directory.path(), 80, 25);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for([](const Rows& rows) {
    return shows_text(rows, "Kennbuchstaben des Benchmarks eingeben:");
  })) << pane.dump();
  // What the menu cost has reached the record before the run starts (the
  // record may begin after the menu was drawn).
  std::size_t before = static_cast<std::size_t>(-1);
  wait_until(
      [&] {
        const std::size_t now = pane.recorded().size();
        const bool settled = now == before;
        before = now;
        return settled;
      },
      5s, 100ms);

  pane.keys({"x", "Enter"});
  auto finish_row = [](const Rows& rows) -> int {
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (rows[r] == "Finish" && rows[r - 1] == "1234567890qwertyuiop 1000")
        return static_cast<int>(r);
    }
    return -1;
  };
  ASSERT_TRUE(pane.wait_for([&](const Rows& rows) {
    const int f = finish_row(rows);
    if (f < 0) return false;
    for (std::size_t r = static_cast<std::size_t>(f); r < rows.size(); ++r) {
      if (rows[r].find("Kennbuchstaben") != std::string::npos) return true;
    }
    return false;
  })) << pane.dump();
  const Rows rows = pane.screen();
  const int f = finish_row(rows);
  ASSERT_GE(f, 1) << pane.dump();
  // Above "Finish" the numbering counts down to the top row, one line each.
  for (int r = 0; r < f; ++r) {
    EXPECT_EQ(rows[static_cast<std::size_t>(r)],
              "1234567890qwertyuiop " + std::to_string(1000 - (f - 1 - r)))
        << "row " << r << "\n"
        << pane.dump();
  }
  ASSERT_GT(rows.size(), static_cast<std::size_t>(f + 2)) << pane.dump();
  EXPECT_TRUE(blank(rows[static_cast<std::size_t>(f + 1)])) << pane.dump();
  const std::string& time_row = rows[static_cast<std::size_t>(f + 2)];
  ASSERT_TRUE(row_matches(time_row, R"([ -][0-9]*\.?[0-9]+(E[+-][0-9]{3})?  Sekunden)"))
      << pane.dump();

  // A redraw per line would send each new line's text at least once.
  std::size_t after = static_cast<std::size_t>(-1);
  wait_until(
      [&] {
        const std::size_t now = pane.recorded().size();
        const bool settled = now == after;
        after = now;
        return settled;
      },
      5s, 100ms);
  const std::size_t printed = 1000 * 26 + 1000 * 24 / 10;
  ::testing::Test::RecordProperty("bytes_during_run", static_cast<int>(after - before));
  EXPECT_LT(after - before, printed / 4) << "bytes sent to the terminal during the run";

  pane.keys({"a", "Enter"});
  EXPECT_TRUE(pane.wait_for([](const Rows& rows) { return shows_text(rows, "zembench-exit=0"); }))
      << pane.dump();
}

// G with standard output on a pipe, twice: edition 1 writes its transcript,
// edition 2 its bytes; no escape sequence and no braille cell of the
// picture is among them.
struct PipedCase {
  const char* variable;
  const char* lines;  // the start and finish lines as they come out
  const char* elapsed;
};

class GraphicsOnAPipe : public ::testing::TestWithParam<PipedCase> {};

TEST_P(GraphicsOnAPipe, WritesNothingOfThePicture) {
  const PipedCase& c = GetParam();
  const std::string program = program_from_environment(c.variable);
  ASSERT_FALSE(program.empty()) << c.variable << " is not set";
  TempDir directory;
  RunOptions options;
  options.argv = {program};
  options.input = "g\ng\na\n";
  options.cwd = directory.path();
  const RunResult r = run_program(options);
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "an escape sequence on the pipe";
  EXPECT_FALSE(shows_braille({r.out})) << "a braille cell on the pipe";
  std::size_t blocks = 0;
  for (std::size_t at = r.out.find(c.lines); at != std::string::npos;
       at = r.out.find(c.lines, at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(blocks, 2u) << r.out;
  const std::regex elapsed(c.elapsed);
  EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), elapsed),
                          std::sregex_iterator()),
            2)
      << r.out;
}

INSTANTIATE_TEST_SUITE_P(Editions, GraphicsOnAPipe,
                         ::testing::Values(PipedCase{"ZEMBENCH1", "start\nFinish\n\n",
                                                     R"(\n[ -][0-9.E+-]+  Sekunden\n)"},
                                           PipedCase{"ZEMBENCH2", "Start\r\nFinish\r\n",
                                                     R"(\r\n -?[0-9]+\.[0-9]{2} Sekunden\r\n)"}),
                         [](const ::testing::TestParamInfo<PipedCase>& info) {
                           return std::string(info.index == 0 ? "Edition1" : "Edition2");
                         });

}  // namespace
}  // namespace zembench::e2e
