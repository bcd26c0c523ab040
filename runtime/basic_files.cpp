#include "runtime/basic_files.h"

#include <algorithm>
#include <array>
#include <string>

namespace zembench::basic {

namespace {

// Run-time error numbers of the file statements beyond the common ones.
constexpr std::uint16_t kOutOfMemory = 7;
constexpr std::uint16_t kOutOfPaper = 27;
constexpr std::uint16_t kInternalError = 51;
constexpr std::uint16_t kBadFileNumber = 52;
constexpr std::uint16_t kTooManyFiles = 67;
constexpr std::uint16_t kDiskNotReady = 71;
constexpr std::uint16_t kDiskMediaError = 72;
constexpr std::uint16_t kRenameAcrossDisks = 74;
constexpr std::uint16_t kPathFileAccessError = 75;
constexpr std::uint16_t kPathNotFound = 76;

// Indexed by the DOS error code 0 to 18.
constexpr std::array<std::uint16_t, 19> kDosErrorTable = {
    kInternalError,        // 0
    kInternalError,        // 1 invalid function
    error::kFileNotFound,  // 2 file not found
    kPathNotFound,         // 3 path not found
    kTooManyFiles,         // 4 too many open files
    kPathFileAccessError,  // 5 access denied
    kInternalError,        // 6 invalid handle
    kInternalError,        // 7 memory control blocks destroyed
    kOutOfMemory,          // 8 insufficient memory
    kInternalError,        // 9 invalid memory block address
    kInternalError,        // 10 invalid environment
    kInternalError,        // 11 invalid format
    kInternalError,        // 12 invalid access code
    kInternalError,        // 13 invalid data
    kInternalError,        // 14 reserved
    error::kFileNotFound,  // 15 invalid drive
    kPathFileAccessError,  // 16 attempt to remove the current directory
    kRenameAcrossDisks,    // 17 not the same device
    error::kFileNotFound,  // 18 no more files
};

// Indexed by the critical-error code 0 to 15.
constexpr std::array<std::uint16_t, 16> kCriticalErrorTable = {
    error::kPermissionDenied,  // 0 write-protected disk
    error::kDeviceIoError,     // 1 unknown unit
    kDiskNotReady,             // 2 drive not ready
    kInternalError,            // 3 unknown command
    kDiskMediaError,           // 4 data error (CRC)
    kInternalError,            // 5 bad request structure length
    kDiskMediaError,           // 6 seek error
    kDiskMediaError,           // 7 unknown media type
    kDiskMediaError,           // 8 sector not found
    kOutOfPaper,               // 9 printer out of paper
    kDiskMediaError,           // 10 write fault
    kDiskMediaError,           // 11 read fault
    error::kDeviceIoError,     // 12 general failure
    kInternalError,            // 13 sharing violation
    kInternalError,            // 14 lock violation
    kInternalError,            // 15 invalid disk change
};

// Ends the program for a failed DOS call.  A critical error that the int
// 24h handler recorded during the call decides the number; otherwise the
// DOS error code does.
[[noreturn]] void raise_dos_failure(Basic& basic, std::uint16_t dos_code, std::uint16_t pgm_ctr) {
  if (basic.critical_pending) {
    basic.critical_pending = false;
    raise_runtime_error(runtime_error_for_critical_error(basic.critical_code), pgm_ctr);
  }
  raise_runtime_error(runtime_error_for_dos_error(dos_code), pgm_ctr);
}

// Before each DOS call: a critical error recorded earlier belongs to an
// earlier call.
void arm(Basic& basic) { basic.critical_pending = false; }

FileBlock* find_block(Basic& basic, int file_number) {
  auto it = std::find_if(basic.open_files.begin(), basic.open_files.end(),
                         [&](const FileBlock& b) { return b.number == file_number; });
  return it == basic.open_files.end() ? nullptr : &*it;
}

FileBlock& open_block(Basic& basic, int file_number, std::uint16_t pgm_ctr) {
  FileBlock* block = find_block(basic, file_number);
  if (block == nullptr) raise_runtime_error(kBadFileNumber, pgm_ctr);
  return *block;
}

std::string upper_cased(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One write request; fewer bytes stored than asked is a full disk.
void write_checked(Basic& basic, FileBlock& block, std::string_view bytes, std::uint16_t pgm_ctr) {
  arm(basic);
  DosResult<std::uint16_t> written = basic.pc.dos.write(block.handle, as_bytes(bytes));
  if (!written.ok()) raise_dos_failure(basic, written.error, pgm_ctr);
  block.position += written.value;
  if (written.value < bytes.size()) raise_runtime_error(error::kDiskFull, pgm_ctr);
}

}  // namespace

std::uint16_t runtime_error_for_dos_error(std::uint16_t dos_code) {
  return dos_code < kDosErrorTable.size() ? kDosErrorTable[dos_code] : kInternalError;
}

std::uint16_t runtime_error_for_critical_error(std::uint8_t critical_code) {
  return critical_code < kCriticalErrorTable.size() ? kCriticalErrorTable[critical_code]
                                                    : kInternalError;
}

CriticalErrorHandler install_critical_handler(Basic& basic) {
  return basic.pc.dos.set_critical_error_handler([&basic](const CriticalError& e) {
    basic.critical_pending = true;
    basic.critical_code = e.code;
    return CriticalResponse::kIgnore;
  });
}

void close_all_files(Basic& basic) {
  for (const FileBlock& block : basic.open_files) basic.pc.dos.close(block.handle);
  basic.open_files.clear();
}

void open_for_output(Basic& basic, int file_number, std::string_view name, std::uint16_t pgm_ctr) {
  if (name.empty()) raise_runtime_error(error::kIllegalFunctionCall, pgm_ctr);
  const std::string dos_name = upper_cased(name);
  if (find_block(basic, file_number) != nullptr)
    raise_runtime_error(error::kFileAlreadyOpen, pgm_ctr);

  arm(basic);
  DosResult<DosHandle> created = basic.pc.dos.create(dos_name, 0);
  if (!created.ok()) {
    // The name belongs to a file that was there before: it is not ours to
    // empty.
    if (created.error == dos_error::kFileExists && !basic.critical_pending) {
      raise_runtime_error(error::kFileAlreadyExists, pgm_ctr);
    }
    raise_dos_failure(basic, created.error, pgm_ctr);
  }

  // The block goes on the list at once, so that the end of the program
  // closes the handle even if what follows fails.
  basic.open_files.push_back(
      FileBlock{file_number, created.value, kModeSequentialOutput, true, 0, 0});
  for (SeekOrigin origin : {SeekOrigin::kEnd, SeekOrigin::kStart}) {
    arm(basic);
    DosResult<std::uint32_t> moved = basic.pc.dos.seek(created.value, origin, 0);
    if (!moved.ok()) raise_dos_failure(basic, moved.error, pgm_ctr);
    find_block(basic, file_number)->position = moved.value;
  }
}

void print_file_string_item(Basic& basic, int file_number, std::string_view bytes,
                            std::uint16_t pgm_ctr) {
  FileBlock& block = open_block(basic, file_number, pgm_ctr);
  if (bytes.empty()) return;
  write_checked(basic, block, bytes, pgm_ctr);
  block.column += static_cast<int>(bytes.size());
}

void end_file_line(Basic& basic, int file_number, std::uint16_t pgm_ctr) {
  FileBlock& block = open_block(basic, file_number, pgm_ctr);
  write_checked(basic, block, "\r\n", pgm_ctr);
  block.column = 0;
}

void close_file(Basic& basic, int file_number, std::uint16_t pgm_ctr) {
  FileBlock* block = find_block(basic, file_number);
  if (block == nullptr) return;
  const DosHandle handle = block->handle;
  basic.open_files.erase(basic.open_files.begin() + (block - basic.open_files.data()));
  arm(basic);
  DosResult<std::uint16_t> closed = basic.pc.dos.close(handle);
  if (!closed.ok()) raise_dos_failure(basic, closed.error, pgm_ctr);
}

void kill_file(Basic& basic, std::string_view name, std::uint16_t pgm_ctr) {
  if (name.empty()) raise_runtime_error(error::kIllegalFunctionCall, pgm_ctr);
  Dos& dos = basic.pc.dos;
  dos.set_transfer_address(&basic.search_area);
  arm(basic);
  // No matching file is DOS error 18 (or 2), which the table turns into 53.
  DosResult<std::uint16_t> found = dos.find_first(name, 0);
  if (!found.ok()) raise_dos_failure(basic, found.error, pgm_ctr);
  for (;;) {
    arm(basic);
    DosResult<std::uint16_t> removed = dos.remove(basic.search_area.found_name());
    if (!removed.ok()) raise_dos_failure(basic, removed.error, pgm_ctr);
    arm(basic);
    DosResult<std::uint16_t> next = dos.find_next();
    if (next.ok()) continue;
    if (next.error == dos_error::kNoMoreFiles && !basic.critical_pending) return;
    raise_dos_failure(basic, next.error, pgm_ctr);
  }
}

}  // namespace zembench::basic
