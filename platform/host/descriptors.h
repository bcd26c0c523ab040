#pragma once
// The descriptors the host opens itself (files, directories, pipes) are
// kept off 0, 1 and 2.  A process started with one of the standard
// descriptors closed would otherwise get its own file or pipe there, and
// what the host reads as the keyboard or writes as the console would go to
// that file instead.
namespace zembench {

inline constexpr int kFirstNonStandardFd = 3;

// Answers a descriptor of the same open file at 3 or above, closing the one
// given; a descriptor already there is answered as it is.  Where no other
// descriptor is free, the one given stays.  The new descriptor is
// close-on-exec.
int off_the_standard_fds(int fd);

}  // namespace zembench
