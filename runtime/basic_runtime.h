#pragma once
// Edition 1's run-time state: the machine, the statement printer, what was
// found at start-up, the open-file list, the graphics state, and the
// run-time error that ends the program from wherever it arises.  Edition 1
// is the compiled BASIC program: its code lives in namespace `basic`, and
// `Basic` is its whole program state, as the BASIC run-time library keeps it.
#include <cstdint>
#include <vector>

#include "console/display_identification.h"
#include "console/printer.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/regs.h"

namespace zembench::basic {

// A run-time error: its number and the statement that failed.  Thrown from
// the failing statement, caught by the program, which prints the report
// ("Error", the number, " at pgm-ctr:", the statement) and ends.
struct RuntimeError {
  std::uint16_t number;
  std::uint16_t pgm_ctr;
};
[[noreturn]] void raise_runtime_error(std::uint16_t number, std::uint16_t pgm_ctr);

struct Basic;
// The report of a run-time error on the screen: a line end, "Error" and the
// number, and for numbers below 256 " at pgm-ctr:" and the statement, each
// number by the number rule ("Error 5  at pgm-ctr: 502 ").
void print_runtime_error_report(Basic& basic, const RuntimeError& error);
// The exit status of a program ended by a run-time error: the error number
// when it is 1 to 255, 255 otherwise, so that the failure is never reported
// as success.
std::uint8_t runtime_error_exit_status(std::uint16_t number);

// Run-time error numbers.
namespace error {
inline constexpr std::uint16_t kIllegalFunctionCall = 5;
inline constexpr std::uint16_t kOverflow = 6;
inline constexpr std::uint16_t kDivisionByZero = 11;
inline constexpr std::uint16_t kDeviceIoError = 57;
inline constexpr std::uint16_t kFileAlreadyOpen = 55;
inline constexpr std::uint16_t kFileNotFound = 53;
inline constexpr std::uint16_t kFileAlreadyExists = 58;
inline constexpr std::uint16_t kDiskFull = 61;
inline constexpr std::uint16_t kPermissionDenied = 70;
}  // namespace error

// The plot statement's state (screen mode 2).
struct GraphicsState {
  bool active = false;
  int x_min = 0, x_max = 639, y_min = 0, y_max = 199;
  std::uint8_t foreground = 1;
  int last_x = 0, last_y = 0;
};

// An open statement-style file (the file block of the open-file list).
struct FileBlock {
  int number = 0;
  DosHandle handle = 0;
  std::uint8_t mode = 0;  // 2 = sequential output
  bool disk = true;
  std::uint32_t position = 0;
  int column = 0;
};

// Statement numbers reported after " at pgm-ctr:".  Each failing statement
// of the program has its own.
namespace stmt {
inline constexpr std::uint16_t kShellResult = 10;     // the result print of the menu loop
inline constexpr std::uint16_t kIntegerKernel = 100;  // 1xx integer, 2xx real, 3xx trig,
inline constexpr std::uint16_t kRealKernel = 200;     // 4xx text, 5xx graphics, 6xx file
inline constexpr std::uint16_t kTrigKernel = 300;
inline constexpr std::uint16_t kTextKernel = 400;
inline constexpr std::uint16_t kGraphicsKernel = 500;
inline constexpr std::uint16_t kFileKernel = 600;
}  // namespace stmt

struct Basic {
  Pc& pc;
  StatementPrinter& printer;
  StartupDisplay startup{};
  GraphicsState graphics{};
  std::vector<FileBlock> open_files{};
  // The last critical error that the int 24h handler recorded, if any.
  bool critical_pending = false;
  std::uint8_t critical_code = 0;
  // The one transfer area the program keeps for its file searches.
  DiskTransferArea search_area{};
};

}  // namespace zembench::basic
