#include "platform/host/host_dos.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/host/host_clock.h"

extern char** environ;

namespace zembench {

namespace {

// The console is a device: its failures are the device's write and read
// faults, as DOS reports them after the critical error.
constexpr std::uint16_t kWriteFault = dos_error::kCriticalBase + critical::kWriteFault;
constexpr std::uint16_t kReadFault = dos_error::kCriticalBase + critical::kReadFault;

// Device information bits: console input, console output, character device;
// a file's low bits are its drive number (0 = A), here drive C.
constexpr std::uint16_t kConsoleInput = 0x0001;
constexpr std::uint16_t kConsoleOutput = 0x0002;
constexpr std::uint16_t kDriveC = 0x0002;

}  // namespace

ConsoleHandle inspect_console_handle(int fd) {
  ConsoleHandle c;
  c.fd = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return c;
  c.open = true;
  c.terminal = ::isatty(fd) == 1;
  c.character_device = c.terminal || S_ISCHR(st.st_mode);
  return c;
}

std::uint16_t console_device_info(DosHandle handle, const ConsoleHandle& console) {
  if (!console.character_device) return kDriveC;
  std::uint16_t info = kDeviceInfoCharDevice;
  if (console.terminal) info |= handle == kStdIn ? kConsoleInput : kConsoleOutput;
  return info;
}

HostDos::HostDos(HostFiles& files, UndoStack& undo, std::array<int, 3> console_fds)
    : files_(files), undo_(undo) {
  for (std::size_t h = 0; h < kConsoleHandles; ++h)
    console_[h] = inspect_console_handle(console_fds[h]);
}

DosTime HostDos::get_time() {
  signal_safe_point();
  const LocalTimeOfDay t = read_local_time_of_day();
  return dos_time_at(t.hours, t.minutes, t.seconds, t.nanoseconds);
}

std::vector<std::string> HostDos::environment() {
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    env.emplace_back(*entry);
  }
  return env;
}

void HostDos::terminate(std::uint8_t exit_code) {
  files_.close_all();
  exit_process(undo_, exit_code);
}

// One read request is one read(2): on a terminal in its line mode, one typed
// line.  From a terminal the line comes as the PC console delivers it (code
// page 437, CR LF); what the caller's buffer cannot take waits for the next
// request.
DosResult<std::uint16_t> HostDos::console_read(DosHandle handle, std::span<std::uint8_t> buffer) {
  signal_safe_point();
  const ConsoleHandle& c = console_[handle];
  if (!c.open) return {0, dos_error::kInvalidHandle};
  buffer = buffer.first(std::min<std::size_t>(buffer.size(), UINT16_MAX));
  if (buffer.empty()) return {0};
  if (hold_ != nullptr && input_left_.empty()) hold_->before_input();

  // Bytes from a terminal that give nothing yet (the start of a letter cut
  // off by a short buffer, a letter code page 437 lacks) are not the end of
  // input: the request reads on until it has something or the input ends.
  std::vector<char> raw;
  while (input_left_.empty()) {
    raw.resize(buffer.size());
    ssize_t n;
    for (;;) {
      {
        const SignalWait waiting;
        n = ::read(c.fd, raw.data(), raw.size());
      }
      if (n >= 0) break;
      if (errno == EINTR) continue;
      // Standard input in non-blocking mode without bytes yet: a console
      // read waits for them, as it does on a blocking descriptor.
      if (errno != EAGAIN && errno != EWOULDBLOCK) break;
      struct pollfd p {
        c.fd, POLLIN, 0
      };
      const SignalWait waiting;
      ::poll(&p, 1, -1);
    }
    if (n < 0) return {0, errno == EBADF ? dos_error::kInvalidHandle : kReadFault};
    const std::string_view got(raw.data(), static_cast<std::size_t>(n));
    if (!c.terminal) {
      std::copy(got.begin(), got.end(), buffer.begin());
      return {static_cast<std::uint16_t>(n)};
    }
    if (n == 0) {
      input_left_ = terminal_input_.finish();
      break;
    }
    input_left_ = terminal_input_.convert(got);
  }
  const std::size_t count = std::min(buffer.size(), input_left_.size());
  std::copy_n(input_left_.begin(), count, buffer.begin());
  input_left_.erase(0, count);
  return {static_cast<std::uint16_t>(count)};
}

// To a terminal the bytes go out as their glyphs; to a pipe or a file
// unchanged.  Standard output that cannot be written (a full device, an I/O
// error, a closed descriptor, a reader that has gone) ends the program: the
// host stops, and the program never learns of it.  Standard error keeps
// the PC's answers: a full disk answers the count stored, any other failure
// the device's write fault.
DosResult<std::uint16_t> HostDos::console_write(DosHandle handle,
                                                std::span<const std::uint8_t> bytes) {
  signal_safe_point();
  const ConsoleHandle& c = console_[handle];
  if (!c.open) {
    if (handle == kStdOut) standard_output_failed(EBADF);
    return {0, dos_error::kInvalidHandle};
  }
  bytes = bytes.first(std::min<std::size_t>(bytes.size(), UINT16_MAX));
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (c.terminal) {
    const std::string shown = console_bytes_for_terminal(raw, glyphs_ ? &*glyphs_ : nullptr);
    if (hold_ != nullptr && hold_->keep(shown)) return {static_cast<std::uint16_t>(bytes.size())};
    const WriteOutcome outcome = write_fully(c.fd, shown);
    if (outcome.error == 0) return {static_cast<std::uint16_t>(bytes.size())};
    if (handle == kStdOut) standard_output_failed(outcome.error);
    return {0, kWriteFault};
  }
  const WriteOutcome outcome = write_fully(c.fd, raw);
  if (outcome.error == 0) return {static_cast<std::uint16_t>(bytes.size())};
  if (handle == kStdOut) standard_output_failed(outcome.error);
  if (outcome.error == ENOSPC || outcome.error == EDQUOT || outcome.written > 0) {
    return {static_cast<std::uint16_t>(outcome.written)};
  }
  return {0, outcome.error == EBADF ? dos_error::kInvalidHandle : kWriteFault};
}

DosResult<std::uint16_t> HostDos::console_device_info(DosHandle handle) {
  const ConsoleHandle& c = console_[handle];
  if (!c.open) return {0, dos_error::kInvalidHandle};
  return {zembench::console_device_info(handle, c)};
}

// The console handles stay with the process: closing one releases nothing
// that the program could use again.
DosResult<std::uint16_t> HostDos::console_close(DosHandle handle) {
  return {0, console_[handle].open ? dos_error::kNone : dos_error::kInvalidHandle};
}

// A device has no file pointer; DOS answers 0.
DosResult<std::uint32_t> HostDos::console_seek(DosHandle handle, SeekOrigin, std::int32_t) {
  return {0, console_[handle].open ? dos_error::kNone : dos_error::kInvalidHandle};
}

}  // namespace zembench
