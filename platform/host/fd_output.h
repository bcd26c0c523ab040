#pragma once
// Writing a whole text to a file descriptor, for the presenters that write
// to standard output themselves.
#include <cstddef>
#include <string_view>

namespace zembench {

// Once an ending signal has arrived, a write gets this long in all before
// its bytes are dropped: a terminal that nobody reads must not hold the end.
inline constexpr int kEndingWriteLimit_ms = 200;

// How a write of a whole text ended: the bytes that went out and, when not
// all of them did, the errno that stopped it.  True when every byte went
// out.
struct WriteOutcome {
  std::size_t written = 0;
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

// Writes every byte, retrying after signals, and waiting where the
// descriptor is in non-blocking mode and full.  Fails when the file
// refused (a closed pipe, a terminal that went away, a full disk), with
// the errno that said why, also left in errno; nothing is retried then.  A
// wait in it is a place where an ending signal ends the process; after an
// ending signal the write is made without blocking, within
// kEndingWriteLimit_ms, and bytes that do not go out in time count as none
// written (EAGAIN).
WriteOutcome write_fully(int fd, std::string_view text);

// Writes without ever blocking for longer than limit_ms in all (the
// descriptor is put in non-blocking mode meanwhile); answers whether every
// byte went out.
bool write_within(int fd, std::string_view text, int limit_ms);

// After a write answered EAGAIN: waits until the descriptor takes bytes
// again, or can never take them (the reader went away).  Standard output
// can be in non-blocking mode when another process set the flag on the file
// they share; a full terminal or pipe is then no failure.
void wait_until_writable(int fd);

}  // namespace zembench
