#pragma once
// The DOS file functions on Linux files in the current directory.  Names are
// matched without regard to case, as on the PC; create makes a new file and
// never truncates, follows or replaces an existing name; Linux errors come
// back as DOS error codes, device failures first through the int 24h handler.
// A lookup reads the directory's names once and stats only the entries whose
// name answers.  A name under which this object created a file means that
// file only (same device and inode) until it is deleted: the delete and the
// search never reach a file of another case or one that replaced it.
#include <sys/stat.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace zembench {

// How a Linux error reaches the program: a DOS error code, and for device
// failures the critical-error code that int 24h is raised with first (the
// call then fails with kCriticalBase plus that code).
struct HostErrorAnswer {
  std::uint16_t error = dos_error::kAccessDenied;
  bool critical = false;
  std::uint8_t critical_code = 0;
  friend constexpr bool operator==(const HostErrorAnswer&, const HostErrorAnswer&) = default;
};
HostErrorAnswer dos_answer_for_errno(int errno_value);

// Told of the system calls that the case-blind lookups make, so that their
// cost in a large directory can be checked (a test counts them) without
// timing it.
class LookupCallWatcher {
 public:
  virtual ~LookupCallWatcher() = default;
  virtual void directory_read() = 0;  // a pass over the directory's names
  virtual void entry_stat() = 0;      // an entry looked at more closely
};

class HostFiles : public DosFiles {
 public:
  // Files live in the directory open at dir_fd (the current one by default).
  explicit HostFiles(int dir_fd = -100 /* AT_FDCWD */);
  ~HostFiles() override;
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  bool owns(DosHandle handle) const;
  DosResult<DosHandle> create(std::string_view name, std::uint16_t attributes) override;
  DosResult<std::uint16_t> read(DosHandle handle, std::span<std::uint8_t> buffer) override;
  DosResult<std::uint16_t> write(DosHandle handle, std::span<const std::uint8_t> bytes) override;
  // 4400h for a file handle: a disk file on the current drive (bit 7 clear).
  DosResult<std::uint16_t> device_info(DosHandle handle) override;
  DosResult<std::uint16_t> close(DosHandle handle) override;
  DosResult<std::uint16_t> remove(std::string_view name) override;
  DosResult<std::uint32_t> seek(DosHandle handle, SeekOrigin origin, std::int32_t offset) override;
  DosResult<std::uint16_t> get_attributes(std::string_view name) override;
  void set_transfer_address(DiskTransferArea* dta) override;
  DosResult<std::uint16_t> find_first(std::string_view pattern, std::uint16_t attributes) override;
  DosResult<std::uint16_t> find_next() override;
  CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) override;
  void close_all();
  // What answers to the name: the entry of exactly that name, else the
  // first in another case, with its kind (a symbolic link as such).
  std::optional<NamedEntry> entry_named(std::string_view name) override;

  // Removes every file that this object created and has not removed, where
  // the name still holds that same file (device and inode); a file put in
  // its place by somebody else stays.  Only system calls on data kept
  // ready, so that a signal handler may call it.
  void remove_own_files() const;
  // Is a file that this object created and has not removed still under
  // its name (the same device and inode)?  One stat for each such file, so
  // none at all once every file made has been deleted again.
  bool created_file_present() const;

  // Tells `watcher` (none when null) of each lookup's system calls.
  void watch_lookups(LookupCallWatcher* watcher) { lookup_watcher_ = watcher; }

 private:
  // A directory entry and what a stat of it, without following a symbolic
  // link, answered.
  struct Entry {
    std::string name;
    struct stat st;
  };
  // A file this object created, by the name it was created under and its
  // identity, kept from the create until this object removes it.  Plain
  // data in a fixed table, for remove_own_files().
  static constexpr std::size_t kNameChars = 255;
  struct CreatedFile {
    bool live = false;
    char name[kNameChars + 1] = {};
    dev_t device = 0;
    ino_t inode = 0;
  };
  int read_directory(const std::function<bool(std::string_view)>& wanted, std::vector<Entry>& out);
  int entries_named(std::string_view name, std::vector<Entry>& out);
  void note_created(std::string_view name, int fd);
  // The live record of a file this object created under a name that
  // answers to `name` (in any case), if any.
  CreatedFile* created_under(std::string_view name);
  static bool same_file(const CreatedFile& made, const struct stat& st) {
    return st.st_dev == made.device && st.st_ino == made.inode;
  }

  struct Match {
    std::string name;
    std::uint8_t attribute = 0;
    std::uint32_t size = 0;
    std::uint16_t time = 0, date = 0;
  };
  std::uint16_t fail(int errno_value, bool during_write);
  std::uint16_t fill_transfer_area();

  int dir_fd_;
  std::map<DosHandle, int> fds_;
  CriticalErrorHandler critical_;
  DiskTransferArea default_dta_{};
  DiskTransferArea* dta_ = &default_dta_;
  std::vector<Match> matches_;
  std::size_t next_match_ = 0;
  std::array<CreatedFile, kHandleTableSize> created_{};
  LookupCallWatcher* lookup_watcher_ = nullptr;
};

}  // namespace zembench
