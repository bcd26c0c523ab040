#include "report/measure/sessions.h"

#include <algorithm>
#include <array>

#include "console/display_identification.h"
#include "kernels/kernels.h"
#include "platform/video_services.h"
#include "report/measure/report_machine.h"
#include "runtime/basic_files.h"
#include "runtime/basic_runtime.h"
#include "runtime/crt_runtime.h"
#include "runtime/fp_check.h"

namespace zembench::report {
namespace {

double seconds_of(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

// Blanks the last row of the print window, where the menu's line end
// leaves the print position: the rows a kernel's output scrolls up into
// view all pass through it, so the checks see only what the kernel printed.
// What stands above it plays no part in the kernel's work.
void blank_last_window_row(VideoAdapter& video) {
  const std::span<std::uint8_t> cells = video.segment(kVideoSegment);
  constexpr std::size_t kRowBytes = 80 * 2;
  const std::size_t first = static_cast<std::size_t>(basic::kPrintWindowRows - 1) * kRowBytes;
  for (std::size_t i = first; i + 1 < cells.size() && i < first + kRowBytes; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = kNormalAttribute;
  }
}

// After each run, outside its measured interval: a failed run whose run
// directory refused the test file is the directory's fault, not a wrong
// result; and whatever happened, the test file the run made is gone.  A
// run that created no file needs nothing of the directory.
void settle_files(ReportMachine& m, const RunResult& result, const char* test_file) {
  if (!result.problems.empty()) {
    if (std::optional<RunDirectoryFault> fault = m.dos.directory_fault(test_file)) {
      m.dos.remove_own_file();
      throw *fault;
    }
  }
  m.dos.remove_own_file();
}

// Puts the layer, if any, in front of the machine's run directory files;
// the answer keeps it.
std::unique_ptr<DosFiles> put_layer(ReportMachine& m, const FilesLayer& layer) {
  if (!layer) return nullptr;
  std::unique_ptr<DosFiles> front = layer(m.dos.run_directory_files());
  m.dos.put_in_front(front.get());
  return front;
}

// Edition 1 as its program leaves it after start-up: the display asked
// once, the printer on the 80-column page, the critical-error handler in
// place.  Before each run the last row of the print window is blank and
// the print position at its start, where the menu's prompt leaves it.
class Edition1Session final : public Session {
 public:
  Edition1Session(int dir_fd, const FilesLayer& layer)
      : machine_(dir_fd),
        layer_(put_layer(machine_, layer)),
        printer_(machine_.pc(), machine_.printed_lines()),
        basic_{machine_.pc(), printer_} {
    int10::set_mode(machine_.video, video_mode::kText80);
    // The report's screen goes nowhere: the retrace wait is off.
    basic_.startup = basic::identify_display(machine_.video, basic::SnowSetting::kOff);
    basic::attach_to_text_page(printer_, basic_.startup);
    previous_handler_ = basic::install_critical_handler(basic_);
    basic::reset_fp_state();
  }

  ~Edition1Session() override {
    basic::close_all_files(basic_);
    machine_.dos.set_critical_error_handler(previous_handler_);
  }

  int edition() const override { return 1; }

  RunResult run(Benchmark b) override {
    blank_last_window_row(machine_.video);
    printer_.set_position(basic::kPrintWindowRows - 1, 0);
    machine_.reset_observations();
    RunResult result;
    float start_time = 0, finish_time = 0;
    // Start each run with no floating-point flag pending, as the program
    // starts.
    basic::reset_fp_state();
    try {
      basic::kStandardKernels[kernel_slot(b)](basic_, start_time, finish_time);
    } catch (const basic::RuntimeError& e) {
      basic::close_all_files(basic_);
      result.problems.push_back("run-time error " + std::to_string(e.number) + " at pgm-ctr " +
                                std::to_string(e.pgm_ctr));
      settle_files(machine_, result, kEdition1TestFile);
      return result;
    } catch (const TerminateRequested& t) {
      result.problems.push_back("the kernel ended the program with exit code " +
                                std::to_string(t.exit_code));
      settle_files(machine_, result, kEdition1TestFile);
      return result;
    }
    result.seconds = seconds_of(machine_.clock.first_to_last());

    Edition1Observation seen;
    seen.print_row = printer_.row();
    // The checks read the finish row and the one above it; the text
    // benchmark's every row above the finish line.
    const int finish_row = seen.print_row - 1;
    const int first_checked = b == Benchmark::kTextOutput ? 0 : std::max(finish_row - 1, 0);
    seen.screen = machine_.screen_rows(static_cast<std::size_t>(first_checked),
                                       static_cast<std::size_t>(std::max(finish_row + 1, 0)));
    seen.line_columns = machine_.presenter.line_columns();
    seen.video_mode = machine_.video.mode();
    seen.clock_reads = machine_.clock.reads();
    seen.pixels = machine_.presenter.pixels();
    seen.file = machine_.dos.file();
    seen.file.left_behind = machine_.dos.created_file_left();
    result.problems = check_edition1(b, seen);
    if (machine_.presenter.columns_overflowed()) {
      result.problems.push_back("the kernel printed more than " +
                                std::to_string(CheckingPresenter::kLineColumnsKept) + " lines");
    }
    settle_files(machine_, result, kEdition1TestFile);
    return result;
  }

 private:
  ReportMachine machine_;
  std::unique_ptr<DosFiles> layer_;
  basic::StatementPrinter printer_;
  basic::Basic basic_;
  CriticalErrorHandler previous_handler_;
};

// Edition 2 with its two streams, kept from run to run as in its program.
class Edition2Session final : public Session {
 public:
  Edition2Session(int dir_fd, const FilesLayer& layer)
      : machine_(dir_fd), layer_(put_layer(machine_, layer)), runtime_(machine_.pc()) {
    int10::set_mode(machine_.video, video_mode::kText80);
  }

  int edition() const override { return 2; }

  RunResult run(Benchmark b) override {
    machine_.reset_observations();
    RunResult result;
    const crt::Kernel kernel = crt::kStandardKernels[kernel_slot(b)];
    SteadyClock::time_point begin, end;
    try {
      begin = SteadyClock::now();
      kernel(runtime_);
      end = SteadyClock::now();
    } catch (const TerminateRequested& t) {
      result.problems.push_back("the kernel ended the program with exit code " +
                                std::to_string(t.exit_code));
      settle_files(machine_, result, kEdition2TestFile);
      return result;
    }
    result.seconds = seconds_of(end - begin);

    Edition2Observation seen;
    seen.console = machine_.dos.console();
    seen.video_mode = machine_.video.mode();
    seen.pixels = machine_.presenter.pixels();
    seen.file = machine_.dos.file();
    seen.file.left_behind = machine_.dos.created_file_left();
    result.problems = check_edition2(b, seen);
    settle_files(machine_, result, kEdition2TestFile);
    return result;
  }

 private:
  ReportMachine machine_;
  std::unique_ptr<DosFiles> layer_;
  crt::CRuntime runtime_;
};

}  // namespace

std::unique_ptr<Session> make_edition1_session(int dir_fd, const FilesLayer& layer) {
  return std::make_unique<Edition1Session>(dir_fd, layer);
}

std::unique_ptr<Session> make_edition2_session(int dir_fd, const FilesLayer& layer) {
  return std::make_unique<Edition2Session>(dir_fd, layer);
}

}  // namespace zembench::report
