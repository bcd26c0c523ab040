#pragma once
// The files the report reads and writes: exports given to --compare, read
// only when they are regular files of a bounded size, and exports written
// to a temporary file beside their target that replaces it only when it
// is complete.
#include <sys/types.h>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zembench::report {

inline constexpr std::size_t kLargestExport_bytes = std::size_t{256} << 20;  // 256 MiB

// The whole text of an export.  A FIFO, a device, a directory or a socket
// is refused by its kind without being read (the open does not wait for a
// FIFO's writer), and so is a file larger than kLargestExport_bytes.  A
// UTF-8 byte-order mark at the start is left out.
std::optional<std::string> read_export_file(const std::string& path, std::string& error);

// An export to be written.  prepare() checks the path and the directory
// beside it, so that a path that cannot be written is found before any
// run; commit() writes the text to a temporary file in that directory,
// flushes it to the disk and renames it over the path.  Until then, and
// when writing fails, the file at the path is left as it was.
//
// The temporary file has no name while it is written (O_TMPFILE) where the
// file system allows it, so that nothing of it is left however the program
// ends; it is linked under a name beside the target just before the
// rename.  Elsewhere it is made at commit() and removed when writing
// fails.  While it has a name the signals that end a program are held off,
// so that it is renamed or removed before one can act; SIGKILL in that
// moment can still leave it.
//
// At the path a regular file is replaced, the new one taking its
// permissions; a symbolic link is not followed to replace its target and
// is refused, unless it leads to a FIFO or character device (such as
// /dev/stdout), which, like a FIFO or character device at the path
// itself, is written to directly; a directory or another kind of file is
// refused.
class OutputFile {
 public:
  // The kind of temporary file; named ones only for the tests of that way.
  enum class Temporary { kUnnamedWherePossible, kNamed };
  static std::optional<OutputFile> prepare(const std::string& path, std::string& error,
                                           Temporary temporary = Temporary::kUnnamedWherePossible);
  bool commit(const std::string& text, std::string& error);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  const std::string& path() const { return path_; }

 private:
  OutputFile() = default;
  std::string temporary_pattern() const;

  std::string path_;
  int fd_ = -1;  // the unnamed temporary file, where there is one
  mode_t mode_ = 0;
  bool direct_ = false;  // a FIFO or device, written to straight
};

// A fresh private directory "zembench-report.XXXXXX" in $TMPDIR, or in
// /tmp when TMPDIR is unset or empty.  The error names the directory, and
// TMPDIR when it came from there.
std::optional<std::string> make_temporary_directory(std::string& error);

// Refuses two outputs to one file, and an output that is one of the
// inputs: the same file by device and inode where it exists, the same
// directory and name where it does not yet.
bool outputs_are_apart(const std::vector<std::string>& outputs,
                       const std::vector<std::string>& inputs, std::string& error);

}  // namespace zembench::report
