#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/dos_names.h"
#include "platform/host/descriptors.h"
#include "platform/host/exit_guard.h"

namespace zembench {

namespace {

// Linux errors as DOS answers.  Device failures go through int 24h first:
// a read-only file system is the write-protected disk, an I/O error the
// general failure, a missing medium the drive that is not ready.  A full
// disk never arrives here from a write (the write answers the count stored
// instead); when creating a name it is the full directory, which DOS
// answers with access denied.
struct ErrnoRow {
  int errno_value;
  HostErrorAnswer answer;
};
constexpr HostErrorAnswer plain(std::uint16_t error) { return {error, false, 0}; }
constexpr HostErrorAnswer device(std::uint8_t code) {
  return {static_cast<std::uint16_t>(dos_error::kCriticalBase + code), true, code};
}
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, plain(dos_error::kFileNotFound)},       {ENOTDIR, plain(dos_error::kPathNotFound)},
    {ENAMETOOLONG, plain(dos_error::kPathNotFound)}, {EACCES, plain(dos_error::kAccessDenied)},
    {EPERM, plain(dos_error::kAccessDenied)},        {EISDIR, plain(dos_error::kAccessDenied)},
    {ELOOP, plain(dos_error::kAccessDenied)},        {ENOTEMPTY, plain(dos_error::kAccessDenied)},
    {EBUSY, plain(dos_error::kAccessDenied)},        {ETXTBSY, plain(dos_error::kAccessDenied)},
    {ENOSPC, plain(dos_error::kAccessDenied)},       {EDQUOT, plain(dos_error::kAccessDenied)},
    {EFBIG, plain(dos_error::kAccessDenied)},        {EEXIST, plain(dos_error::kFileExists)},
    {EMFILE, plain(dos_error::kTooManyOpenFiles)},   {ENFILE, plain(dos_error::kTooManyOpenFiles)},
    {EBADF, plain(dos_error::kInvalidHandle)},       {ENOMEM, plain(8 /* insufficient memory */)},
    {EINVAL, plain(dos_error::kInvalidFunction)},    {EROFS, device(critical::kWriteProtected)},
    {EIO, device(critical::kGeneralFailure)},        {ENXIO, device(critical::kDriveNotReady)},
    {ENODEV, device(critical::kDriveNotReady)},      {ENOMEDIUM, device(critical::kDriveNotReady)},
};

// A handler that keeps answering "retry" would otherwise hold the program
// in the failing call for ever.
constexpr int kCriticalRetries = 3;

// DOS attribute bits.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrVolumeLabel = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;

// The longest name the transfer area holds: 8.3 without the zero.
constexpr std::size_t kDtaNameChars = DiskTransferArea::kNameBytes - 1;

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// A DOS name never leaves the current directory: no path separators, no
// drive, no embedded zero, not the directory itself or its parent.
std::uint16_t check_name(std::string_view name) {
  if (name.empty()) return dos_error::kPathNotFound;
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
    return dos_error::kPathNotFound;
  }
  if (name == "." || name == "..") return dos_error::kAccessDenied;
  return dos_error::kNone;
}

}  // namespace

// One read of the directory.  The names that `wanted` accepts are the only
// ones stat'ed: in a large directory a lookup costs its one pass over the
// names, not a system call per entry.
int HostFiles::read_directory(const std::function<bool(std::string_view)>& wanted,
                              std::vector<Entry>& out) {
  int fd = off_the_standard_fds(openat(dir_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0) return errno;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    int err = errno;
    ::close(fd);
    return err;
  }
  if (lookup_watcher_ != nullptr) lookup_watcher_->directory_read();
  int err = 0;
  for (;;) {
    errno = 0;
    dirent* e = readdir(dir);
    if (e == nullptr) {
      err = errno;
      break;
    }
    std::string_view n = e->d_name;
    if (n == "." || n == ".." || !wanted(n)) continue;
    Entry entry{std::string(n), {}};
    if (lookup_watcher_ != nullptr) lookup_watcher_->entry_stat();
    if (fstatat(dirfd(dir), e->d_name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed while we looked
      err = errno;
      break;
    }
    out.push_back(std::move(entry));
  }
  closedir(dir);
  return err;
}

int HostFiles::entries_named(std::string_view name, std::vector<Entry>& out) {
  return read_directory([name](std::string_view n) { return dos_names_equal(n, name); }, out);
}

namespace {

std::uint8_t attribute_of(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return kAttrDirectory;
  if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return kAttrArchive | kAttrReadOnly;
  return kAttrArchive;
}

// The packed time and date of a directory entry: hours, minutes and
// seconds / 2; years since 1980, month, day.
void dos_time_date(std::time_t t, std::uint16_t& time, std::uint16_t& date) {
  std::tm tm{};
  time = date = 0;
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return;
  time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace

HostErrorAnswer dos_answer_for_errno(int errno_value) {
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.errno_value == errno_value) return row.answer;
  }
  return plain(dos_error::kAccessDenied);
}

HostFiles::HostFiles(int dir_fd) : dir_fd_(dir_fd) {}

HostFiles::~HostFiles() { close_all(); }

bool HostFiles::owns(DosHandle handle) const { return fds_.count(handle) != 0; }

// A failed system call as the DOS answer.  A device failure raises int 24h
// first; the answer tells whether the caller should try once more.
std::uint16_t HostFiles::fail(int errno_value, bool during_write) {
  HostErrorAnswer answer = dos_answer_for_errno(errno_value);
  if (!answer.critical) return answer.error;
  CriticalResponse response = CriticalResponse::kFail;
  if (critical_) response = critical_(CriticalError{answer.critical_code, during_write});
  // The caller retries while the answer is kRetry; every other response
  // fails the call with the extended error code.
  return response == CriticalResponse::kRetry ? dos_error::kNone : answer.error;
}

DosResult<DosHandle> HostFiles::create(std::string_view name, std::uint16_t attributes) {
  if (std::uint16_t bad = check_name(name); bad != dos_error::kNone) return {0, bad};
  if (has_wildcard(name)) return {0, dos_error::kPathNotFound};
  if ((attributes & (kAttrVolumeLabel | kAttrDirectory)) != 0) return {0, dos_error::kAccessDenied};

  // Any entry that answers to the name, in any case and of any kind, is
  // somebody else's and stays as it is.
  std::vector<Entry> entries;
  if (int err = entries_named(name, entries); err != 0) return {0, fail(err, false)};
  if (!entries.empty()) return {0, dos_error::kFileExists};

  const std::optional<DosHandle> free_handle =
      lowest_free_file_handle([&](DosHandle h) { return fds_.count(h) != 0; });
  if (!free_handle) return {0, dos_error::kTooManyOpenFiles};
  const DosHandle handle = *free_handle;

  const std::string path(name);
  const mode_t mode = (attributes & kAttrReadOnly) != 0 ? 0444 : 0666;
  for (int attempt = 0;; ++attempt) {
    int fd =
        openat(dir_fd_, path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      fds_[handle] = off_the_standard_fds(fd);
      note_created(name, fds_[handle]);
      return {handle, dos_error::kNone};
    }
    int err = errno;
    if (err == EINTR) continue;
    // A new name in the directory is not found only when the directory
    // itself has gone (removed while the program runs): a path not found.
    if (err == ENOENT) err = ENOTDIR;
    std::uint16_t code = fail(err, true);
    if (code != dos_error::kNone) return {0, code};
    if (attempt >= kCriticalRetries) return {0, dos_answer_for_errno(err).error};
  }
}

// A read or a write is a safe point: an ending signal that came while a
// benchmark wrote its file ends the process here.
DosResult<std::uint16_t> HostFiles::read(DosHandle handle, std::span<std::uint8_t> buffer) {
  signal_safe_point();
  auto it = fds_.find(handle);
  if (it == fds_.end()) return {0, dos_error::kInvalidHandle};
  const std::size_t want = std::min<std::size_t>(buffer.size(), 0xFFFF);
  for (int attempt = 0;; ++attempt) {
    ssize_t n = ::read(it->second, buffer.data(), want);
    if (n >= 0) return {static_cast<std::uint16_t>(n), dos_error::kNone};
    int err = errno;
    if (err == EINTR) continue;
    std::uint16_t code = fail(err, false);
    if (code != dos_error::kNone) return {0, code};
    if (attempt >= kCriticalRetries) return {0, dos_answer_for_errno(err).error};
  }
}

// A write stores what the disk takes.  When the disk or the quota is full,
// or the file has reached its size limit, the answer is the count stored,
// fewer than asked, and no error: that is how a DOS program learns that
// its disk is full.
DosResult<std::uint16_t> HostFiles::write(DosHandle handle, std::span<const std::uint8_t> bytes) {
  signal_safe_point();
  auto it = fds_.find(handle);
  if (it == fds_.end()) return {0, dos_error::kInvalidHandle};
  const std::size_t want = std::min<std::size_t>(bytes.size(), 0xFFFF);
  std::size_t done = 0;
  int attempt = 0;
  while (done < want) {
    ssize_t n = ::write(it->second, bytes.data() + done, want - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) break;
    int err = errno;
    if (err == EINTR) continue;
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) break;
    // Part of the bytes went out: answer that count; the next write meets
    // the failure itself.
    if (done > 0) break;
    std::uint16_t code = fail(err, true);
    if (code != dos_error::kNone) return {0, code};
    if (attempt++ >= kCriticalRetries) return {0, dos_answer_for_errno(err).error};
  }
  return {static_cast<std::uint16_t>(done), dos_error::kNone};
}

DosResult<std::uint16_t> HostFiles::device_info(DosHandle handle) {
  if (fds_.count(handle) == 0) return {0, dos_error::kInvalidHandle};
  constexpr std::uint16_t kDriveC = 2;
  return {kDriveC, dos_error::kNone};
}

DosResult<std::uint16_t> HostFiles::close(DosHandle handle) {
  auto it = fds_.find(handle);
  if (it == fds_.end()) return {0, dos_error::kInvalidHandle};
  int fd = it->second;
  fds_.erase(it);
  // The descriptor is released whatever close answers; a late write error
  // (a network file system reports some only here) is still passed on.
  if (::close(fd) != 0 && errno != EINTR) {
    int err = errno;
    std::uint16_t code = fail(err, true);
    return {0, code != dos_error::kNone ? code : dos_answer_for_errno(err).error};
  }
  return {0, dos_error::kNone};
}

DosResult<std::uint16_t> HostFiles::remove(std::string_view name) {
  if (std::uint16_t bad = check_name(name); bad != dos_error::kNone) return {0, bad};
  if (has_wildcard(name)) return {0, dos_error::kFileNotFound};

  std::vector<Entry> entries;
  if (int err = entries_named(name, entries); err != 0) return {0, fail(err, false)};

  // A name under which this object created a file means that file only:
  // another file that answers to the name in another case is never
  // removed, and a file that took the created one's place is left alone as
  // if the file could not be found.  Any other name means the entry of
  // exactly this name, or else the one entry that answers to it in another
  // case; two entries that differ only in case cannot both be meant, and
  // neither is removed.
  CreatedFile* made = created_under(name);
  const Entry* target = nullptr;
  int others = 0;
  for (const Entry& e : entries) {
    if (made != nullptr) {
      if (e.name == made->name && same_file(*made, e.st)) target = &e;
    } else if (e.name == name) {
      target = &e;
      others = 0;
      break;
    } else {
      target = &e;
      ++others;
    }
  }
  if (target == nullptr) return {0, dos_error::kFileNotFound};
  if (others > 1) return {0, dos_error::kAccessDenied};
  if (S_ISDIR(target->st.st_mode)) return {0, dos_error::kAccessDenied};
  const std::string target_name = target->name;

  // The name must still hold the entry looked at, checked just before the
  // removal.
  struct stat now {};
  if (lookup_watcher_ != nullptr) lookup_watcher_->entry_stat();
  if (fstatat(dir_fd_, target_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      now.st_dev != target->st.st_dev || now.st_ino != target->st.st_ino) {
    return {0, dos_error::kFileNotFound};
  }

  for (int attempt = 0;; ++attempt) {
    if (unlinkat(dir_fd_, target_name.c_str(), 0) == 0) {
      if (made != nullptr) made->live = false;
      return {0, dos_error::kNone};
    }
    int err = errno;
    if (err == EINTR) continue;
    std::uint16_t code = fail(err, true);
    if (code != dos_error::kNone) return {0, code};
    if (attempt >= kCriticalRetries) return {0, dos_answer_for_errno(err).error};
  }
}

DosResult<std::uint32_t> HostFiles::seek(DosHandle handle, SeekOrigin origin, std::int32_t offset) {
  auto it = fds_.find(handle);
  if (it == fds_.end()) return {0, dos_error::kInvalidHandle};
  int whence = SEEK_SET;
  switch (origin) {
    case SeekOrigin::kStart: whence = SEEK_SET; break;
    case SeekOrigin::kCurrent: whence = SEEK_CUR; break;
    case SeekOrigin::kEnd: whence = SEEK_END; break;
    default: return {0, dos_error::kInvalidFunction};
  }
  off_t pos = lseek(it->second, offset, whence);
  if (pos < 0) return {0, fail(errno, false)};
  return {static_cast<std::uint32_t>(pos), dos_error::kNone};
}

DosResult<std::uint16_t> HostFiles::get_attributes(std::string_view name) {
  if (std::uint16_t bad = check_name(name); bad != dos_error::kNone) return {0, bad};
  if (has_wildcard(name)) return {0, dos_error::kFileNotFound};
  std::vector<Entry> entries;
  if (int err = entries_named(name, entries); err != 0) return {0, fail(err, false)};
  if (entries.empty()) return {0, dos_error::kFileNotFound};
  // The entry of exactly this name where there is one.
  const Entry* found = &entries.front();
  for (const Entry& e : entries) {
    if (e.name == name) found = &e;
  }
  return {attribute_of(found->st), dos_error::kNone};
}

void HostFiles::set_transfer_address(DiskTransferArea* dta) {
  dta_ = dta != nullptr ? dta : &default_dta_;
}

// A search sees the regular files whose names fit the transfer area, and
// the directories when asked for them.  Symbolic links, devices and pipes
// are not files a DOS program could find, so a delete by search never
// reaches them.
DosResult<std::uint16_t> HostFiles::find_first(std::string_view pattern, std::uint16_t attributes) {
  matches_.clear();
  next_match_ = 0;
  if (std::uint16_t bad = check_name(pattern); bad != dos_error::kNone) return {0, bad};
  // A name without wildcards under which this object created a file finds
  // that file only, as long as it is still there: the search of a delete
  // then reaches neither a file of another case nor one that replaced it.
  const CreatedFile* made = has_wildcard(pattern) ? nullptr : created_under(pattern);
  std::vector<Entry> entries;
  const auto candidate = [pattern, made](std::string_view n) {
    if (made != nullptr) return n == made->name;
    return n.size() <= kDtaNameChars && dos_name_matches(pattern, n);
  };
  if (int err = read_directory(candidate, entries); err != 0) return {0, fail(err, false)};
  for (const Entry& e : entries) {
    if (made != nullptr && !same_file(*made, e.st)) continue;
    const bool regular = S_ISREG(e.st.st_mode);
    const bool directory = S_ISDIR(e.st.st_mode) && (attributes & kAttrDirectory) != 0;
    if (!regular && !directory) continue;
    Match m;
    m.name = e.name;
    m.attribute = attribute_of(e.st);
    m.size = e.st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.st.st_size);
    dos_time_date(e.st.st_mtime, m.time, m.date);
    matches_.push_back(std::move(m));
  }
  std::sort(matches_.begin(), matches_.end(),
            [](const Match& a, const Match& b) { return a.name < b.name; });
  return {0, fill_transfer_area()};
}

DosResult<std::uint16_t> HostFiles::find_next() { return {0, fill_transfer_area()}; }

std::uint16_t HostFiles::fill_transfer_area() {
  if (next_match_ >= matches_.size()) return dos_error::kNoMoreFiles;
  const Match& m = matches_[next_match_++];
  auto& b = dta_->bytes;
  b[DiskTransferArea::kAttributeOffset] = m.attribute;
  b[0x16] = static_cast<std::uint8_t>(m.time & 0xFF);
  b[0x17] = static_cast<std::uint8_t>(m.time >> 8);
  b[0x18] = static_cast<std::uint8_t>(m.date & 0xFF);
  b[0x19] = static_cast<std::uint8_t>(m.date >> 8);
  for (std::size_t i = 0; i < 4; ++i) {
    b[DiskTransferArea::kSizeOffset + i] = static_cast<std::uint8_t>(m.size >> (8 * i));
  }
  std::fill_n(b.begin() + DiskTransferArea::kNameOffset, DiskTransferArea::kNameBytes, 0);
  std::copy(m.name.begin(), m.name.end(), b.begin() + DiskTransferArea::kNameOffset);
  return dos_error::kNone;
}

CriticalErrorHandler HostFiles::set_critical_error_handler(CriticalErrorHandler handler) {
  std::swap(critical_, handler);
  return handler;
}

std::optional<NamedEntry> HostFiles::entry_named(std::string_view name) {
  std::vector<Entry> entries;
  if (check_name(name) != dos_error::kNone || entries_named(name, entries) != 0 ||
      entries.empty()) {
    return std::nullopt;
  }
  const Entry* found = &entries.front();
  for (const Entry& e : entries) {
    if (e.name == name) found = &e;
  }
  EntryKind kind = EntryKind::kOther;
  if (S_ISREG(found->st.st_mode)) kind = EntryKind::kFile;
  if (S_ISDIR(found->st.st_mode)) kind = EntryKind::kDirectory;
  if (S_ISLNK(found->st.st_mode)) kind = EntryKind::kSymbolicLink;
  return NamedEntry{found->name, kind};
}

void HostFiles::note_created(std::string_view name, int fd) {
  struct stat st {};
  if (name.size() > kNameChars || ::fstat(fd, &st) != 0) return;
  for (CreatedFile& made : created_) {
    if (made.live) continue;
    std::fill(std::begin(made.name), std::end(made.name), '\0');
    std::copy(name.begin(), name.end(), made.name);
    made.device = st.st_dev;
    made.inode = st.st_ino;
    made.live = true;
    return;
  }
}

HostFiles::CreatedFile* HostFiles::created_under(std::string_view name) {
  for (CreatedFile& made : created_) {
    if (made.live && dos_names_equal(made.name, name)) return &made;
  }
  return nullptr;
}

bool HostFiles::created_file_present() const {
  for (const CreatedFile& made : created_) {
    if (!made.live) continue;
    struct stat st {};
    if (::fstatat(dir_fd_, made.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && same_file(made, st)) {
      return true;
    }
  }
  return false;
}

void HostFiles::remove_own_files() const {
  for (const CreatedFile& made : created_) {
    if (!made.live) continue;
    struct stat st {};
    if (::fstatat(dir_fd_, made.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && same_file(made, st)) {
      ::unlinkat(dir_fd_, made.name, 0);
    }
  }
}

void HostFiles::close_all() {
  for (auto& [handle, fd] : fds_) ::close(fd);
  fds_.clear();
}

}  // namespace zembench
