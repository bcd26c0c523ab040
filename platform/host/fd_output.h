#pragma once
// Writing a whole text to a file descriptor, for the presenters that write
// to standard output themselves.
#include <string_view>

namespace zembench {

// Writes every byte, retrying after signals.  Answers false when the file
// refused (a closed pipe, a terminal that went away); nothing is retried
// then.
bool write_fully(int fd, std::string_view text);

}  // namespace zembench
