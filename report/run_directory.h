#pragma once
// Where a session's test files are written: the directory given or a fresh
// temporary one, and a directory of its own for each build of a duet.
#include <optional>
#include <string>

namespace zembench::report {

// The directory the test files are written in: the one given, or a fresh
// temporary one that is removed again at the end.
class RunDirectory {
 public:
  // Opens the directory given, or makes a fresh one; false when it cannot
  // (said on standard error).
  bool open(const std::optional<std::string>& given);
  ~RunDirectory();
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool owned() const { return owned_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool owned_ = false;
};

// A directory of its own for each build when both run at once, so that
// their test files cannot meet; removed again at the end.
class SideDirectory {
 public:
  // Makes the directory in parent, named after the side; false when it
  // cannot (said on standard error).
  bool make(const std::string& parent, const char* side);
  ~SideDirectory();
  SideDirectory() = default;
  SideDirectory(const SideDirectory&) = delete;
  SideDirectory& operator=(const SideDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Whether a file of this name (in any case) is in the directory open at
// dir_fd.
bool name_in_directory(int dir_fd, const char* name);

// Whether a file named like a test file is already in the directory, said
// on standard error when there is one.
bool test_files_in_the_way(const RunDirectory& dir);

}  // namespace zembench::report
