#include "platform/host/fd_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace zembench {

void wait_until_writable(int fd) {
  struct pollfd p {fd, POLLOUT, 0};
  ::poll(&p, 1, -1);
}

bool write_fully(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_until_writable(fd);
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

}  // namespace zembench
