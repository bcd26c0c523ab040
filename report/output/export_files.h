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
// FIFO's writer), and so is a file larger than kLargestExport_bytes.
std::optional<std::string> read_export_file(const std::string& path, std::string& error);

// An export to be written.  prepare() checks the path and makes the
// temporary file beside it, so that a path that cannot be written is found
// before any run; commit() writes the text, flushes it to the disk and
// renames the temporary file over the path.  Until then, and when writing
// fails, the file at the path is left as it was; the temporary file is
// removed when the object goes without a commit.
//
// At the path a regular file is replaced, the new one taking its
// permissions; a symbolic link is not followed to replace its target and
// is refused, unless it leads to a FIFO or character device (such as
// /dev/stdout), which, like a FIFO or character device at the path
// itself, is written to directly; a directory or another kind of file is
// refused.
class OutputFile {
 public:
  static std::optional<OutputFile> prepare(const std::string& path, std::string& error);
  bool commit(const std::string& text, std::string& error);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  const std::string& path() const { return path_; }

 private:
  OutputFile() = default;

  std::string path_;
  std::string temporary_;  // empty when writing straight to the path
  int fd_ = -1;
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
