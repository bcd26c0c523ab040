// The pixel graphics kernel of both editions on the emulated adapter: alone,
// and with a presenter that turns mode 6 into braille at most every 16 ms
// and always before the mode is left, as a terminal host does.  The
// presenter reads the monotonic clock either at every notification or at
// every 256th, which shows what the clock read itself costs per pixel.  The
// counters say what one run costs and how many frames the presenter drew
// per run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "console/printer.h"
#include "kernels/kernels.h"
#include "platform/emu/video_adapter.h"
#include "platform/fake/fake_pc.h"
#include "platform/host/braille.h"
#include "runtime/basic_program.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"

namespace zembench {
namespace {

class ThrottledBraillePresenter final : public VideoPresenter {
 public:
  static constexpr std::chrono::milliseconds kFrameInterval{16};

  ThrottledBraillePresenter(VideoAdapter& adapter, int clock_every)
      : adapter_(adapter), clock_every_(clock_every) {}

  void memory_written(const VideoAdapter& adapter) override {
    if (!adapter.graphics()) return;
    if (++notifications_ < clock_every_) return;
    notifications_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_frame_ >= kFrameInterval) present(now);
  }
  void before_mode_set(const VideoAdapter& adapter, std::uint8_t) override {
    if (adapter.graphics()) present(std::chrono::steady_clock::now());
  }

  std::int64_t frames = 0;

 private:
  void present(std::chrono::steady_clock::time_point now) {
    const std::vector<std::string> rows =
        braille_picture(adapter_.segment(kVideoSegment), kColumns, kRows);
    std::size_t bytes = 0;
    for (const std::string& row : rows) bytes += row.size();
    benchmark::DoNotOptimize(bytes);
    last_frame_ = now;
    ++frames;
  }

  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  VideoAdapter& adapter_;
  int clock_every_;
  int notifications_ = 0;
  std::chrono::steady_clock::time_point last_frame_{};
};

// The machine: the double's DOS, clock and keyboard around an emulated
// adapter without any recording in front of it.
struct BenchMachine {
  BenchMachine() : adapter(AdapterAnswers::vga(), video_mode::kText80, retrace) {}
  FakeDos dos;
  FakeClock clock;
  FakeKeyboard keyboard;
  FixedRetrace retrace;
  VideoAdapter adapter;
  UnwatchedLines lines;
  Pc pc{dos, clock, keyboard, adapter, adapter};
};

void report(benchmark::State& state, const ThrottledBraillePresenter* presenter) {
  state.SetItemsProcessed(state.iterations() * 100 * 100);
  if (presenter != nullptr) {
    state.counters["frames_per_run"] = benchmark::Counter(static_cast<double>(presenter->frames),
                                                          benchmark::Counter::kAvgIterations);
  }
}

// clock_every 0: no presenter.
void Edition1(benchmark::State& state, int clock_every) {
  const bool with_presenter = clock_every > 0;
  BenchMachine machine;
  ThrottledBraillePresenter presenter(machine.adapter, clock_every);
  if (with_presenter) machine.adapter.set_presenter(&presenter);
  basic::StatementPrinter printer(machine.pc, machine.lines);
  basic::Basic basic{machine.pc, printer};
  basic::start_program(basic);
  float start_time = 0, finish_time = 0;
  for (auto _ : state) {
    basic::PixelGraphicsKernel(basic, start_time, finish_time);
    machine.dos.clear_requests();
  }
  report(state, with_presenter ? &presenter : nullptr);
}

void Edition2(benchmark::State& state, int clock_every) {
  const bool with_presenter = clock_every > 0;
  BenchMachine machine;
  ThrottledBraillePresenter presenter(machine.adapter, clock_every);
  if (with_presenter) machine.adapter.set_presenter(&presenter);
  crt::CRuntime rt(machine.pc);
  for (auto _ : state) {
    crt::PixelGraphicsKernel(rt);
    machine.dos.clear_requests();
  }
  report(state, with_presenter ? &presenter : nullptr);
}

BENCHMARK_CAPTURE(Edition1, no_presenter, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Edition1, braille_clock_each_pixel, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Edition1, braille_clock_every_256, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Edition2, no_presenter, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Edition2, braille_clock_each_pixel, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Edition2, braille_clock_every_256, 256)->Unit(benchmark::kMicrosecond);

// One frame of the picture for a terminal of 80 x 25 and of 200 x 60, with
// the benchmark's square on it.
void BraillePicture(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(kColourVideoBytes, 0);
  for (int x = 1; x <= 100; ++x) {
    for (int y = 1; y <= 100; ++y) buffer[pixel_offset(x, y)] |= pixel_mask(x);
  }
  const int columns = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  for (auto _ : state) {
    std::vector<std::string> picture = braille_picture(buffer, columns, rows);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BraillePicture)->Args({80, 25})->Args({200, 60})->Unit(benchmark::kMicrosecond);

// One frame's cells from a converter kept between frames, as the
// presenters keep it: frame after frame the square appears and goes again
// (every row of it changes), or nothing changes.
void PictureFrame(benchmark::State& state) {
  std::vector<std::uint8_t> square(kColourVideoBytes, 0);
  for (int x = 1; x <= 100; ++x) {
    for (int y = 1; y <= 100; ++y) square[pixel_offset(x, y)] |= pixel_mask(x);
  }
  const std::vector<std::uint8_t> empty(kColourVideoBytes, 0);
  const int columns = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const bool changing = state.range(2) != 0;
  PictureConverter converter;
  bool odd = false;
  for (auto _ : state) {
    const PictureCells& cells = converter.cells(changing && odd ? empty : square, columns, rows);
    benchmark::DoNotOptimize(cells.dots.data());
    odd = !odd;
  }
}
BENCHMARK(PictureFrame)
    ->Args({80, 25, 1})
    ->Args({200, 60, 1})
    ->Args({200, 60, 0})
    ->ArgNames({"columns", "rows", "changing"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembench

BENCHMARK_MAIN();
