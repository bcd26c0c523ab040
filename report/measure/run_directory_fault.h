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

// The name of a file in the directory as it is spelt on the disk: the
// editions' DOS matches names in any case, so the test file "test.$$$" may
// be "TEST.$$$" there.  The name itself when no entry matches.
std::string name_on_disk(int dir_fd, const std::string& name);

// What an errno means, with the limit that was reached where one was: the
// open files a process may have (ulimit -n), the largest file (ulimit -f).
std::string error_text(int error_number);

}  // namespace zembench::report
