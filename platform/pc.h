#pragma once
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/printed_lines.h"
#include "platform/video_services.h"

namespace zembench {

// The machine as the programs see it.  The shell, the consoles and the
// kernels reach the operating system, the firmware and the display only
// through these references.  The printed lines are no part of the PC: they
// carry edition 1's line ends to whatever watches them (a host's
// transcript, the report's checks, a test).
struct Pc {
  Dos& dos;
  BiosClock& clock;
  Keyboard& keyboard;
  Video& video;
  DisplayMemory& display;
  PrintedLines& printed_lines;
};

}  // namespace zembench
