#include "report/rounds.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "report/fake_worker_test_support.h"

namespace zembench::report {
namespace {

class WorkerRoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/zembench-rounds-test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    for (const std::string& path : scripts_) unlink(path.c_str());
    rmdir(dir_.c_str());
    // Every worker was reaped, and nothing it started is left behind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
  std::string script(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    chmod(path.c_str(), 0700);
    scripts_.push_back(path);
    return path;
  }
  // The starts of a round of one worker: programs[round] (the last one for
  // later rounds), pinned to cpus[round % size] where CPUs are given.
  WorkerRounds::Starts starts(std::vector<std::string> programs, std::vector<int> cpus) {
    return [this, programs, cpus](int round) {
      WorkerStart w;
      w.launch.program = programs[std::min<std::size_t>(round, programs.size() - 1)];
      w.launch.dir = dir_;
      w.launch.stop = &stop_;
      if (!cpus.empty()) w.launch.cpu = cpus[static_cast<std::size_t>(round) % cpus.size()];
      w.name = "worker process " + std::to_string(round + 1);
      return RoundStarts{{std::move(w)}, {}};
    };
  }
  // Two CPUs this process may use, or none.
  static std::vector<int> two_cpus() {
    std::vector<int> cpus = allowed_cpus();
    if (cpus.size() < 2) return {};
    cpus.resize(2);
    return cpus;
  }

  std::string dir_;
  std::vector<std::string> scripts_;
  volatile std::sig_atomic_t stop_ = 0;
};

TEST_F(WorkerRoundsTest, AheadOnOwnCpusWithTwiceTheCpusOfARoundOrMovedWithMoreAllowed) {
  EXPECT_EQ(rounds_ahead({}, 1, 8), Ahead::kInTurn);
  EXPECT_EQ(rounds_ahead({3}, 1, 1), Ahead::kInTurn);
  EXPECT_EQ(rounds_ahead({3}, 1, 2), Ahead::kShared);
  EXPECT_EQ(rounds_ahead({3, 5}, 1, 2), Ahead::kOnOwnCpus);
  EXPECT_EQ(rounds_ahead({0, 1, 2}, 2, 3), Ahead::kMoved);
  EXPECT_EQ(rounds_ahead({0, 1}, 2, 2), Ahead::kInTurn);
  EXPECT_EQ(rounds_ahead({0}, 2, 8), Ahead::kInTurn);
  EXPECT_EQ(rounds_ahead({0, 1, 2, 3}, 2, 4), Ahead::kOnOwnCpus);
}

// The CPUs of a list as Linux writes it ("0-3,8"), as cpu_list_text does.
std::string linux_list_as_ours(const std::string& text) {
  std::vector<int> cpus;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    const std::size_t dash = part.find('-');
    const int first = std::stoi(part.substr(0, dash));
    const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
    for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    at = end + 1;
  }
  return cpu_list_text(cpus);
}

// The CPUs a process may run on.
std::string cpus_of(pid_t pid) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(pid, sizeof set, &set) != 0) return "none";
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpu_list_text(cpus);
}

// Rounds measure alike whether their workers start ahead or in turn, and
// a worker prepared for a round that is not run is ended with the rest.
// Moved, a worker loads and ends off the CPU the rounds measure on, and
// measures on it.
TEST_F(WorkerRoundsTest, RoundsMeasureAheadOrInTurn) {
  const std::vector<int> cpus = two_cpus();
  if (cpus.empty()) GTEST_SKIP() << "this process may run on one CPU only";
  const std::vector<int> allowed = allowed_cpus();
  auto others_than = [&allowed](int cpu) {
    std::vector<int> out = allowed;
    out.erase(std::find(out.begin(), out.end(), cpu));
    return out;
  };
  const std::vector<int> others = others_than(cpus[0]);
  const std::string where = dir_ + "/where";
  const std::string tell = "grep Cpus_allowed_list /proc/$$/status | cut -f2 >>" + where;
  const std::string good = script("good", fake_worker(tell, tell));
  const struct {
    Ahead ahead;
    std::vector<int> cpus;
  } cases[] = {{Ahead::kOnOwnCpus, cpus},
               {Ahead::kMoved, {cpus[0]}},
               {Ahead::kShared, {cpus[0]}},
               {Ahead::kInTurn, cpus}};
  for (const auto& c : cases) {
    WorkerRounds rounds(starts({good}, c.cpus), c.ahead);
    std::string error;
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(rounds.begin(round, error)) << error;
      EXPECT_EQ(rounds[0].context().compiler, "fake");
      const int cpu = c.cpus[static_cast<std::size_t>(round) % c.cpus.size()];
      EXPECT_EQ(cpus_of(rounds[0].pid()), std::to_string(cpu));
      // The report keeps to the measuring CPU when shared, off it otherwise.
      const std::string here = cpus_of(0);
      if (c.ahead == Ahead::kShared)
        EXPECT_EQ(here, std::to_string(cpu));
      else
        EXPECT_EQ(here, cpu_list_text(others_than(cpu)));
      // Round 2 wants a round 3 that never comes.
      rounds.want(round + 1);
      const std::optional<std::vector<double>> times =
          block_of(rounds[0], Benchmark::kInteger, 1, 1, 3, &rounds, error);
      ASSERT_TRUE(times) << error;
      EXPECT_EQ(times->size(), 3u);
      ASSERT_TRUE(rounds.end(error)) << error;
    }
    EXPECT_TRUE(rounds.finish(error)) << error;
    // Where each worker loaded and ended: moved, the first one loaded on
    // its own CPU (no round measured yet), the others beside it, and all
    // ended beside it; otherwise each on its own.  The last one, prepared
    // for a round that never came, ends before it is asked to.
    std::ifstream in(where);
    std::vector<std::string> seen;
    for (std::string line; std::getline(in, line);) seen.push_back(linux_list_as_ours(line));
    unlink(where.c_str());
    const std::string own0 = std::to_string(c.cpus[0]);
    EXPECT_EQ(cpus_of(0), cpu_list_text(allowed));
    if (c.ahead == Ahead::kMoved || c.ahead == Ahead::kShared) {
      // Shared, the first worker loaded and the three asked to end ended on
      // the measuring CPU.
      const std::string beside = cpu_list_text(others);
      ASSERT_GE(seen.size(), 6u);
      EXPECT_EQ(seen[0], own0);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), own0), c.ahead == Ahead::kShared ? 4 : 1);
      for (const std::string& s : seen) EXPECT_TRUE(s == own0 || s == beside) << s;
    } else {
      ASSERT_GE(seen.size(), 6u);
      for (const std::string& s : seen) EXPECT_TRUE(s == own0 || s == std::to_string(c.cpus[1]));
    }
  }
}

struct FailureCase {
  const char* what;
  const char* second_before;  // what round 2's worker does before its hello
  const char* first_after;    // what round 1's worker does when asked to end
  const char* message;        // in the error
};

// A worker started ahead that does not start is named when its round
// begins; one that ends badly is named while the next round measures,
// once that round's block is in.
TEST_F(WorkerRoundsTest, FailuresOfWorkersStartedAheadOrEndingMeanwhileAreNamed) {
  const std::vector<int> cpus = two_cpus();
  if (cpus.empty()) GTEST_SKIP() << "this process may run on one CPU only";
  const FailureCase cases[] = {
      {"the next worker does not start", "exit 3", "",
       "worker process 2 did not answer as a zembench-report worker (protocol 2): it ended with "
       "status 3"},
      {"the next worker is no worker", "echo hello; exit 0", "",
       "worker process 2 is not a zembench-report worker: it answered 'hello'"},
      {"the last worker ends badly while the next one starts", "", "exit 4",
       "worker process 1 did not end cleanly: it ended with status 4"},
      {"the last worker is killed while the next one starts", "", "kill -9 $$",
       "worker process 1 did not end cleanly: it was ended by signal 9"},
  };
  for (const auto& [ahead, round_cpus] :
       {std::pair{Ahead::kOnOwnCpus, cpus}, std::pair{Ahead::kMoved, std::vector<int>{cpus[0]}},
        std::pair{Ahead::kShared, std::vector<int>{cpus[0]}}}) {
  for (const FailureCase& c : cases) {
    const std::string first = script("first", fake_worker("", c.first_after));
    const std::string second = script("second", fake_worker(c.second_before, ""));
    WorkerRounds rounds(starts({first, second}, round_cpus), ahead);
    std::string error;
    ASSERT_TRUE(rounds.begin(0, error)) << c.what << ": " << error;
    rounds.want(1);
    ASSERT_TRUE(block_of(rounds[0], Benchmark::kInteger, 1, 0, 2, &rounds, error))
        << c.what << ": " << error;
    ASSERT_TRUE(rounds.end(error)) << c.what << ": " << error;
    bool ok = rounds.begin(1, error);
    if (ok) {
      rounds.want(2);
      ok = block_of(rounds[0], Benchmark::kInteger, 1, 0, 2, &rounds, error).has_value();
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  }
}

// An interrupt while the next round's worker is still being prepared ends
// the session at that round's start, the worker stopped and reaped.
TEST_F(WorkerRoundsTest, AnInterruptWhileAWorkerIsPreparedStopsIt) {
  const std::vector<int> cpus = two_cpus();
  if (cpus.empty()) GTEST_SKIP() << "this process may run on one CPU only";
  const std::string good = script("good", fake_worker("", ""));
  // Slow to start: it says hello only after a long while, unless stopped.
  const std::string slow = script("slow", fake_worker("sleep 300 & wait $!", ""));
  for (const auto& [ahead, round_cpus] :
       {std::pair{Ahead::kOnOwnCpus, cpus}, std::pair{Ahead::kMoved, std::vector<int>{cpus[0]}},
        std::pair{Ahead::kShared, std::vector<int>{cpus[0]}}}) {
    stop_ = 0;
    WorkerRounds rounds(starts({good, slow}, round_cpus), ahead);
    std::string error;
    ASSERT_TRUE(rounds.begin(0, error)) << error;
    rounds.want(1);
    ASSERT_TRUE(block_of(rounds[0], Benchmark::kInteger, 1, 0, 2, &rounds, error)) << error;
    ASSERT_TRUE(rounds.end(error)) << error;
    stop_ = 1;
    EXPECT_FALSE(rounds.begin(1, error));
    EXPECT_NE(error.find("worker process 2"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace zembench::report
