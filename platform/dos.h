#pragma once
// DOS services (int 21h) and the critical-error interrupt (int 24h), as
// the two programs call them.  Every call answers either its result or a DOS
// error code, never both; nothing here throws for a failing request.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zembench {

// DOS error codes (the value AX holds with the carry flag set).
namespace dos_error {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kInvalidFunction = 1;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kNoMoreFiles = 18;
// Extended errors 19 to 31 are the critical-error codes 0 to 12 plus 19:
// the code a call returns after its critical error was answered "ignore"
// or "fail".
inline constexpr std::uint16_t kCriticalBase = 19;
inline constexpr std::uint16_t kWriteProtected = 19;
inline constexpr std::uint16_t kGeneralFailure = 31;
inline constexpr std::uint16_t kFileExists = 80;
}  // namespace dos_error

template <class T>
struct DosResult {
  T value{};
  std::uint16_t error = dos_error::kNone;
  constexpr bool ok() const { return error == dos_error::kNone; }
};

using DosHandle = std::uint16_t;
inline constexpr DosHandle kStdIn = 0;
inline constexpr DosHandle kStdOut = 1;
inline constexpr DosHandle kStdErr = 2;

// Function 4400h answers a device information word; bit 7 marks a character
// device (the console, a printer, NUL), a clear bit 7 a disk file.
inline constexpr std::uint16_t kDeviceInfoCharDevice = 0x0080;
inline constexpr bool is_character_device(std::uint16_t info) {
  return (info & kDeviceInfoCharDevice) != 0;
}

// Function 2Ch: the time of day.
struct DosTime {
  std::uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  friend constexpr bool operator==(const DosTime&, const DosTime&) = default;
};

// An entry of the current directory as the host sees it.
enum class EntryKind : std::uint8_t { kFile, kDirectory, kSymbolicLink, kOther };
struct NamedEntry {
  std::string name;
  EntryKind kind = EntryKind::kFile;
  friend bool operator==(const NamedEntry&, const NamedEntry&) = default;
};

enum class SeekOrigin : std::uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// The disk transfer area that find first / next fill (function 1Ah sets it).
// The layout is the DOS one: reserved search state, then the attribute of the
// found entry at 15h, time and date, its size at 1Ah and its name, an 8.3
// ASCIZ string, at 1Eh.
struct DiskTransferArea {
  static constexpr std::size_t kAttributeOffset = 0x15;
  static constexpr std::size_t kSizeOffset = 0x1A;
  static constexpr std::size_t kNameOffset = 0x1E;
  static constexpr std::size_t kNameBytes = 13;
  std::array<std::uint8_t, 43> bytes{};
  std::string found_name() const;
  std::uint32_t found_size() const;
};

// Critical-error codes passed to int 24h (the low byte of DI).
namespace critical {
inline constexpr std::uint8_t kWriteProtected = 0x00;
inline constexpr std::uint8_t kUnknownUnit = 0x01;
inline constexpr std::uint8_t kDriveNotReady = 0x02;
inline constexpr std::uint8_t kUnknownCommand = 0x03;
inline constexpr std::uint8_t kCrcError = 0x04;
inline constexpr std::uint8_t kSeekError = 0x06;
inline constexpr std::uint8_t kSectorNotFound = 0x08;
inline constexpr std::uint8_t kPrinterOutOfPaper = 0x09;
inline constexpr std::uint8_t kWriteFault = 0x0A;
inline constexpr std::uint8_t kReadFault = 0x0B;
inline constexpr std::uint8_t kGeneralFailure = 0x0C;
}  // namespace critical

enum class CriticalResponse : std::uint8_t { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };

struct CriticalError {
  std::uint8_t code = critical::kGeneralFailure;
  bool during_write = false;
};

// The int 24h vector.  Without a handler a critical error fails the call
// (the system's own default here: nothing is asked on the console).
using CriticalErrorHandler = std::function<CriticalResponse(const CriticalError&)>;

// The console handles 0 to 2 (standard input, output and error) belong to
// the console; every other handle is a file's.
inline constexpr bool is_console_handle(DosHandle handle) { return handle <= kStdErr; }

// File handles start above the five predefined ones (0 to 4) and end with
// the process's handle table of twenty entries.
inline constexpr DosHandle kFirstFileHandle = 5;
inline constexpr DosHandle kHandleTableSize = 20;

// A new file gets the lowest handle that is not in use; none when the
// table is full.
template <class InUse>
std::optional<DosHandle> lowest_free_file_handle(InUse in_use) {
  for (DosHandle handle = kFirstFileHandle; handle < kHandleTableSize; ++handle)
    if (!in_use(handle)) return handle;
  return std::nullopt;
}

// The file services: the handle calls on file handles and the calls by
// name, with the int 24h vector that their device failures go through.
class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // 3Fh read, 40h write.  A read answering 0 bytes is the end of the file.
  virtual DosResult<std::uint16_t> read(DosHandle handle, std::span<std::uint8_t> buffer) = 0;
  virtual DosResult<std::uint16_t> write(DosHandle handle, std::span<const std::uint8_t> bytes) = 0;
  // 4400h get device information.
  virtual DosResult<std::uint16_t> device_info(DosHandle handle) = 0;
  // 3Ch create: a new, empty file.  A name that already exists (in any
  // case) is never truncated, followed or replaced: the call fails with
  // kFileExists and leaves it as it was.
  virtual DosResult<DosHandle> create(std::string_view name, std::uint16_t attributes) = 0;
  // 3Eh close.
  virtual DosResult<std::uint16_t> close(DosHandle handle) = 0;
  // 41h delete.  A name under which this program created a file means that
  // file only: a file that answers to the name in another case is never
  // removed, and one that took the created file's place (another file
  // under the name) is left alone, the call failing with kFileNotFound.
  // The search of such a name likewise finds that file only.
  virtual DosResult<std::uint16_t> remove(std::string_view name) = 0;
  // 42h move file pointer; answers the new position.
  virtual DosResult<std::uint32_t> seek(DosHandle handle, SeekOrigin origin,
                                        std::int32_t offset) = 0;
  // 43h, AL = 00h get attributes.
  virtual DosResult<std::uint16_t> get_attributes(std::string_view name) = 0;
  // 1Ah set disk transfer address; 4Eh / 4Fh find first / next.
  virtual void set_transfer_address(DiskTransferArea* dta) = 0;
  virtual DosResult<std::uint16_t> find_first(std::string_view pattern,
                                              std::uint16_t attributes) = 0;
  virtual DosResult<std::uint16_t> find_next() = 0;

  // Not a DOS function: what answers to a name in the current directory,
  // for a message to the user, which DOS's answers cannot tell (the name in
  // its own case, a directory, a symbolic link).  Nothing when nothing
  // answers or the system cannot say.
  virtual std::optional<NamedEntry> entry_named(std::string_view /*name*/) { return std::nullopt; }

  // int 24h: installs the handler (an empty one restores the default) and
  // answers the one that was installed.
  virtual CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) = 0;
};

// DOS as the programs call it.  Each implementation brings the clock, the
// environment, the end of the process and its console (the handle calls on
// handles 0 to 2); the calls on every other handle and the calls by name go
// to its file services.
class Dos {
 public:
  virtual ~Dos() = default;

  // 2Ch get time.
  virtual DosTime get_time() = 0;
  // The environment block: "NAME=value" strings in the order the system
  // keeps them.
  virtual std::vector<std::string> environment() = 0;
  // 4Ch terminate: ends the process with the exit code.  The host leaves the
  // process; the test double records the code and throws ProgramTerminated.
  [[noreturn]] virtual void terminate(std::uint8_t exit_code) = 0;

  // The handle calls, as DosFiles describes them; a read from the console
  // answering 0 bytes is the end of input.
  DosResult<std::uint16_t> read(DosHandle handle, std::span<std::uint8_t> buffer) {
    return is_console_handle(handle) ? console_read(handle, buffer) : files().read(handle, buffer);
  }
  DosResult<std::uint16_t> write(DosHandle handle, std::span<const std::uint8_t> bytes) {
    return is_console_handle(handle) ? console_write(handle, bytes) : files().write(handle, bytes);
  }
  DosResult<std::uint16_t> device_info(DosHandle handle) {
    return is_console_handle(handle) ? console_device_info(handle) : files().device_info(handle);
  }
  DosResult<std::uint16_t> close(DosHandle handle) {
    return is_console_handle(handle) ? console_close(handle) : files().close(handle);
  }
  DosResult<std::uint32_t> seek(DosHandle handle, SeekOrigin origin, std::int32_t offset) {
    return is_console_handle(handle) ? console_seek(handle, origin, offset)
                                     : files().seek(handle, origin, offset);
  }

  // The calls by name and the search, as DosFiles describes them.
  DosResult<DosHandle> create(std::string_view name, std::uint16_t attributes) {
    return files().create(name, attributes);
  }
  DosResult<std::uint16_t> remove(std::string_view name) { return files().remove(name); }
  DosResult<std::uint16_t> get_attributes(std::string_view name) {
    return files().get_attributes(name);
  }
  void set_transfer_address(DiskTransferArea* dta) { files().set_transfer_address(dta); }
  DosResult<std::uint16_t> find_first(std::string_view pattern, std::uint16_t attributes) {
    return files().find_first(pattern, attributes);
  }
  DosResult<std::uint16_t> find_next() { return files().find_next(); }
  std::optional<NamedEntry> entry_named(std::string_view name) { return files().entry_named(name); }
  CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) {
    return files().set_critical_error_handler(std::move(handler));
  }

 protected:
  // The console's handle calls, for handles 0 to 2 only.
  virtual DosResult<std::uint16_t> console_read(DosHandle handle,
                                                std::span<std::uint8_t> buffer) = 0;
  virtual DosResult<std::uint16_t> console_write(DosHandle handle,
                                                 std::span<const std::uint8_t> bytes) = 0;
  virtual DosResult<std::uint16_t> console_device_info(DosHandle handle) = 0;
  virtual DosResult<std::uint16_t> console_close(DosHandle handle) = 0;
  virtual DosResult<std::uint32_t> console_seek(DosHandle handle, SeekOrigin origin,
                                                std::int32_t offset) = 0;
  // The file services the other calls go to.
  virtual DosFiles& files() = 0;
};

}  // namespace zembench
