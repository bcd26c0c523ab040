#pragma once
// A run that failed because of its run directory, not because a kernel
// gave a wrong result: the directory is full or cannot be written, or
// another process's test file took the name.  The session throws it, so
// that the report ends with a message that names the directory.
#include <string>

namespace zembench::report {

struct RunDirectoryFault {
  enum class Kind { kFull, kNotWritable, kWriteFailed, kNameTaken };
  Kind kind = Kind::kWriteFailed;
  int error_number = 0;  // errno of the failed write, where it is known
  std::string name;      // the test file's name
};

// The message for standard error, naming the directory.
std::string describe(const RunDirectoryFault& fault, const std::string& directory);

}  // namespace zembench::report
