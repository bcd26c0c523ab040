#pragma once
// The start and the end of edition 1's program, as its run-time library
// does them around the menu loop.
#include <cstdint>

#include "platform/dos.h"
#include "runtime/basic_runtime.h"

namespace zembench::basic {

// Start-up: asks the BIOS for the mode, page, cursor and adapter, decides
// whether mode 6 may be used and whether screen writes wait for the retrace,
// switches the cursor off, attaches the printer to the text page, installs
// the critical-error handler and clears the screen.  Answers the handler
// that was installed before, for the end of the program.
CriticalErrorHandler start_program(Basic& basic);

// End of the program: open files closed, the hardware cursor at the print
// position with its start-up shape, the start-up video mode set again when
// another one is active, the critical-error handler put back, and the
// process ended with the exit code.
[[noreturn]] void end_program(Basic& basic, CriticalErrorHandler previous_handler,
                              std::uint8_t exit_code);

}  // namespace zembench::basic
