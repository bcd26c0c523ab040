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
bool text_on_stderr = false;

// Writes the text whole to one of the standard streams; a failure is said
// once per stream (on standard error, where that is not the failing one).
bool put_whole(std::FILE* stream, std::string_view text) {
  static bool said_out = false, said_err = false;
  if (gone) return false;
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
  if (written) return true;
  const int cause = errno;
  // What stdio still holds would only fail again at exit.
  __fpurge(stream);
  std::clearerr(stream);
  if (cause == EPIPE) {
    gone = true;
    return false;
  }
  bool& said = stream == stdout ? said_out : said_err;
  if (!said && stream == stdout) {
    std::fprintf(stderr, "zembench-report: standard output: %s\n",
                 cause != 0 ? std::strerror(cause) : "write error");
  }
  said = true;
  return false;
}

}  // namespace

bool reader_gone() { return gone; }

void text_to_standard_error() { text_on_stderr = true; }

bool text_on_terminal() { return ::isatty(text_on_stderr ? STDERR_FILENO : STDOUT_FILENO) == 1; }

bool put_out(std::string_view text) { return put_whole(text_on_stderr ? stderr : stdout, text); }

bool put_export(std::string_view text) { return put_whole(stdout, text); }

void complain(const std::string& message) {
  std::fprintf(stderr, "zembench-report: %s\n", message.c_str());
}

}  // namespace zembench::report
