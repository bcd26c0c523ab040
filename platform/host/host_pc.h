#pragma once
// The Linux host: the machine the two programs run on in a real terminal or
// in a script.  It owns the terminal state and gives it back on every way
// out (normal end, run-time error, signals, std::terminate).
#include <memory>
#include <string>

#include "platform/pc.h"
#include "platform/printed_lines.h"

namespace zembench {

// What the host does with the process's standard handles.
enum class DisplayPolicy {
  // The program owns the screen: drawn full-screen when standard output is
  // a terminal, a transcript of its finished lines otherwise; keys from the
  // terminal in raw mode, or the bytes of a redirected standard input.
  kFullScreen,
  // Standard input and output as the process has them (a terminal keeps
  // its line editing and echo); only the mode sets show, on a terminal.
  kConsoleStreams,
};

struct HostOptions {
  DisplayPolicy display = DisplayPolicy::kConsoleStreams;
  // The name that starts the host's own messages on standard error.
  std::string program_name;
};

class HostPc {
 public:
  // Builds the host on the process's standard handles.
  static std::unique_ptr<HostPc> create(const HostOptions& options);
  virtual ~HostPc() = default;
  virtual Pc& pc() = 0;
  // Where edition 1's printer reports its line ends: the transcript when
  // the output is not a terminal, else nowhere.
  virtual PrintedLines& printed_lines() = 0;
};

}  // namespace zembench
