#pragma once
// What both sides of the worker protocol write with: whole texts to a
// socket or pipe, and descriptors kept clear of the standard ones.
#include <string_view>

namespace zembench::report {

// Writes all of the text, going on after an interrupted call; a socket
// that has lost its reader gives false, never SIGPIPE.
bool write_all(int fd, std::string_view text);

// Moves a descriptor to 3 or above, so that it can never be taken for
// standard input, output or error; closes the original.  -1 on failure.
int above_standard(int fd);

}  // namespace zembench::report
