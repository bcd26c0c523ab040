#pragma once
// Edition 2's run-time state: the machine and its two standard streams.
// Edition 2 is the C program: its code lives in namespace `crt` (the C
// run-time library), and `CRuntime` holds what that library keeps.
#include "console/dos_stream.h"
#include "platform/pc.h"

namespace zembench::crt {

struct CRuntime {
  Pc& pc;
  DosStream out;
  DosStream in;
  // The program's name for messages on standard error.
  const char* program_name = "zembench2";

  explicit CRuntime(Pc& machine)
      : pc(machine), out(machine.dos, kStdOut, true), in(machine.dos, kStdIn, false) {}
};

}  // namespace zembench::crt
