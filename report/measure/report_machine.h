#pragma once
// The PC the report runs the kernels on: the emulated colour adapter with
// no screen behind it, a DOS whose console goes to the null device and
// whose files go to one directory, a BIOS clock that remembers when it was
// read.  It watches what the kernels leave behind so that every run can be
// checked, and times its own watching so that the runner can take it off.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/emu/video_adapter.h"
#include "platform/host/host_files.h"
#include "platform/pc.h"
#include "report/measure/checks.h"
#include "report/measure/run_directory_fault.h"

namespace zembench::report {

using SteadyClock = std::chrono::steady_clock;

// Time the report spends on its own checks inside a measured interval.
struct CheckTime {
  SteadyClock::duration spent{};
};

// The DOS files of a run: HostFiles on the run directory, watching the test
// file.  It notes the name and identity of the file a create made, a name
// that was taken, and every write, close or create that the directory
// refused; just before the test file is deleted its size on disk is taken.
class RunDirectoryFiles final : public HostFiles {
 public:
  RunDirectoryFiles(int dir_fd, CheckTime& check_time);
  ~RunDirectoryFiles() override;
  RunDirectoryFiles(const RunDirectoryFiles&) = delete;
  RunDirectoryFiles& operator=(const RunDirectoryFiles&) = delete;

  DosResult<DosHandle> create(std::string_view name, std::uint16_t attributes) override;
  DosResult<std::uint16_t> write(DosHandle handle, std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> close(DosHandle handle) override;
  DosResult<std::uint16_t> remove(std::string_view name) override;

  // Observations since the last reset.
  void reset_observations();
  const FileObservation& file() const { return file_; }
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
  bool own_file_present();

  int dir_fd_;
  CheckTime& check_time_;
  std::string created_name_;
  dev_t created_device_ = 0;
  ino_t created_inode_ = 0;
  bool file_refused_ = false;
  std::string name_taken_;
  FileObservation file_{};
};

// The console handles go to the null device, still one write request per
// byte as on a character device, and every byte written to standard output
// is kept for the check.  File handles and names go to RunDirectoryFiles.
class NullConsoleDos final : public Dos {
 public:
  NullConsoleDos(int dir_fd, CheckTime& check_time);
  ~NullConsoleDos() override;
  NullConsoleDos(const NullConsoleDos&) = delete;
  NullConsoleDos& operator=(const NullConsoleDos&) = delete;

  DosTime get_time() override;
  std::vector<std::string> environment() override { return {}; }
  [[noreturn]] void terminate(std::uint8_t exit_code) override;

  // Observations since the last reset.
  void reset_observations();
  const std::string& console() const { return console_; }
  const FileObservation& file() const { return files_.file(); }
  bool file_present(std::string_view name) { return files_.file_present(name); }
  void close_all_files() { files_.close_all(); }
  std::optional<RunDirectoryFault> directory_fault(std::string_view test_file) {
    return files_.directory_fault(test_file);
  }
  void remove_own_file() { files_.remove_own_file(); }

 private:
  DosResult<std::uint16_t> console_read(DosHandle handle, std::span<std::uint8_t> buffer) override;
  DosResult<std::uint16_t> console_write(DosHandle handle,
                                         std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> console_device_info(DosHandle handle) override;
  DosResult<std::uint16_t> console_close(DosHandle handle) override;
  DosResult<std::uint32_t> console_seek(DosHandle handle, SeekOrigin origin,
                                        std::int32_t offset) override;
  DosFiles& files() override { return files_; }

  RunDirectoryFiles files_;
  int null_fd_;
  std::string console_;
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
// and, each time the adapter leaves mode 6, counts the pixels of the picture.
class CheckingPresenter final : public VideoPresenter, public PrintedLines {
 public:
  CheckingPresenter(DisplayMemory& display, CheckTime& check_time);
  void before_mode_set(const VideoAdapter& adapter, std::uint8_t new_mode) override;
  void line_advance(int row, int column) override;

  void reset();
  const PixelObservation& pixels() const { return pixels_; }
  // Edition 1's text benchmark advances 1002 lines; room for more shows a
  // kernel that prints too many.
  static constexpr std::size_t kLineColumnsKept = 4096;
  const std::vector<int>& line_columns() const { return columns_; }
  // More line advances came than were kept: line_columns() is not all.
  bool columns_overflowed() const { return overflowed_; }

 private:
  DisplayMemory& display_;
  CheckTime& check_time_;
  PixelObservation pixels_{};
  std::vector<int> columns_;
  bool overflowed_ = false;
};

class ReportMachine {
 public:
  explicit ReportMachine(int dir_fd);
  ReportMachine(const ReportMachine&) = delete;
  ReportMachine& operator=(const ReportMachine&) = delete;

  Pc& pc() { return pc_; }
  void reset_observations();
  // The 25 rows of the visible text page, trailing blanks removed.
  std::vector<std::string> screen_rows() const;

  CheckTime check_time;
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
