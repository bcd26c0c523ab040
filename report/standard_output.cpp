#include "report/standard_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <stdio_ext.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zembench::report {

void occupy_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, the lower ones being open.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void end_as_by_sigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
  ::raise(SIGPIPE);
  ::_exit(128 + SIGPIPE);
}

namespace {

bool gone = false;

}  // namespace

bool reader_gone() { return gone; }

bool put_out(std::string_view text) {
  static bool said = false;
  if (gone) return false;
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (written) return true;
  const int cause = errno;
  // What stdio still holds would only fail again at exit.
  __fpurge(stdout);
  std::clearerr(stdout);
  if (cause == EPIPE) {
    gone = true;
    return false;
  }
  if (!said) {
    said = true;
    std::fprintf(stderr, "zembench-report: standard output: %s\n",
                 cause != 0 ? std::strerror(cause) : "write error");
  }
  return false;
}

}  // namespace zembench::report
