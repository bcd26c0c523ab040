#include "report/output/files/export_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "report/model/utf8.h"

namespace zembench::report {
namespace {

std::string quoted(const std::string& path) { return "'" + printable(path) + "'"; }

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

// What a failed write says; a file-size limit (as set with ulimit -f) is
// named as such.
std::string write_error_text(int error_number) {
  if (error_number == EFBIG)
    return std::string(std::strerror(EFBIG)) + ": the file-size limit (ulimit -f) was reached";
  return std::strerror(error_number);
}

// A name from the pattern, its trailing X's made random.
std::string random_name(std::string pattern) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (std::size_t at = pattern.size(); at > 0 && pattern[at - 1] == 'X'; --at)
    pattern[at - 1] = kLetters[pick(random)];
  return pattern;
}

constexpr int kLinkAttempts = 100;

// Holds off the signals that end a program for the life of the object.
class BlockedStopSignals {
 public:
  BlockedStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ})
      sigaddset(&stop, signal_number);
    sigprocmask(SIG_BLOCK, &stop, &previous_);
  }
  ~BlockedStopSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedStopSignals(const BlockedStopSignals&) = delete;
  BlockedStopSignals& operator=(const BlockedStopSignals&) = delete;

 private:
  sigset_t previous_;
};

bool is_stream(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

void close_quietly(int fd) {
  if (fd >= 0) ::close(fd);
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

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
  if (::stat(path.c_str(), &st) == 0) {
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  char resolved[PATH_MAX];
  if (::realpath(directory_of(path).c_str(), resolved) != nullptr) {
    return std::string("path ") + resolved + "/" + name_of(path);
  }
  return "path " + path;
}

}  // namespace

std::optional<std::string> read_export_file(const std::string& path, std::string& error) {
  bool refused = false;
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
  if (::fstat(fd, &st) != 0) {
    refuse("cannot read " + quoted(path) + ": " + errno_text());
  } else if (!S_ISREG(st.st_mode)) {
    refuse(quoted(path) + " is " + kind_of(st.st_mode) + ", not an exported file");
  } else if (static_cast<std::uintmax_t>(st.st_size) > kLargestExport_bytes) {
    refuse(quoted(path) + " is larger than 256 MiB, more than any export of this program");
  } else {
    // The file may grow while it is read: no more than the limit is taken.
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (true) {
      if (got == text.size()) {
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
      // A byte-order mark, as some editors write at the start of UTF-8,
      // is no part of the JSON text.
      constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
      if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
      out = std::move(text);
    }
  }
  ::close(fd);
  return out;
}

std::optional<OutputFile> OutputFile::prepare(const std::string& path, std::string& error,
                                              Temporary temporary) {
  OutputFile out;
  out.path_ = path;
  struct stat st {};
  mode_t mode = 0;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      struct stat target {};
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
      out.direct_ = true;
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
    mode = st.st_mode & 0777;
  } else if (errno != ENOENT) {
    error = "cannot write " + quoted(path) + ": " + errno_text();
    return std::nullopt;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  out.mode_ = mode;
  // An unnamed file in the target's directory, where the file system has
  // them: nothing of it can be left behind, whatever ends the program.
  if (temporary == Temporary::kUnnamedWherePossible) {
    out.fd_ = ::open(directory_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (out.fd_ >= 0) {
      if (::fchmod(out.fd_, mode) != 0) {
        error = "cannot write " + quoted(path) + ": " + errno_text();
        return std::nullopt;
      }
      return out;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      error = "cannot write " + quoted(path) + ": " + errno_text();
      return std::nullopt;
    }
  }
  // Elsewhere a named one is made when the text is written; one made now
  // and removed at once finds a directory that cannot be written before
  // any run.
  std::string pattern = out.temporary_pattern();
  const int probe = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (probe < 0) {
    error = "cannot write " + quoted(path) + ": " + errno_text();
    return std::nullopt;
  }
  ::unlink(pattern.c_str());
  ::close(probe);
  return out;
}

std::string OutputFile::temporary_pattern() const {
  return directory_of(path_) + "/." + name_of(path_) + ".XXXXXX";
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), mode_(other.mode_), direct_(other.direct_) {
  other.fd_ = -1;
}

OutputFile::~OutputFile() { close_quietly(fd_); }

bool OutputFile::commit(const std::string& text, std::string& error) {
  if (direct_) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    const bool written = fd >= 0 && write_all(fd, text);
    const int saved = errno;
    close_quietly(fd);
    errno = saved;
    if (!written) error = "cannot write " + quoted(path_) + ": " + write_error_text(errno);
    return written;
  }
  // While the file has a name of its own, the signals that end a program
  // wait, so that it is renamed or removed before one can act.
  const BlockedStopSignals blocked;
  std::string temporary;
  int saved = 0;
  bool done = false;
  if (fd_ >= 0) {
    done = write_all(fd_, text) && ::fsync(fd_) == 0;
    saved = errno;
    // Linked under a random name beside the target, then renamed over it:
    // a link cannot replace a file.
    if (done) {
      done = false;
      const std::string unnamed = "/proc/self/fd/" + std::to_string(fd_);
      for (int attempt = 0; attempt < kLinkAttempts && !done; ++attempt) {
        temporary = random_name(temporary_pattern());
        done = ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, temporary.c_str(),
                        AT_SYMLINK_FOLLOW) == 0;
        saved = errno;
        if (!done) temporary.clear();
        if (!done && saved != EEXIST) break;
      }
    }
  } else {
    temporary = temporary_pattern();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
      saved = errno;
      temporary.clear();
    } else {
      done = ::fchmod(fd, mode_) == 0 && write_all(fd, text) && ::fsync(fd) == 0;
      saved = errno;
      if (::close(fd) != 0 && done) {
        done = false;
        saved = errno;
      }
    }
  }
  close_quietly(fd_);
  fd_ = -1;
  if (done && ::rename(temporary.c_str(), path_.c_str()) == 0) return true;
  if (done) saved = errno;
  if (!temporary.empty()) ::unlink(temporary.c_str());
  error = "cannot write " + quoted(path_) + ": " + write_error_text(saved) +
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
