#pragma once
// Edition 1's statement-style files: open for sequential output, print to a
// file, close, kill.  Every write goes to DOS at once, with no buffer of the
// program's own.  A failing DOS call ends the program with a run-time error,
// its number taken from the DOS error code, or from the critical-error code
// when the int 24h handler recorded one during the call.
#include <cstdint>
#include <string_view>

#include "platform/dos.h"
#include "runtime/basic_runtime.h"

namespace zembench::basic {

// File block modes.
inline constexpr std::uint8_t kModeSequentialOutput = 2;

// The run-time error for a DOS error code (codes above 18 give 51) and for
// a critical-error code.
std::uint16_t runtime_error_for_dos_error(std::uint16_t dos_code);
std::uint16_t runtime_error_for_critical_error(std::uint8_t critical_code);

// int 24h: record the code into basic.critical_pending / critical_code and
// answer "ignore", so that the failing call returns and becomes a run-time
// error.  Answers the handler that was installed before.
CriticalErrorHandler install_critical_handler(Basic& basic);

// End-of-program processing: close every open file, whatever close answers.
void close_all_files(Basic& basic);

// OPEN "O", #number, name: the name upper-cased, the file created new.
void open_for_output(Basic& basic, int file_number, std::string_view name, std::uint16_t pgm_ctr);
// PRINT #number: a string item with one write request straight from the
// string, and the line end CR LF with another.
void print_file_string_item(Basic& basic, int file_number, std::string_view bytes,
                            std::uint16_t pgm_ctr);
void end_file_line(Basic& basic, int file_number, std::uint16_t pgm_ctr);
// CLOSE #number; a number that is not open is left alone.
void close_file(Basic& basic, int file_number, std::uint16_t pgm_ctr);
// KILL name: every matching file, by find first / find next.
void kill_file(Basic& basic, std::string_view name, std::uint16_t pgm_ctr);

}  // namespace zembench::basic
