#include "report/measure/report_machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "report/model/utf8.h"

namespace zembench::report {
namespace {

// The device information word of the null device: a character device
// (bit 7) that is the NUL device (bit 2).
constexpr std::uint16_t kNullDeviceInfo = kDeviceInfoCharDevice | 0x0004;
// The mode-6 picture: two banks of 8 KiB.
constexpr std::size_t kMode6_bytes = 2 * kHalfBankOffset;
// The larger of the two test files, edition 1's.
constexpr std::size_t kTrialFile_bytes = 22000;

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

double seconds_since_local_midnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec * 1e-9;
}

}  // namespace

NullConsoleDos::NullConsoleDos(int dir_fd)
    : files_(dir_fd),
      null_fd_(::open("/dev/null", O_WRONLY | O_CLOEXEC)),
      console_(kConsoleBytesKept) {
  if (null_fd_ < 0) throw std::runtime_error("cannot open /dev/null: " + error_text(errno));
}

NullConsoleDos::~NullConsoleDos() { ::close(null_fd_); }

DosTime NullConsoleDos::get_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return DosTime{static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
                 static_cast<std::uint8_t>(local.tm_sec),
                 static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}

void NullConsoleDos::terminate(std::uint8_t exit_code) { throw TerminateRequested{exit_code}; }

// No input: at its end.
DosResult<std::uint16_t> NullConsoleDos::console_read(DosHandle, std::span<std::uint8_t>) {
  return {0, dos_error::kNone};
}

DosResult<std::uint16_t> NullConsoleDos::console_write(DosHandle handle,
                                                       std::span<const std::uint8_t> bytes) {
  if (handle == kStdOut) console_.append(bytes);
  for (;;) {
    const ssize_t n = ::write(null_fd_, bytes.data(), bytes.size());
    if (n >= 0) return {static_cast<std::uint16_t>(n), dos_error::kNone};
    if (errno != EINTR) return {0, dos_error::kAccessDenied};
  }
}

DosResult<std::uint16_t> NullConsoleDos::console_device_info(DosHandle) {
  return {kNullDeviceInfo, dos_error::kNone};
}

DosResult<std::uint16_t> NullConsoleDos::console_close(DosHandle) { return {0, dos_error::kNone}; }

// The null device keeps no file pointer, and its handles are none of the
// files' either: the move is refused as for any handle that is not a file's.
DosResult<std::uint32_t> NullConsoleDos::console_seek(DosHandle, SeekOrigin, std::int32_t) {
  return {0, dos_error::kInvalidHandle};
}

void NullConsoleDos::reset_observations() {
  console_.clear();
  files_.reset_observations();
}

RunDirectoryFiles::RunDirectoryFiles(int dir_fd)
    : host_(dir_fd), dir_fd_(dir_fd), content_(kFileBytesKept) {}

RunDirectoryFiles::~RunDirectoryFiles() {
  remove_own_file();
  close_all();
}

// A short count is how DOS says the disk is full.
DosResult<std::uint16_t> RunDirectoryFiles::write(DosHandle handle,
                                                  std::span<const std::uint8_t> bytes) {
  DosResult<std::uint16_t> r = host_.write(handle, bytes);
  if (!r.ok() || r.value < bytes.size()) file_refused_ = true;
  // The bytes stored go where the file pointer stood, as the file now
  // holds them.
  if (r.ok() && created_handle_ == handle) {
    content_.put(position_, bytes.first(r.value));
    position_ += r.value;
  }
  return r;
}

DosResult<std::uint32_t> RunDirectoryFiles::seek(DosHandle handle, SeekOrigin origin,
                                                 std::int32_t offset) {
  DosResult<std::uint32_t> r = host_.seek(handle, origin, offset);
  if (r.ok() && created_handle_ == handle) position_ = r.value;
  return r;
}

DosResult<DosHandle> RunDirectoryFiles::create(std::string_view name, std::uint16_t attributes) {
  DosResult<DosHandle> r = host_.create(name, attributes);
  if (r.ok()) {
    ++file_.creates_seen;
    created_name_ = name;
    created_handle_ = r.value;
    position_ = 0;
    content_.clear();
  } else if (r.error == dos_error::kFileExists) {
    name_taken_ = name;
  } else {
    file_refused_ = true;
  }
  return r;
}

DosResult<std::uint16_t> RunDirectoryFiles::close(DosHandle handle) {
  DosResult<std::uint16_t> r = host_.close(handle);
  if (!r.ok()) file_refused_ = true;
  if (created_handle_ == handle) created_handle_.reset();
  return r;
}

// The size and content at the delete request are what the writes left:
// nothing needs to be asked of the directory.
DosResult<std::uint16_t> RunDirectoryFiles::remove(std::string_view name) {
  if (!created_name_.empty() && same_name(name, created_name_)) {
    ++file_.deletes_seen;
    file_.size_before_delete = content_.length();
    file_.content = content_.kept();
  }
  return host_.remove(name);
}

void RunDirectoryFiles::reset_observations() {
  created_name_.clear();
  created_handle_.reset();
  position_ = 0;
  content_.clear();
  file_refused_ = false;
  name_taken_.clear();
  file_ = FileObservation{};
}

bool RunDirectoryFiles::created_file_left() {
  return file_.creates_seen != 0 && host_.created_file_present();
}

std::optional<RunDirectoryFault> RunDirectoryFiles::directory_fault(std::string_view test_file) {
  // A kernel that finds the name taken may not even try to create its file.
  if (name_taken_.empty() && file_present(test_file) && !host_.created_file_present())
    name_taken_ = test_file;
  if (!name_taken_.empty())
    return RunDirectoryFault{RunDirectoryFault::Kind::kNameTaken, 0,
                             name_on_disk(dir_fd_, name_taken_)};
  if (!file_refused_) return std::nullopt;
  // The trial file is as large as edition 1's test file and is made while
  // what the run left still takes its room.
  const std::string trial = ".zembench-report-trial-" + std::to_string(::getpid());
  RunDirectoryFault fault{RunDirectoryFault::Kind::kWriteFailed, 0, created_name_};
  const int fd =
      openat(dir_fd_, trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    fault.error_number = errno;
  } else {
    const std::vector<char> zeros(kTrialFile_bytes, 0);
    std::size_t written = 0;
    while (written < zeros.size()) {
      const ssize_t n = ::write(fd, zeros.data() + written, zeros.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fault.error_number = n < 0 ? errno : ENOSPC;
        break;
      }
      written += static_cast<std::size_t>(n);
    }
    if (fault.error_number == 0 && ::fsync(fd) != 0) fault.error_number = errno;
    if (::close(fd) != 0 && fault.error_number == 0) fault.error_number = errno;
    unlinkat(dir_fd_, trial.c_str(), 0);
  }
  // A file-size limit (ulimit -f) stops the test file as a full disk does.
  if (fault.error_number == ENOSPC || fault.error_number == EDQUOT || fault.error_number == EFBIG) {
    fault.kind = RunDirectoryFault::Kind::kFull;
  } else if (fault.error_number != 0) {
    fault.kind = RunDirectoryFault::Kind::kNotWritable;
  }
  return fault;
}

namespace {

// Where a directory is one of the kernel's views rather than files on a
// disk, a clause that says so: no test file can be made there.
std::string kernel_view_text(const std::string& directory) {
  constexpr long kProcMagic = 0x9fa0, kSysfsMagic = 0x62656572;
  struct statfs fs {};
  if (statfs(directory.c_str(), &fs) != 0) return "";
  if (fs.f_type == kProcMagic)
    return "; it is the kernel's view of its processes (a proc file system), not a directory of "
           "files: give a directory on a disk";
  if (fs.f_type == kSysfsMagic)
    return "; it is the kernel's view of its devices (a sysfs file system), not a directory of "
           "files: give a directory on a disk";
  return "";
}

}  // namespace

std::string name_on_disk(int dir_fd, const std::string& name) {
  std::string found = name;
  const int listed = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (listed < 0) return found;
  DIR* entries = fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return found;
  }
  rewinddir(entries);
  while (const dirent* e = readdir(entries)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) found = e->d_name;
  }
  closedir(entries);
  return found;
}

std::string error_text(int error_number) {
  std::string text = std::strerror(error_number);
  rlimit limit{};
  if (error_number == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0)
    text += " (this process may have " + std::to_string(limit.rlim_cur) +
            " open at once, as ulimit -n sets)";
  if (error_number == EFBIG) text += ": the file-size limit (ulimit -f) was reached";
  return text;
}

std::string describe(const RunDirectoryFault& fault, const std::string& directory) {
  const std::string dir = "the run directory '" + printable(directory) + "'";
  switch (fault.kind) {
    case RunDirectoryFault::Kind::kFull:
      return dir + " is full: the test file '" + printable(fault.name) +
             "' could not be written (" + error_text(fault.error_number) + ")";
    case RunDirectoryFault::Kind::kNotWritable:
      return dir + " cannot be written: " + error_text(fault.error_number) +
             kernel_view_text(directory);
    case RunDirectoryFault::Kind::kNameTaken:
      return dir + " holds another process's test file '" + printable(fault.name) +
             "', made while this report ran; it is left alone: give each report a directory of its "
             "own";
    case RunDirectoryFault::Kind::kWriteFailed: break;
  }
  return dir + " refused a write of the test file '" + printable(fault.name) + "'";
}

void RunDirectoryFiles::remove_own_file() {
  if (file_.creates_seen == 0) return;
  host_.close_all();
  host_.remove_own_files();
  created_name_.clear();
  created_handle_.reset();
}

bool RunDirectoryFiles::file_present(std::string_view name) {
  return host_.get_attributes(name).ok();
}

RecordingBiosClock::RecordingBiosClock()
    : origin_(SteadyClock::now()), origin_seconds_since_midnight_(seconds_since_local_midnight()) {}

std::uint32_t RecordingBiosClock::read_tick_count() {
  const SteadyClock::time_point now = SteadyClock::now();
  if (reads_++ == 0) first_ = now;
  last_ = now;
  const double seconds =
      origin_seconds_since_midnight_ + std::chrono::duration<double>(now - origin_).count();
  return static_cast<std::uint32_t>(seconds * kTicksPerSecond) % kTicksPerDay;
}

CheckingPresenter::CheckingPresenter(VideoAdapter& video)
    : video_(video), picture_(kColourVideoBytes, 0) {
  columns_.reserve(kLineColumnsKept);
}

// Leaving mode 6, the picture is taken as it stands and the adapter goes on
// with the buffer kept from the picture before: an exchange of two
// pointers, where a copy would put work into the measured interval that
// the program does not do.
void CheckingPresenter::before_mode_set(const VideoAdapter& adapter, std::uint8_t) {
  if (!adapter.graphics()) return;
  ++mode6_exits_;
  video_.exchange_colour_memory(picture_);
}

PixelObservation CheckingPresenter::pixels() const {
  PixelObservation seen;
  seen.mode6_exits = mode6_exits_;
  if (mode6_exits_ > 0) {
    seen.last = count_square_pixels(
        std::span<const std::uint8_t>(picture_).first(std::min(picture_.size(), kMode6_bytes)));
  }
  return seen;
}

// Keeping the column costs a store; the vector never grows here.
void CheckingPresenter::line_advance(int, int column) {
  if (columns_.size() < columns_.capacity()) {
    columns_.push_back(column);
  } else {
    overflowed_ = true;
  }
}

void CheckingPresenter::reset() {
  mode6_exits_ = 0;
  columns_.clear();
  overflowed_ = false;
}

ReportMachine::ReportMachine(int dir_fd)
    : dos(dir_fd),
      video(AdapterAnswers::vga(), video_mode::kText80, retrace),
      presenter(video),
      pc_{dos, clock, keyboard, video, video} {
  video.set_presenter(&presenter);
}

void ReportMachine::reset_observations() {
  dos.reset_observations();
  clock.reset();
  presenter.reset();
}

// Read straight from the page's cells, two bytes each, the character first.
// Blanks in the normal attribute, which most of every row is, are passed
// over eight cells at a time.
std::vector<std::string> ReportMachine::screen_rows(std::size_t from, std::size_t to) const {
  static constexpr std::array<std::uint8_t, 2 * 80> kBlankRow = [] {
    std::array<std::uint8_t, 2 * 80> row{};
    for (std::size_t i = 0; i < row.size(); i += 2) {
      row[i] = ' ';
      row[i + 1] = kNormalAttribute;
    }
    return row;
  }();
  std::vector<std::string> rows(kTextRows);
  const std::span<const std::uint8_t> page = video.text_page();
  const std::size_t columns = std::min<std::size_t>(page.size() / kTextRows / 2, 80);
  for (std::size_t r = from; r < std::min(to, rows.size()) && columns > 0; ++r) {
    const std::uint8_t* cells = page.data() + r * columns * 2;
    if (std::memcmp(cells, kBlankRow.data(), columns * 2) == 0) continue;
    std::size_t used = columns;
    constexpr std::size_t kCellsAtOnce = 8;
    while (used >= kCellsAtOnce &&
           std::memcmp(cells + (used - kCellsAtOnce) * 2, kBlankRow.data(), kCellsAtOnce * 2) == 0)
      used -= kCellsAtOnce;
    while (used > 0 && (cells[(used - 1) * 2] == ' ' || cells[(used - 1) * 2] == '\0')) --used;
    rows[r].resize(used);
    for (std::size_t c = 0; c < used; ++c) rows[r][c] = static_cast<char>(cells[c * 2]);
  }
  return rows;
}

}  // namespace zembench::report
