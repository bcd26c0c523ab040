// The programs' start-up beside a bare C program's (startup_minimal.c):
// each program is started with its standard input empty and its output on
// a pipe, prints its menu and prompt, finds the input ended and exits; the
// bare program writes the same bytes in the same write requests, reads its
// input once and exits.  Program and bare program are started one after
// the other, in an order that alternates from round to round, and the
// table gives the median of the per-round ratios of their wall times from
// the start to the exit, with their quartiles.  Before timing, each bare
// program's output is checked against its program's, byte for byte.
// Folders named after the rounds hold the zembench1 and zembench2 of other
// builds (a build from before a change, say): they are started in the same
// rounds, each beside its bare program, and get rows of their own.
//
// Usage: startup_bench [rounds [folder...]]  (default 301 rounds)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 301;
constexpr double kGoal = 1.6;

// Starts a program with its standard input on /dev/null and its output on
// a pipe, reads what it writes, waits for it and answers its output; the
// wall time from the start to the exit goes into seconds.
std::string run_once(const char* path, double& seconds) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  char* argv[] = {const_cast<char*>(path), nullptr};
  pid_t pid = 0;
  const auto t0 = Clock::now();
  if (posix_spawn(&pid, path, &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "startup_bench: cannot start %s\n", path);
    std::exit(1);
  }
  close(out[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  close(out[0]);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup_bench: %s did not exit with status 0\n", path);
    std::exit(1);
  }
  return output;
}

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

struct Pair {
  std::string name;
  std::string program;
  const char* bare;
  std::vector<double> program_s, bare_s, ratios;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = kDefaultRounds;
  if (argc > 1) rounds = std::atoi(argv[1]);
  if (rounds < 1) {
    std::fprintf(stderr, "usage: startup_bench [rounds [folder...]]\n");
    return 2;
  }
  std::vector<Pair> pairs{{"zembench1", ZEMBENCH1_PATH, STARTUP_MINIMAL1_PATH, {}, {}, {}},
                          {"zembench2", ZEMBENCH2_PATH, STARTUP_MINIMAL2_PATH, {}, {}, {}}};
  for (int folder = 2; folder < argc; ++folder) {
    const std::string at = argv[folder];
    pairs.push_back({"zembench1 (" + at + ")", at + "/zembench1", STARTUP_MINIMAL1_PATH, {}, {}, {}});
    pairs.push_back({"zembench2 (" + at + ")", at + "/zembench2", STARTUP_MINIMAL2_PATH, {}, {}, {}});
  }
  for (const Pair& pair : pairs) {
    double unused = 0;
    if (run_once(pair.program.c_str(), unused) != run_once(pair.bare, unused)) {
      std::fprintf(stderr, "startup_bench: the bare program of %s writes other bytes\n",
                   pair.name.c_str());
      return 1;
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (Pair& pair : pairs) {
      double p = 0, b = 0;
      if (round % 2 == 0) {
        run_once(pair.program.c_str(), p);
        run_once(pair.bare, b);
      } else {
        run_once(pair.bare, b);
        run_once(pair.program.c_str(), p);
      }
      pair.program_s.push_back(p);
      pair.bare_s.push_back(b);
      pair.ratios.push_back(p / b);
    }
  }
  double load[3] = {0, 0, 0};
  const int got_load = getloadavg(load, 3);
  std::printf("%d interleaved rounds; load average %.2f when they ended\n\n", rounds,
              got_load > 0 ? load[0] : 0.0);
  std::printf(
      "| program | start to exit, median | bare C program, median | "
      "ratio, median of rounds | quartiles | goal |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Pair& pair : pairs) {
    const double ratio = quantile(pair.ratios, 0.5);
    std::printf("| %s | %.0f µs | %.0f µs | %.2f | %.2f–%.2f | %.2f%s |\n", pair.name.c_str(),
                quantile(pair.program_s, 0.5) * 1e6, quantile(pair.bare_s, 0.5) * 1e6, ratio,
                quantile(pair.ratios, 0.25), quantile(pair.ratios, 0.75), kGoal,
                ratio <= kGoal ? "" : " (not met)");
  }
  return 0;
}
