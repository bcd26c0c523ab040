/*
 * Duplicates a low descriptor upward, then closes the original.
 */
#include "platform/host/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace zembench {

int off_the_standard_fds(int fd) {
  // A failed open's -1 passes through unchanged.
  if (fd < 0 || fd >= kFirstNonStandardFd) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstNonStandardFd);
  if (moved < 0) return fd;
  ::close(fd);
  return moved;
}

}  // namespace zembench
