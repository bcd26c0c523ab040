/*
 * Loops over partial sends until the text is used up, and duplicates low descriptors to higher
 * numbers.
 */
#include "report/worker/worker_io.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zembench::report {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    // send refuses a pipe with ENOTSOCK, so the same remaining bytes go through write.
    if (n < 0 && errno == ENOTSOCK) {
      const ssize_t w = ::write(fd, text.data(), text.size());
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(w));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int above_standard(int fd) {
  if (fd > STDERR_FILENO) return fd;
  // Takes the lowest free number from 3 up.
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

}  // namespace zembench::report
