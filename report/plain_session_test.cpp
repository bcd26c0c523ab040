#include "report/plain_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fstream>
#include <string>

#include "report/fake_worker_test_support.h"

namespace zembench::report {
namespace {

// Whether a list as Linux writes it ("0-3,8") holds the CPU.
bool in_cpu_list(int cpu, const std::string& list) {
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string part = list.substr(at, end - at);
    const std::size_t dash = part.find('-');
    const int first = std::stoi(part.substr(0, dash));
    const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
    if (cpu >= first && cpu <= last) return true;
    at = end + 1;
  }
  return false;
}

struct SessionCase {
  const char* what;
  const char* before;  // what each worker does before its hello
  bool header_out;     // whether the header could be written
  bool stop_at_sample;  // an interrupt comes while the CPUs are sampled
  const char* error;    // in the error, or empty: measured
};

// A plain session's first worker loads while the CPUs are sampled: the
// header comes once the sample is in, with its busy share; a worker that
// fails to load is named, an interrupt in the sample ends the session
// before it measures, and so does a header that cannot be written; in
// each case no process is left behind.
TEST(PlainSession, TheFirstWorkerLoadsWhileTheCpusAreSampled) {
  const SessionCase cases[] = {
      {"measured", "", true, false, ""},
      {"the first worker does not start", "exit 3", true, false,
       "worker process 1 did not answer as a zembench-report worker (protocol 2): it ended with "
       "status 3"},
      {"an interrupt while the first worker loads slowly", "sleep 300 & wait $!", true, true,
       "interrupted"},
      {"no header", "", false, false, ""},
  };
  char dir[] = "/tmp/zembench-plain-test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const SessionCase& c : cases) {
    const std::string program = std::string(dir) + "/worker";
    // Each worker notes the CPUs it may run on as it loads and as it ends.
    const std::string loads = std::string(dir) + "/loads", ends = std::string(dir) + "/ends";
    const std::string cpus = "grep Cpus_allowed_list /proc/$$/status | cut -f2 >>";
    std::ofstream(program) << fake_worker(cpus + loads + "\n" + c.before, cpus + ends);
    chmod(program.c_str(), 0700);
    volatile std::sig_atomic_t stop = 0;
    PlainPlan plan;
    plan.program = program;
    plan.dir = dir;
    plan.benchmarks = {Benchmark::kInteger};
    plan.edition2 = false;
    plan.runs = 6;
    plan.blocks = 3;
    plan.warmup = 0;
    plan.stop = &stop;
    int headers = 0;
    MachineState at_header;
    plan.sampled = [&](const MachineState& state) {
      ++headers;
      at_header = state;
      if (c.stop_at_sample) stop = 1;
      return c.header_out;
    };
    NoProgress progress;
    MachineState state;
    std::string error;
    const std::optional<std::vector<Series>> series =
        run_plain_session(plan, progress, state, error);
    EXPECT_EQ(headers, 1) << c.what;
    EXPECT_TRUE(at_header.busy_start >= 0 && at_header.busy_start <= 1) << c.what;
    EXPECT_GT(at_header.cpus_online, 0) << c.what;
    if (std::string(c.error).empty() && c.header_out) {
      ASSERT_TRUE(series) << c.what << ": " << error;
      ASSERT_EQ(series->size(), 1u);
      EXPECT_EQ(series->front().times.size(), 6u);
      EXPECT_EQ(series->front().blocks.size(), 3u);
      EXPECT_EQ(state.busy_start, at_header.busy_start);
      // The first worker loaded on one CPU and measured on one of those
      // the session names.
      std::ifstream loaded(loads), ended(ends);
      std::string loaded_on, ended_on;
      ASSERT_TRUE(std::getline(loaded, loaded_on));
      ASSERT_TRUE(std::getline(ended, ended_on));
      EXPECT_EQ(loaded_on.find_first_of(",-"), std::string::npos) << loaded_on;
      EXPECT_TRUE(state.pinned);
      EXPECT_EQ(ended_on.find_first_of(",-"), std::string::npos) << ended_on;
      EXPECT_TRUE(in_cpu_list(std::stoi(ended_on), state.cpus)) << ended_on << " in " << state.cpus;
    } else {
      EXPECT_FALSE(series) << c.what;
      if (std::string(c.error).empty())
        EXPECT_EQ(error, "") << c.what;
      else
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    // Every worker was reaped, and nothing it started is left behind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << c.what;
    EXPECT_EQ(errno, ECHILD) << c.what;
    unlink(program.c_str());
    unlink(loads.c_str());
    unlink(ends.c_str());
  }
  rmdir(dir);
}

}  // namespace
}  // namespace zembench::report
