#pragma once
// The DOS file functions on Linux files in the current directory.  Names are
// matched without regard to case, as on the PC; create makes a new file and
// never truncates, follows or replaces an existing name; Linux errors come
// back as DOS error codes, device failures first through the int 24h handler.
#include <map>
#include <string>

#include "platform/dos.h"

namespace zembench {

class HostFiles {
 public:
  // Files live in the directory open at dir_fd (the current one by default).
  explicit HostFiles(int dir_fd = -100 /* AT_FDCWD */);
  ~HostFiles();
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  bool owns(DosHandle handle) const;
  DosResult<DosHandle> create(std::string_view name, std::uint16_t attributes);
  DosResult<std::uint16_t> read(DosHandle handle, std::span<std::uint8_t> buffer);
  DosResult<std::uint16_t> write(DosHandle handle, std::span<const std::uint8_t> bytes);
  DosResult<std::uint16_t> close(DosHandle handle);
  DosResult<std::uint16_t> remove(std::string_view name);
  DosResult<std::uint32_t> seek(DosHandle handle, SeekOrigin origin, std::int32_t offset);
  DosResult<std::uint16_t> get_attributes(std::string_view name);
  void set_transfer_address(DiskTransferArea* dta);
  DosResult<std::uint16_t> find_first(std::string_view pattern, std::uint16_t attributes);
  DosResult<std::uint16_t> find_next();
  CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler);
  void close_all();

 private:
  int dir_fd_;
  std::map<DosHandle, int> fds_;
  CriticalErrorHandler critical_;
  DiskTransferArea* dta_ = nullptr;
  std::vector<std::string> matches_;
  std::size_t next_match_ = 0;
};

}  // namespace zembench
