#pragma once
// Writing a whole text to a file descriptor, for the presenters that write
// to standard output themselves.
#include <string_view>

namespace zembench {

// Writes every byte, retrying after signals, and waiting where the
// descriptor is in non-blocking mode and full.  Answers false when the file
// refused (a closed pipe, a terminal that went away); nothing is retried
// then.
bool write_fully(int fd, std::string_view text);

// After a write answered EAGAIN: waits until the descriptor takes bytes
// again, or can never take them (the reader went away).  Standard output
// can be in non-blocking mode when another process set the flag on the file
// they share; a full terminal or pipe is then no failure.
void wait_until_writable(int fd);

}  // namespace zembench
