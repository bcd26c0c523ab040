/*
 * Reads exports into memory up to a size limit, and writes them so that a regular target holds
 * either its old content or the complete new one. prepare() checks the path and opens the
 * temporary file, and commit() fills, syncs and renames it; for a FIFO or character device
 * prepare() opens nothing and commit() writes to the path itself. An empty temporary_ is what
 * tells the two ways apart. The object owns the descriptor and the temporary name until commit(),
 * a move or the destructor gives them up.
 */
#include "report/output/export_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "report/stats/utf8.h"

namespace zembench::report {
namespace {

std::string quoted(const std::string& path) { return "'" + printable(path) + "'"; }

// Reads errno when it is called, so a cleanup call made before it has to save and restore errno,
// as commit() does around close_quietly().
std::string errno_text() { return std::strerror(errno); }

// What a file that is not a regular one is, for the message that refuses it.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

// Block devices are left out on purpose of the test: prepare() then refuses them as not regular.
bool is_stream(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// Accepts -1, so it can follow a failed open and serve an object that was moved from or committed.
void close_quietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// write() may take only part of the text: if 4 of 10 bytes are taken, the next call starts at
// offset 4 with 6 left. An empty text succeeds without a call.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno; EIO gives the caller's message a cause instead of a
      // stale one.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// "a/b.csv" gives "a", "/b.csv" gives "/" and "b.csv" gives ".".
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What identifies the file a path names: its device and inode when it
// exists; otherwise its directory, resolved, and its name.
std::string identity_of(const std::string& path) {
  struct stat st {};
  // stat() follows links, so a symbolic link and its target, or two hard links to one file, get
  // the same identity.
  if (::stat(path.c_str(), &st) == 0) {
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  char resolved[PATH_MAX];
  // Only the directory is resolved, as realpath() fails for a file that does not exist. "./x.csv"
  // and "x.csv" thus compare equal; if the directory cannot be resolved either, the path is
  // compared as written.
  if (::realpath(directory_of(path).c_str(), resolved) != nullptr) {
    return std::string("path ") + resolved + "/" + name_of(path);
  }
  return "path " + path;
}

}  // namespace

std::optional<std::string> read_export_file(const std::string& path, std::string& error) {
  bool refused = false;
  // Before the open its result is returned at once; after it, only the flag and the message count,
  // so that control still reaches the close.
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    error = why;
    refused = true;
    return std::nullopt;
  };
  // Looked at before it is opened, so that opening a device has no effect;
  // opened without waiting, so that a FIFO put there meanwhile cannot block.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return refuse("cannot read " + quoted(path) + ": " + errno_text());
  if (!S_ISREG(st.st_mode)) {
    return refuse(quoted(path) + " is " + kind_of(st.st_mode) + ", not an exported file");
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse("cannot read " + quoted(path) + ": " + errno_text());
  std::optional<std::string> out;
  // The path may name another file by now, so kind and size are taken again from the open
  // descriptor.
  if (::fstat(fd, &st) != 0) {
    refuse("cannot read " + quoted(path) + ": " + errno_text());
  } else if (!S_ISREG(st.st_mode)) {
    refuse(quoted(path) + " is " + kind_of(st.st_mode) + ", not an exported file");
  } else if (static_cast<std::uintmax_t>(st.st_size) > kLargestExport_bytes) {
    refuse(quoted(path) + " is larger than 256 MiB, more than any export of this program");
  } else {
    // The file may grow while it is read: no more than the limit is taken.
    std::string text;
    // The spare byte lets the end be seen without growing the buffer: for 100 bytes the buffer is
    // 101, the first read can fill 100 and the next returns 0.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (true) {
      if (got == text.size()) {
        // The buffer never grows past the limit plus one byte, so a full buffer of that size
        // proves the file too large.
        if (text.size() > kLargestExport_bytes) break;
        text.resize(std::min(text.size() * 2, kLargestExport_bytes + 1));
      }
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        refuse("cannot read " + quoted(path) + ": " + errno_text());
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (!refused && got > kLargestExport_bytes) {
      refuse(quoted(path) + " is larger than 256 MiB, more than any export of this program");
    } else if (!refused) {
      text.resize(got);
      out = std::move(text);
    }
  }
  ::close(fd);
  return out;
}

std::optional<OutputFile> OutputFile::prepare(const std::string& path, std::string& error) {
  OutputFile out;
  out.path_ = path;
  struct stat st {};
  mode_t mode = 0;
  // lstat() sees a link itself, where stat() would show only what it leads to.
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      // A dangling link makes stat() fail and is refused as well.
      if (::stat(path.c_str(), &target) != 0 || !is_stream(target.st_mode)) {
        error = quoted(path) +
                " is a symbolic link; it is not followed to replace the file it points "
                "to: give that file's path instead";
        return std::nullopt;
      }
      st = target;
    }
    if (is_stream(st.st_mode)) {
      // A FIFO or device is written to directly when the report ends;
      // there is no previous file to keep.
      if (::access(path.c_str(), W_OK) != 0) {
        error = "cannot write " + quoted(path) + ": " + errno_text();
        return std::nullopt;
      }
      return out;
    }
    if (!S_ISREG(st.st_mode)) {
      error =
          quoted(path) + " is " + kind_of(st.st_mode) + ": an export is written as a regular file";
      return std::nullopt;
    }
    // A file its owner made read-only is not replaced behind its back.
    if (::access(path.c_str(), W_OK) != 0) {
      error = "cannot write " + quoted(path) + ": " + errno_text();
      return std::nullopt;
    }
    // Keeps the permission bits only; set-user-ID, set-group-ID and sticky bits are not carried
    // over.
    mode = st.st_mode & 0777;
  } else if (errno != ENOENT) {
    error = "cannot write " + quoted(path) + ": " + errno_text();
    return std::nullopt;
  } else {
    // umask() can be read only by setting it, so it is put back at once. A mask of 022 gives a new
    // file 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string pattern = directory_of(path) + "/." + name_of(path) + ".XXXXXX";
  // Being in the target's directory keeps the later rename() within one directory. mkostemp()
  // fills in the X's in place and creates the file for its owner alone, hence the fchmod() below.
  out.fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (out.fd_ < 0) {
    error = "cannot write " + quoted(path) + ": " + errno_text();
    return std::nullopt;
  }
  // Set only once the file exists; from here an early return lets the destructor close and remove
  // it.
  out.temporary_ = pattern;
  if (::fchmod(out.fd_, mode) != 0) {
    error = "cannot write " + quoted(path) + ": " + errno_text();
    return std::nullopt;
  }
  return out;
}

// The source is emptied explicitly, or its destructor would close the descriptor and delete the
// temporary file that now belong to the new object. prepare() relies on this when it returns its
// local object.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
  other.temporary_.clear();
  other.fd_ = -1;
}

OutputFile::~OutputFile() {
  close_quietly(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

// To be called once: afterwards temporary_ is empty, which would select the direct write.
bool OutputFile::commit(const std::string& text, std::string& error) {
  if (temporary_.empty()) {
    // Without O_CREAT, a device or FIFO that has gone since prepare() is an error and not a new
    // regular file.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    const bool written = fd >= 0 && write_all(fd, text);
    const int saved = errno;
    close_quietly(fd);
    errno = saved;
    if (!written) error = "cannot write " + quoted(path_) + ": " + errno_text();
    return written;
  }
  // The data is synced before the rename, so that the path is not switched to content that has yet
  // to reach the disk.
  bool done = write_all(fd_, text) && ::fsync(fd_) == 0;
  int saved = errno;
  // close() can report a late write error. It counts only if nothing failed before, so the first
  // cause is the one reported.
  if (::close(fd_) != 0 && done) {
    done = false;
    saved = errno;
  }
  // Cleared even when close() failed, so the destructor does not close a number that may have been
  // reused.
  fd_ = -1;
  if (done && ::rename(temporary_.c_str(), path_.c_str()) == 0) {
    temporary_.clear();
    return true;
  }
  // If done still holds, it was the rename that failed; its errno is taken before unlink() can
  // change it.
  if (done) saved = errno;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  error = "cannot write " + quoted(path_) + ": " + std::strerror(saved) +
          "; what was there is left as it was";
  return false;
}

std::optional<std::string> make_temporary_directory(std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  const bool given = tmp != nullptr && *tmp != '\0';
  const std::string parent = given ? tmp : "/tmp";
  std::string pattern = parent + "/zembench-report.XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) return pattern;
  error = "cannot make a temporary directory in " + quoted(parent) +
          (given ? " (the directory TMPDIR names)" : "") + ": " + errno_text() +
          (given ? "; set TMPDIR to a directory that can be written, or unset it" : "");
  return std::nullopt;
}

// Each output is compared with the outputs before it, which covers each pair once, and then with
// the inputs. Inputs are not compared with each other, so one file may be given twice as input.
bool outputs_are_apart(const std::vector<std::string>& outputs,
                       const std::vector<std::string>& inputs, std::string& error) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string id = identity_of(outputs[i]);
    for (std::size_t j = 0; j < i; ++j) {
      if (identity_of(outputs[j]) == id) {
        error = quoted(outputs[j]) + " and " + quoted(outputs[i]) +
                " are the same file: give each output a file of its own";
        return false;
      }
    }
    for (const std::string& input : inputs) {
      if (identity_of(input) == id) {
        error = "the output " + quoted(outputs[i]) + " is the input " + quoted(input) +
                ": it would be overwritten; write the output to another file";
        return false;
      }
    }
  }
  return true;
}

}  // namespace zembench::report
