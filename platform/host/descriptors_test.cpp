#include "platform/host/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zembench {
namespace {

// With descriptor 0 closed, a new descriptor would land there; the helper
// moves it above the standard ones, to the same open file.
TEST(DescriptorsDeathTest, ADescriptorOnAStandardOneMovesAboveThem) {
  EXPECT_EXIT(
      {
        ::close(0);
        int fds[2];
        if (::pipe(fds) != 0 || fds[0] != 0) ::_exit(2);
        const int moved = off_the_standard_fds(fds[0]);
        const bool closed = ::fcntl(0, F_GETFD) < 0;
        const bool same = ::write(fds[1], "x", 1) == 1 && [&] {
          char c = 0;
          return ::read(moved, &c, 1) == 1 && c == 'x';
        }();
        const bool cloexec = (::fcntl(moved, F_GETFD) & FD_CLOEXEC) != 0;
        ::_exit(moved >= kFirstNonStandardFd && closed && same && cloexec ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(Descriptors, OtherDescriptorsStayWhereTheyAre) {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, kFirstNonStandardFd);
  EXPECT_EQ(off_the_standard_fds(fd), fd);
  EXPECT_EQ(off_the_standard_fds(-1), -1);
  ::close(fd);
}

}  // namespace
}  // namespace zembench
