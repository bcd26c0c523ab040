// Starts a program with the signal state and the file-size limit that a
// parent can leave it: start_with [ignore=SIG]... [block=SIG]...
// [fsize=BYTES] -- PROGRAM [ARGUMENT]...  Signals are given by name
// without "SIG" (TERM, INT, CHLD, ...).  The settings are made in this
// process and then it execs the program, which inherits them.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct NamedSignal {
  const char* name;
  int number;
};
constexpr NamedSignal kSignals[] = {
    {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"TERM", SIGTERM},
    {"CHLD", SIGCHLD}, {"PIPE", SIGPIPE}, {"XFSZ", SIGXFSZ}, {"WINCH", SIGWINCH},
};

int signal_named(std::string_view name) {
  for (const NamedSignal& s : kSignals) {
    if (name == s.name) return s.number;
  }
  std::fprintf(stderr, "start_with: unknown signal %.*s\n", static_cast<int>(name.size()),
               name.data());
  std::exit(125);
}

}  // namespace

int main(int argc, char** argv) {
  sigset_t blocked;
  sigemptyset(&blocked);
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string_view setting = argv[i];
    const std::size_t equals = setting.find('=');
    const std::string_view key = setting.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? "" : setting.substr(equals + 1);
    if (key == "ignore") {
      std::signal(signal_named(value), SIG_IGN);
    } else if (key == "block") {
      sigaddset(&blocked, signal_named(value));
    } else if (key == "fsize") {
      const rlim_t bytes = std::strtoull(std::string(value).c_str(), nullptr, 10);
      const struct rlimit limit { bytes, bytes };
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::perror("start_with: setrlimit");
        return 125;
      }
    } else {
      std::fprintf(stderr, "start_with: unknown setting %s\n", argv[i]);
      return 125;
    }
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: start_with [SETTING]... -- PROGRAM [ARGUMENT]...\n");
    return 125;
  }
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
  ::execvp(argv[i + 1], argv + i + 1);
  std::perror("start_with: exec");
  return 127;
}
