#pragma once
// DOS on Linux: the clock, the environment, the end of the process and the
// three console handles on the process's file descriptors 0 to 2; the file
// services are HostFiles.
#include <array>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/host/console_hold.h"
#include "platform/host/console_text.h"
#include "platform/host/host_files.h"
#include "platform/host/terminal_glyphs.h"
#include "platform/host/undo_stack.h"

namespace zembench {

// The console handles 0 to 2 and what lies behind each, looked at once when
// the host starts: a terminal gets the code page 437 translation, every
// other file its bytes unchanged.
struct ConsoleHandle {
  int fd = -1;
  bool open = false;
  bool terminal = false;
  bool character_device = false;  // a terminal, /dev/null or another device
};
ConsoleHandle inspect_console_handle(int fd);

// The device information word of a console handle: bit 7 for a character
// device, with the console input and output bits for a terminal; a disk
// file (or a pipe, which DOS does not have) on drive C.
std::uint16_t console_device_info(DosHandle handle, const ConsoleHandle& console);

inline constexpr std::array<int, 3> kProcessConsoleFds = {0, 1, 2};

class HostDos final : public Dos {
 public:
  // The console handles 0 to 2 are the file descriptors given, normally
  // the process's own.
  HostDos(HostFiles& files, UndoStack& undo, std::array<int, 3> console_fds = kProcessConsoleFds);

  DosTime get_time() override;
  std::vector<std::string> environment() override;
  [[noreturn]] void terminate(std::uint8_t exit_code) override;

  const ConsoleHandle& console(DosHandle handle) const { return console_[handle]; }
  // Output to a terminal console goes through the hold (edition 2's picture).
  void set_console_hold(ConsoleHold* hold) { hold_ = hold; }
  // A terminal console shows its glyphs as these, in a locale without UTF-8;
  // without them it is sent UTF-8.
  void set_terminal_glyphs(std::optional<TerminalGlyphs> glyphs) { glyphs_ = std::move(glyphs); }

 private:
  static constexpr DosHandle kConsoleHandles = kStdErr + 1;

  DosResult<std::uint16_t> console_read(DosHandle handle, std::span<std::uint8_t> buffer) override;
  DosResult<std::uint16_t> console_write(DosHandle handle,
                                         std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> console_device_info(DosHandle handle) override;
  DosResult<std::uint16_t> console_close(DosHandle handle) override;
  DosResult<std::uint32_t> console_seek(DosHandle handle, SeekOrigin origin,
                                        std::int32_t offset) override;
  DosFiles& files() override { return files_; }

  HostFiles& files_;
  UndoStack& undo_;
  std::array<ConsoleHandle, kConsoleHandles> console_{};
  TerminalInput terminal_input_;
  std::string input_left_;  // converted bytes a short buffer could not take
  ConsoleHold* hold_ = nullptr;
  std::optional<TerminalGlyphs> glyphs_;
};

}  // namespace zembench
