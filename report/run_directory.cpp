/*
 * Opens the directory for a session's test files and takes away again what it made itself. A
 * directory that was given is opened but not emptied or removed; one made here is marked as owned,
 * and the destructor clears leftover test files before rmdir, which takes only an empty directory.
 * For the same reason a side directory inside an owned one must be destroyed first.
 */
#include "report/run_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_files.h"
#include "report/against.h"
#include "report/measure/run_directory_fault.h"
#include "report/measure/sessions.h"
#include "report/model/utf8.h"
#include "report/output/files/export_files.h"
#include "report/standard_output.h"

namespace zembench::report {
namespace {

// Removes the test files (their names in any case, as the editions' DOS
// matches them) left in a directory that this report made for itself,
// where nothing else writes: a worker killed in the middle of F cannot
// remove its own.
void remove_left_test_files(const std::string& dir) {
  for (const std::string& name : test_files_in(dir)) {
    const std::string path = dir + "/" + name;
    // lstat does not follow a symbolic link, so a link or directory with such a name stays, and
    // the later rmdir fails and says so.
    struct stat file {};
    if (lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) unlink(path.c_str());
  }
}

}  // namespace

bool RunDirectory::open(const std::optional<std::string>& given) {
  if (given) {
    path_ = *given;
  } else {
    std::string error;
    std::optional<std::string> made = make_temporary_directory(error);
    if (!made) {
      complain(error);
      return false;
    }
    path_ = *made;
    // Set before the directory is opened, so that the destructor removes it even when that open
    // fails.
    owned_ = true;
  }
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    complain("cannot open directory '" + printable(path_) + "': " + error_text(errno));
    return false;
  }
  return true;
}
RunDirectory::~RunDirectory() {
  if (fd_ >= 0) ::close(fd_);
  if (owned_) remove_left_test_files(path_);
  if (owned_ && rmdir(path_.c_str()) != 0) {
    complain("could not remove the temporary directory '" + path_ + "': " + std::strerror(errno));
  }
}

bool SideDirectory::make(const std::string& parent, const char* side) {
  std::string pattern = parent + "/" + side + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    complain("cannot make a directory in '" + parent + "': " + std::strerror(errno));
    return false;
  }
  // mkdtemp filled in the six X in place: side "a" in /tmp/d gives, say, /tmp/d/a.k3Xq9Z. After a
  // failure path_ stays empty, which tells the destructor to do nothing.
  path_ = pattern;
  return true;
}
SideDirectory::~SideDirectory() {
  if (!path_.empty()) remove_left_test_files(path_);
  if (!path_.empty() && rmdir(path_.c_str()) != 0) {
    complain("could not remove the directory '" + path_ + "': " + std::strerror(errno));
  }
}

bool name_in_directory(int dir_fd, const char* name) {
  HostFiles files(dir_fd);
  return files.get_attributes(name).ok();
}

bool test_files_in_the_way(const RunDirectory& dir) {
  for (const char* name : {kEdition1TestFile, kEdition2TestFile}) {
    // Looked up through the descriptor, so open() must have succeeded before.
    if (name_in_directory(dir.fd(), name)) {
      complain("'" + printable(dir.path()) + "' already holds a file named like the test file '" +
               name + "': '" + printable(name_on_disk(dir.fd(), name)) +
               "'; it is left alone: choose another directory");
      return true;
    }
  }
  return false;
}

}  // namespace zembench::report
