#pragma once
// The machine the kernel benchmarks run the kernels on: the host's files in
// a fresh temporary directory (empty, or holding a number of other files),
// the console on /dev/null (a character device, so that edition 2's
// standard output stays unbuffered as on the PC console, one write a
// request), the emulated colour adapter with nothing presenting it, the
// BIOS clock on the real time of day, and no watcher of the printed lines.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/emu/video_adapter.h"
#include "platform/fake/fake_pc.h"
#include "platform/host/host_files.h"
#include "platform/pc.h"
#include "platform/printed_lines.h"
#include "platform/video_services.h"

namespace zembench::bench {

// DOS with the host's files and the console on a descriptor.
class BenchDos final : public Dos {
 public:
  BenchDos(int dir_fd, int console_fd) : files_(dir_fd), console_fd_(console_fd) {}

  DosTime get_time() override { return {}; }
  std::vector<std::string> environment() override { return {}; }
  [[noreturn]] void terminate(std::uint8_t) override { std::abort(); }

 private:
  DosResult<std::uint16_t> console_read(DosHandle, std::span<std::uint8_t>) override {
    return {0, dos_error::kNone};
  }
  DosResult<std::uint16_t> console_write(DosHandle, std::span<const std::uint8_t> bytes) override {
    const ssize_t n = ::write(console_fd_, bytes.data(), bytes.size());
    return {static_cast<std::uint16_t>(n < 0 ? 0 : n), dos_error::kNone};
  }
  DosResult<std::uint16_t> console_device_info(DosHandle) override {
    return {kDeviceInfoCharDevice, dos_error::kNone};
  }
  DosResult<std::uint16_t> console_close(DosHandle) override { return {0, dos_error::kNone}; }
  DosResult<std::uint32_t> console_seek(DosHandle, SeekOrigin, std::int32_t) override {
    return {0, dos_error::kNone};
  }
  DosFiles& files() override { return files_; }

  HostFiles files_;
  int console_fd_;
};

// The real time of day in BIOS ticks, as the report's clock reads it.
inline std::uint32_t ticks_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const double seconds = static_cast<double>(now.tv_sec % 86400) + now.tv_nsec * 1e-9;
  return static_cast<std::uint32_t>(seconds * kTicksPerSecond);
}

class RealTimeClock final : public BiosClock {
 public:
  std::uint32_t read_tick_count() override { return ticks_now(); }
};

// A temporary working directory and /dev/null, for one benchmark.
struct Scene {
  std::filesystem::path dir;
  int dir_fd = -1;
  int null_fd = -1;
  BenchDos dos;
  RealTimeClock clock;
  FakeKeyboard keyboard;
  FixedRetrace retrace;
  VideoAdapter video{AdapterAnswers::vga(), video_mode::kText80, retrace};
  UnwatchedLines lines;
  Pc pc{dos, clock, keyboard, video, video};

  static std::filesystem::path make_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zembench-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    return tmpl;
  }
  explicit Scene(long other_files = 0)
      : dir(make_dir()),
        dir_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        null_fd(open("/dev/null", O_WRONLY | O_CLOEXEC)),
        dos(dir_fd, null_fd) {
    if (dir_fd < 0 || null_fd < 0) std::abort();
    for (long i = 0; i < other_files; ++i) {
      const std::string name = "OTHER" + std::to_string(i) + ".DAT";
      const int fd = openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) std::abort();
      close(fd);
    }
  }
  ~Scene() {
    close(dir_fd);
    close(null_fd);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

}  // namespace zembench::bench
