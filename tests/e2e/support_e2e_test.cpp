// The helpers the end-to-end tests stand on: the program runner's time
// limit ends what the program started as well, and a terminal leaves
// nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

// Gone, or a zombie waiting for its parent to collect it.
bool process_ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(RunProgram, ATimeOutEndsTheChildrenOfTheProgramToo) {
  RunOptions options;
  // The child keeps the output open, so only the time limit ends the run.
  options.argv = {"sh", "-c", "sleep 120 & echo $!; wait"};
  options.timeout = 500ms;
  const RunResult r = run_program(options);
  EXPECT_TRUE(r.timed_out);
  const int child = std::atoi(r.out.c_str());
  ASSERT_GT(child, 0) << r.out;
  EXPECT_TRUE(wait_until([&] { return process_ended(child); }, 10s)) << "sleep " << child;
}

TEST(RunProgram, ReportsTheExitStatusAndBothOutputs) {
  RunOptions options;
  options.argv = {"sh", "-c", "cat; echo err >&2; exit 3"};
  options.input = "in\n";
  const RunResult r = run_program(options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(r.out, "in\n");
  EXPECT_EQ(r.err, "err\n");
}

// A program with an interpreter (this test program), a static PIE (the C
// library's ldconfig is one on Debian), a text file, a missing path.
TEST(StartedByDynamicLoader, TellsDynamicFromStaticPrograms) {
  const std::filesystem::path text =
      std::filesystem::temp_directory_path() / "zembench-e2e-not-elf.txt";
  std::ofstream(text) << "#!/bin/sh\nexit 0\n";
  const struct {
    std::string path;
    bool dynamic;
  } cases[] = {{"/proc/self/exe", true},
               {"/sbin/ldconfig", false},
               {text.string(), false},
               {"/nonexistent/zembench", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(started_by_dynamic_loader(c.path), c.dynamic) << c.path;
  }
  std::filesystem::remove(text);
}

TEST(Terminal, ItsSocketGoesWithIt) {
  RunOptions probe;
  probe.argv = {"tmux", "-V"};
  probe.timeout = 10s;
  if (!run_program(probe).exited) GTEST_SKIP() << "tmux is not available";
  std::filesystem::path socket;
  {
    TmuxTerminal terminal("echo ready; exec sleep 600");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.wait_for_screen([](const std::vector<std::string>& rows) {
      return !rows.empty() && rows[0] == "ready";
    })) << terminal.dump();
    socket = terminal.socket();
    EXPECT_TRUE(std::filesystem::is_socket(socket)) << socket;
  }
  std::error_code ignored;
  EXPECT_FALSE(std::filesystem::exists(socket, ignored)) << socket;
  EXPECT_FALSE(std::filesystem::exists(socket.parent_path(), ignored)) << socket.parent_path();
}

}  // namespace
}  // namespace zembench::e2e
