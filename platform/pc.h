#pragma once
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/dos.h"

namespace zembench {

// The machine as the programs see it.  The shell, the consoles and the
// kernels reach the operating system, the firmware and the display only
// through these references.
struct Pc {
  Dos& dos;
  BiosClock& clock;
  Keyboard& keyboard;
  Video& video;
  DisplayMemory& display;
};

}  // namespace zembench
