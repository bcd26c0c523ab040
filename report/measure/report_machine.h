#pragma once
// The PC the report runs the kernels on: the emulated colour adapter with
// no screen behind it, a DOS whose console goes to the null device and
// whose files go to one directory, a BIOS clock that remembers when it was
// read.  It watches what the kernels leave behind so that every run can be
// checked.  While a kernel runs the watching adds no system call and no
// computation: it only keeps the bytes the test file and standard output
// were given, the columns of the printed lines and the last picture, and
// the checks look at them after the run.
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/emu/video_adapter.h"
#include "platform/host/host_files.h"
#include "platform/pc.h"
#include "platform/printed_lines.h"
#include "report/measure/checks.h"
#include "report/measure/run_directory_fault.h"

namespace zembench::report {

using SteadyClock = std::chrono::steady_clock;

// Bytes kept for the checks after a run, in a buffer sized once: what
// falls beyond its end is only counted, so that keeping them never
// allocates and costs a store or a copy.
class KeptBytes {
 public:
  explicit KeptBytes(std::size_t capacity) : bytes_(capacity) {}
  // The bytes at a position, as a write at a file pointer puts them.
  void put(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    // A file written past its end reads as zeros in the gap.
    if (at > length_ && length_ < bytes_.size()) {
      std::fill(
          bytes_.begin() + static_cast<std::ptrdiff_t>(length_),
          bytes_.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(at, bytes_.size())),
          std::uint8_t{0});
    }
    if (at < bytes_.size()) {
      const std::size_t room = bytes_.size() - static_cast<std::size_t>(at);
      if (bytes.size() == 1) {
        bytes_[static_cast<std::size_t>(at)] = bytes[0];
      } else {
        std::memcpy(bytes_.data() + at, bytes.data(), std::min(room, bytes.size()));
      }
    }
    length_ = std::max<std::uint64_t>(length_, at + bytes.size());
  }
  void append(std::span<const std::uint8_t> bytes) { put(length_, bytes); }
  void clear() { length_ = 0; }
  // Everything put, kept or not.
  std::uint64_t length() const { return length_; }
  // The bytes kept: all of them, or the first capacity() of more.
  std::string_view kept() const {
    return {reinterpret_cast<const char*>(bytes_.data()),
            static_cast<std::size_t>(std::min<std::uint64_t>(length_, bytes_.size()))};
  }
  std::size_t capacity() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t length_ = 0;
};

// The DOS files of a run: the host's files on the run directory, which it
// holds and passes every call to, watching the test file on the way.  It notes the name of the file
// a create made, a name that was taken, and every write, close or create that the directory
// refused.  The bytes each write to the test file stored are kept where the file pointer stood (a
// copy in memory, no system call), so that after the run the file's content as it was at its delete
// can be checked byte for byte.
class RunDirectoryFiles final : public DosFiles {
 public:
  explicit RunDirectoryFiles(int dir_fd);
  ~RunDirectoryFiles() override;
  RunDirectoryFiles(const RunDirectoryFiles&) = delete;
  RunDirectoryFiles& operator=(const RunDirectoryFiles&) = delete;

  // Watched on the way to the host's files.
  DosResult<DosHandle> create(std::string_view name, std::uint16_t attributes) override;
  DosResult<std::uint16_t> write(DosHandle handle, std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint32_t> seek(DosHandle handle, SeekOrigin origin, std::int32_t offset) override;
  DosResult<std::uint16_t> close(DosHandle handle) override;
  DosResult<std::uint16_t> remove(std::string_view name) override;
  // Passed on unchanged.
  DosResult<std::uint16_t> read(DosHandle handle, std::span<std::uint8_t> buffer) override {
    return host_.read(handle, buffer);
  }
  DosResult<std::uint16_t> device_info(DosHandle handle) override {
    return host_.device_info(handle);
  }
  DosResult<std::uint16_t> get_attributes(std::string_view name) override {
    return host_.get_attributes(name);
  }
  void set_transfer_address(DiskTransferArea* dta) override { host_.set_transfer_address(dta); }
  DosResult<std::uint16_t> find_first(std::string_view pattern, std::uint16_t attributes) override {
    return host_.find_first(pattern, attributes);
  }
  DosResult<std::uint16_t> find_next() override { return host_.find_next(); }
  std::optional<NamedEntry> entry_named(std::string_view name) override {
    return host_.entry_named(name);
  }
  CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) override {
    return host_.set_critical_error_handler(std::move(handler));
  }
  void close_all() { host_.close_all(); }

  // The test file's bytes kept; a larger file is wrong and its excess is
  // only counted, so that no write of a run allocates.
  static constexpr std::size_t kFileBytesKept = 64 * 1024;

  // Observations since the last reset; file().content refers to bytes kept
  // here until the next reset.
  void reset_observations();
  const FileObservation& file() const { return file_; }
  // Did the run create a file, and is one it created still there?  None
  // after a run that created no file or deleted what it created; otherwise
  // one stat.
  bool created_file_left();
  // Is a file of this name (in any case) in the run directory?
  bool file_present(std::string_view name);
  // A file operation of this run that the run directory refused, told
  // apart by trying a file of the test file's size beside it: full, not
  // writable, or a name another process's file took.
  std::optional<RunDirectoryFault> directory_fault(std::string_view test_file);
  // Removes the test file this run created when it is still there and
  // still the same file (device and inode); a file that took its place
  // is somebody else's and stays.
  void remove_own_file();

 private:
  HostFiles host_;
  int dir_fd_;
  std::string created_name_;
  std::optional<DosHandle> created_handle_;
  bool file_refused_ = false;
  std::string name_taken_;
  KeptBytes content_;
  std::uint64_t position_ = 0;  // the test file's pointer
  FileObservation file_{};
};

// The console handles go to the null device, still one write request per
// byte as on a character device, and every byte written to standard output
// is kept for the check.  File handles and names go to RunDirectoryFiles.
class NullConsoleDos final : public Dos {
 public:
  explicit NullConsoleDos(int dir_fd);
  ~NullConsoleDos() override;
  NullConsoleDos(const NullConsoleDos&) = delete;
  NullConsoleDos& operator=(const NullConsoleDos&) = delete;

  DosTime get_time() override;
  std::vector<std::string> environment() override { return {}; }
  [[noreturn]] void terminate(std::uint8_t exit_code) override;

  // Observations since the last reset.
  void reset_observations();
  // What standard output was given: all of it, or the first
  // kConsoleBytesKept bytes of more.
  std::string_view console() const { return console_.kept(); }
  static constexpr std::size_t kConsoleBytesKept = 64 * 1024;
  const FileObservation& file() const { return files_.file(); }
  bool file_present(std::string_view name) { return files_.file_present(name); }
  bool created_file_left() { return files_.created_file_left(); }
  void close_all_files() { files_.close_all(); }
  std::optional<RunDirectoryFault> directory_fault(std::string_view test_file) {
    return files_.directory_fault(test_file);
  }
  void remove_own_file() { files_.remove_own_file(); }
  // The run directory's files, for a layer put in front of them.
  RunDirectoryFiles& run_directory_files() { return files_; }
  // Puts a layer of files between the programs and the run directory
  // (which the layer passes on to, as a test's planted fault does); null
  // takes it away again.  The layer stays the caller's.
  void put_in_front(DosFiles* front) { front_ = front != nullptr ? front : &files_; }

 private:
  DosResult<std::uint16_t> console_read(DosHandle handle, std::span<std::uint8_t> buffer) override;
  DosResult<std::uint16_t> console_write(DosHandle handle,
                                         std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> console_device_info(DosHandle handle) override;
  DosResult<std::uint16_t> console_close(DosHandle handle) override;
  DosResult<std::uint32_t> console_seek(DosHandle handle, SeekOrigin origin,
                                        std::int32_t offset) override;
  DosFiles& files() override { return *front_; }

  RunDirectoryFiles files_;
  DosFiles* front_ = &files_;
  int null_fd_;
  KeptBytes console_;
};

// What a kernel that ends the program would have done: the report has no
// program to end, so it stops the run.
struct TerminateRequested {
  std::uint8_t exit_code;
};

// int 1Ah on the real time of day, counted on from the monotonic clock; it
// notes the monotonic time of its first and last reading.
class RecordingBiosClock final : public BiosClock {
 public:
  RecordingBiosClock();
  std::uint32_t read_tick_count() override;
  void reset() { reads_ = 0; }
  int reads() const { return reads_; }
  SteadyClock::duration first_to_last() const { return last_ - first_; }

 private:
  SteadyClock::time_point origin_;
  double origin_seconds_since_midnight_ = 0;
  SteadyClock::time_point first_{}, last_{};
  int reads_ = 0;
};

// No keys: the kernels never read the keyboard.
class NoKeyboard final : public Keyboard {
 public:
  bool key_waiting() override { return false; }
  Key read_key() override { return Key{0, 0, true}; }
};

// The retrace bit is always set, so a retrace wait costs one status read.
class AlwaysRetrace final : public RetraceSource {
 public:
  bool in_retrace() override { return true; }
};

// Shows nothing.  It takes the machine's printed lines and notes the column
// of every line advance of the printer, the first kLineColumnsKept of them,
// and each time the adapter leaves mode 6 it keeps the picture: it takes
// the display memory and gives the adapter a buffer of its own in
// exchange, which the mode set then clears as it would have cleared the
// picture.  The pixels are counted only when asked for, after the run.
class CheckingPresenter final : public VideoPresenter, public PrintedLines {
 public:
  explicit CheckingPresenter(VideoAdapter& video);
  void before_mode_set(const VideoAdapter& adapter, std::uint8_t new_mode) override;
  void line_advance(int row, int column) override;

  void reset();
  // How often mode 6 was left, and the pixels of the last picture kept.
  PixelObservation pixels() const;
  // Edition 1's text benchmark advances 1002 lines; room for more shows a
  // kernel that prints too many.
  static constexpr std::size_t kLineColumnsKept = 4096;
  const std::vector<int>& line_columns() const { return columns_; }
  // More line advances came than were kept: line_columns() is not all.
  bool columns_overflowed() const { return overflowed_; }

 private:
  VideoAdapter& video_;
  std::vector<std::uint8_t> picture_;
  int mode6_exits_ = 0;
  std::vector<int> columns_;
  bool overflowed_ = false;
};

class ReportMachine {
 public:
  explicit ReportMachine(int dir_fd);
  ReportMachine(const ReportMachine&) = delete;
  ReportMachine& operator=(const ReportMachine&) = delete;

  Pc& pc() { return pc_; }
  // The checks take edition 1's line ends from the printer.
  PrintedLines& printed_lines() { return presenter; }
  void reset_observations();
  // The 25 rows of the visible text page, trailing blanks removed; only
  // rows from..to-1 are read, the others left empty (a check after every
  // run reads the few rows it looks at).
  std::vector<std::string> screen_rows(std::size_t from = 0,
                                       std::size_t to = kTextRows) const;

  NullConsoleDos dos;
  RecordingBiosClock clock;
  NoKeyboard keyboard;
  AlwaysRetrace retrace;
  VideoAdapter video;
  CheckingPresenter presenter;

 private:
  Pc pc_;
};

}  // namespace zembench::report
