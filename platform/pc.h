#pragma once
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/video_services.h"

namespace zembench {

// The machine as the programs see it.  The shell, the consoles and the
// kernels reach the operating system, the firmware and the display only
// through these references.  Edition 1's printed lines are no part of it:
// each machine hands them to the printer apart (see printed_lines.h).
struct Pc {
  Dos& dos;
  BiosClock& clock;
  Keyboard& keyboard;
  Video& video;
  DisplayMemory& display;
};

}  // namespace zembench
