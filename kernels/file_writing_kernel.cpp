// The file writing benchmark: a test file in the current directory is
// created, filled with the same 20-character text 1000 times, closed and
// deleted, all inside the timed interval.  Edition 1 writes each text and
// each line end with a write request of its own; edition 2 writes through
// its 512-byte file stream.  A file of the test file's name that was there
// before the run is never emptied, written or deleted.
#include <cstdint>
#include <string>

#include "console/dos_stream.h"
#include "console/printer.h"
#include "kernels/kernels.h"
#include "runtime/basic_files.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"
#include "runtime/stopwatch.h"

namespace zembench::basic {

namespace {
// Statement numbers for the run-time error report.
constexpr std::uint16_t kStartClockStmt = stmt::kFileKernel + 1;
constexpr std::uint16_t kFinishClockStmt = stmt::kFileKernel + 2;
constexpr std::uint16_t kOpenStatement = stmt::kFileKernel + 10;
constexpr std::uint16_t kPrintStatement = stmt::kFileKernel + 20;
constexpr std::uint16_t kCloseStatement = stmt::kFileKernel + 30;
constexpr std::uint16_t kKillStatement = stmt::kFileKernel + 40;

constexpr int kFileNumber = 1;

// The kernel's variables, in static storage as edition 1 keeps them.
std::string record_text;
std::int16_t record_counter = 0;
}  // namespace

void FileWritingKernel(Basic& basic, float& start_time, float& finish_time) {
  start_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kStartClockStmt);
  basic.printer.print_string_item("start");
  basic.printer.end_print_line();

  record_text = "1234567890qwertyuiop";
  open_for_output(basic, kFileNumber, "test.$$$", kOpenStatement);
  for (record_counter = 1; record_counter <= 1000; ++record_counter) {
    print_file_string_item(basic, kFileNumber, record_text, kPrintStatement);
    end_file_line(basic, kFileNumber, kPrintStatement);
  }
  close_file(basic, kFileNumber, kCloseStatement);
  kill_file(basic, "test.$$$", kKillStatement);

  basic.printer.print_string_item("Finish");
  basic.printer.end_print_line();
  finish_time = static_cast<float>(seconds_since_midnight(basic));
  check_fp(basic, kFinishClockStmt);
}

}  // namespace zembench::basic

namespace zembench::crt {

namespace {
// One line on standard error, as the C library's stderr writes it.
void tell_user(CRuntime& rt, const std::string& what) {
  DosStream err(rt.pc.dos, kStdErr, true);
  err.printf("%s: %s\n", rt.program_name, what.c_str());
  err.flush();
}
// What a DOS error code means, for the report.
std::string reason(std::uint16_t code) {
  const char* what = nullptr;
  switch (code) {
    // A bare name in the current directory: only the directory can be
    // missing.
    case dos_error::kPathNotFound: what = "the current directory no longer exists"; break;
    case dos_error::kTooManyOpenFiles: what = "too many open files"; break;
    case dos_error::kAccessDenied: what = "access denied"; break;
    case dos_error::kWriteProtected: what = "the disk is write-protected"; break;
    case dos_error::kCriticalBase + critical::kWriteFault:
      what = "the disk could not be written";
      break;
    case dos_error::kGeneralFailure: what = "the disk failed"; break;
    default: what = "the system refused it"; break;
  }
  return std::string(what) + " (DOS error " + std::to_string(code) + ")";
}

// What stands under the test file's name, named as it is.  A file may be
// the test file of a run that was killed before it could delete it.
std::string already_here(Dos& dos) {
  const std::optional<NamedEntry> entry = dos.entry_named("Test");
  const std::string name = entry ? entry->name : "Test";
  std::string what = "a file named " + name;
  if (entry && entry->kind == EntryKind::kDirectory) what = "a directory named " + name;
  if (entry && entry->kind == EntryKind::kSymbolicLink) what = "a symbolic link named " + name;
  if (entry && entry->kind == EntryKind::kOther) what = "an entry named " + name;
  std::string text = what + " is already here; it was left alone and nothing was written";
  if (!entry || entry->kind == EntryKind::kFile) {
    text += " (it may be the test file of an interrupted run, and can then be removed)";
  }
  return text;
}

}  // namespace

void FileWritingKernel(CRuntime& rt) {
  rt.out.printf("Start\n");

  DosStream file(rt.pc.dos, kStdOut, true);
  const bool opened = file.open_for_write("Test");
  // A file of that name that was here before is somebody else's: it is
  // neither written nor deleted.
  const bool was_there = !opened && file.error() == dos_error::kFileExists;
  bool disk_full = false;
  std::uint16_t write_error = dos_error::kNone;
  if (opened) {
    for (std::int16_t pass = 0; pass < 1000; ++pass) file.printf("1234567890qwertzuiop");
    file.close();
    // A write that stored fewer bytes than asked is a full disk; a write
    // or the close that failed outright says why in its error code.
    disk_full = file.short_write();
    if (!disk_full) write_error = file.error();
  }
  // The delete removes only the file the create made; when another file
  // has taken its place meanwhile, that one stays.
  const bool replaced =
      !was_there && rt.pc.dos.remove("Test").error == dos_error::kFileNotFound && opened;

  if (was_there) {
    tell_user(rt, already_here(rt.pc.dos));
  } else if (!opened) {
    tell_user(rt, "the test file Test could not be created: " + reason(file.error()) +
                      "; nothing was written");
  } else if (disk_full) {
    tell_user(rt, "the disk is full; the test file Test was not written completely");
  } else if (write_error != dos_error::kNone) {
    tell_user(rt, "the test file Test could not be written: " + reason(write_error) +
                      "; it was not written completely");
  } else if (replaced) {
    tell_user(rt,
              "the test file Test was removed or replaced by another program before it "
              "could be deleted; what is there now was left alone");
  }

  rt.out.printf("Finish\n");
}

}  // namespace zembench::crt
