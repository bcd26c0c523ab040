// What the file and text kernels cost on the Linux host, each beside a
// minimal program that makes the same system calls in the same run: the
// "ratio" counter is the kernel's time over the minimal program's, so a
// value near 1 means the emulated DOS adds little of its own.  The file
// kernels' system calls include the directory reads that match names
// without regard to case; "ratio_bare" compares with a program that
// leaves them out (create, write, close, unlink and nothing else), which
// shows what the case-blind names cost.
//
// The file kernels write into a fresh temporary directory through
// HostFiles, empty or holding 20000 other files (the argument), so that
// the cost of the case-blind lookups in a large directory shows; console output goes to /dev/null,
// a character device, so that edition 2's standard output stays unbuffered as on the PC console.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "platform/display.h"
#include "platform/fake/fake_pc.h"
#include "platform/host/host_files.h"
#include "runtime/basic_files.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"

namespace zembench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
    ssize_t n = ::write(console_fd_, bytes.data(), bytes.size());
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

// A temporary working directory and /dev/null, for one benchmark.
struct Scene {
  fs::path dir;
  int dir_fd = -1;
  int null_fd = -1;
  FakePc machine;
  BenchDos dos;
  Pc pc;

  static fs::path make_dir() {
    std::string tmpl = (fs::temp_directory_path() / "zembench-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    return tmpl;
  }
  explicit Scene(long other_files = 0)
      : dir(make_dir()),
        dir_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        null_fd(open("/dev/null", O_WRONLY | O_CLOEXEC)),
        dos(dir_fd, null_fd),
        pc{dos,           machine.clock,        machine.keyboard,
           machine.video, machine.pc().display, machine.pc().printed_lines} {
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
    fs::remove_all(dir, ec);
  }
};

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A case-blind name lookup: one pass over the directory's names, and a
// look at the type of each entry whose name answers to the one looked for
// (the kernel's own file, where it exists).
void look_up(int dir_fd, std::string_view name) {
  int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) std::abort();
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) std::abort();
  struct stat st;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, std::string(name).c_str()) != 0) continue;
    benchmark::DoNotOptimize(fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW));
  }
  closedir(dir);
}

// The check just before a removal that the name still holds the file.
void check_identity(int dir_fd, const char* name) {
  struct stat st;
  benchmark::DoNotOptimize(fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW));
}

// The system calls of edition 1's file kernel: a new file (after a look
// for its name in any case), 1000 records as a write of 20 bytes and one of
// 2, close, the search, unlink.
void minimal_edition1_file(int dir_fd, bool case_blind) {
  if (case_blind) look_up(dir_fd, "TEST.$$$");
  int fd = openat(dir_fd, "TEST.$$$", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) std::abort();
  lseek(fd, 0, SEEK_END);
  lseek(fd, 0, SEEK_SET);
  for (int i = 0; i < 1000; ++i) {
    if (::write(fd, "1234567890qwertyuiop", 20) != 20 || ::write(fd, "\r\n", 2) != 2) std::abort();
  }
  ::close(fd);
  if (case_blind) {
    look_up(dir_fd, "TEST.$$$");  // the search
    look_up(dir_fd, "TEST.$$$");  // the delete
    check_identity(dir_fd, "TEST.$$$");
  }
  unlinkat(dir_fd, "TEST.$$$", 0);
}

// The system calls of edition 2's: the attributes of the name, a new file,
// 156 writes of 128 bytes and one of 32, close, unlink.
void minimal_edition2_file(int dir_fd, bool case_blind) {
  static const std::string block = [] {
    std::string s;
    while (s.size() < 512) s += "1234567890qwertzuiop";
    return s;
  }();
  if (case_blind) {
    look_up(dir_fd, "Test");  // the attributes
    look_up(dir_fd, "Test");  // the create
  }
  int fd = openat(dir_fd, "Test", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) std::abort();
  for (int i = 0; i < 156; ++i) {
    if (::write(fd, block.data() + (i % 4) * 128, 128) != 128) std::abort();
  }
  if (::write(fd, block.data(), 32) != 32) std::abort();
  ::close(fd);
  if (case_blind) {
    look_up(dir_fd, "Test");
    check_identity(dir_fd, "Test");
  }
  unlinkat(dir_fd, "Test", 0);
}

// With a bare program, its time and the kernel's over it as well.
template <class Kernel, class Minimal, class Bare = std::nullptr_t>
void compare(benchmark::State& state, Kernel&& kernel, Minimal&& minimal, Bare&& bare = nullptr) {
  constexpr bool with_bare = !std::is_same_v<std::decay_t<Bare>, std::nullptr_t>;
  double kernel_s = 0, minimal_s = 0, bare_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    kernel();
    const double k = seconds_since(t0);
    kernel_s += k;
    state.SetIterationTime(k);
    t0 = Clock::now();
    minimal();
    minimal_s += seconds_since(t0);
    if constexpr (with_bare) {
      t0 = Clock::now();
      bare();
      bare_s += seconds_since(t0);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["kernel_us"] = kernel_s / n * 1e6;
  state.counters["minimal_us"] = minimal_s / n * 1e6;
  state.counters["ratio"] = kernel_s / minimal_s;
  if constexpr (with_bare) {
    state.counters["bare_us"] = bare_s / n * 1e6;
    state.counters["ratio_bare"] = kernel_s / bare_s;
  }
}

void BM_FileWritingKernel1(benchmark::State& state) {
  Scene scene(state.range(0));
  basic::StatementPrinter printer(scene.pc);
  basic::Basic b{scene.pc, printer};
  basic::start_program(b);
  float start_time = 0, finish_time = 0;
  compare(
      state, [&] { basic::FileWritingKernel(b, start_time, finish_time); },
      [&] { minimal_edition1_file(scene.dir_fd, true); },
      [&] { minimal_edition1_file(scene.dir_fd, false); });
}
BENCHMARK(BM_FileWritingKernel1)
    ->Arg(0)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_FileWritingKernel2(benchmark::State& state) {
  Scene scene(state.range(0));
  crt::CRuntime rt(scene.pc);
  compare(
      state, [&] { crt::FileWritingKernel(rt); },
      [&] { minimal_edition2_file(scene.dir_fd, true); },
      [&] { minimal_edition2_file(scene.dir_fd, false); });
}
BENCHMARK(BM_FileWritingKernel2)
    ->Arg(0)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Edition 2's text kernel on a console that is /dev/null, beside the same
// bytes written one by one.
void BM_TextOutputKernel2(benchmark::State& state) {
  Scene scene;
  crt::CRuntime rt(scene.pc);
  std::string bytes = "Start\r\n";
  for (int n = 1; n <= 1000; ++n) bytes += "1234567890qwertzuiop" + std::to_string(n) + "\r\n";
  bytes += "Finish\r\n";
  compare(
      state, [&] { crt::TextOutputKernel(rt); },
      [&] {
        for (char c : bytes) {
          if (::write(scene.null_fd, &c, 1) != 1) std::abort();
        }
      });
  state.counters["writes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_TextOutputKernel2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Edition 1's text kernel writes only the emulated cells: what it costs
// with nothing presenting them.
void BM_TextOutputKernel1(benchmark::State& state) {
  Scene scene;
  basic::StatementPrinter printer(scene.pc);
  basic::Basic b{scene.pc, printer};
  basic::start_program(b);
  float start_time = 0, finish_time = 0;
  for (auto _ : state) {
    basic::TextOutputKernel(b, start_time, finish_time);
    benchmark::DoNotOptimize(scene.pc.display.segment(kVideoSegment).data());
  }
}
BENCHMARK(BM_TextOutputKernel1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembench

BENCHMARK_MAIN();
