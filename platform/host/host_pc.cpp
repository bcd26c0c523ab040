#include "platform/host/host_pc.h"

#include <clocale>
#include <cstdio>

#include "platform/emu/video_adapter.h"
#include "platform/host/cga_retrace.h"
#include "platform/host/curses_presenter.h"
#include "platform/host/curses_screen.h"
#include "platform/host/exit_guard.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_files.h"
#include "platform/host/host_keyboard.h"
#include "platform/host/picture_presenter.h"
#include "platform/host/transcript_presenter.h"
#include "platform/host/undo_stack.h"

namespace zembench {

namespace {

constexpr int kStdinFd = 0;
constexpr int kStdoutFd = 1;

// The machine: an enhanced-class colour adapter in 80-column text mode, the
// real clock, files in the current directory, and the terminal or the
// standard handles as display and keyboard.  Every change to the process
// and the terminal is on the undo stack, which every way out runs.
class LinuxPc final : public HostPc {
 public:
  explicit LinuxPc(Edition edition);
  ~LinuxPc() override { end_exit_guard(undo_); }
  LinuxPc(const LinuxPc&) = delete;
  LinuxPc& operator=(const LinuxPc&) = delete;

  Pc& pc() override { return *pc_; }

 private:
  void start_edition1();
  void start_edition2();
  void use_transcript();

  UndoStack undo_;
  HostBiosClock clock_;
  CgaRetrace retrace_;
  VideoAdapter adapter_{AdapterAnswers::vga(), video_mode::kText80, retrace_};
  HostFiles files_;
  HostDos dos_{files_, undo_};
  std::unique_ptr<CursesScreen> curses_;
  std::unique_ptr<VideoPresenter> presenter_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Pc> pc_;
};

LinuxPc::LinuxPc(Edition edition) {
  // Letters typed and shown in UTF-8 need the user's locale.
  std::setlocale(LC_ALL, "");
  install_exit_guard(undo_, edition == Edition::k1 ? "zembench1" : "zembench2");
  // An ending signal removes the test file of a benchmark it interrupted.
  add_signal_cleanup(
      undo_, [](void* files) { static_cast<const HostFiles*>(files)->remove_own_files(); }, &files_);
  if (edition == Edition::k1) {
    start_edition1();
  } else {
    start_edition2();
  }
  adapter_.set_presenter(presenter_.get());
  undo_.push([this] { adapter_.set_presenter(nullptr); });
  pc_ = std::make_unique<Pc>(Pc{dos_, clock_, *keyboard_, adapter_, adapter_});
}

// Edition 1 owns the screen: full-screen curses on a terminal, a transcript
// of its finished lines otherwise.  Its keys come from the terminal in raw
// mode, or from the bytes of a redirected standard input.
void LinuxPc::start_edition1() {
  const bool keys_from_terminal = dos_.console(kStdIn).terminal;
  if (dos_.console(kStdOut).terminal) {
    curses_ = CursesScreen::open(stdout, stdin, nullptr, keys_from_terminal);
  }
  if (!curses_) {
    use_transcript();
    return;
  }
  auto presenter = std::make_unique<CursesPresenter>(*curses_, adapter_);
  CursesPresenter* shown = presenter.get();
  presenter_ = std::move(presenter);
  undo_.push([shown] { shown->finish(kStdoutFd); });
  if (keys_from_terminal) {
    keyboard_ = std::make_unique<CursesKeyboard>(
        *curses_, [shown] { shown->present(); }, [shown] { shown->redraw(); });
  } else {
    keyboard_ = std::make_unique<ByteStreamKeyboard>(kStdinFd, [shown] { shown->present(); });
  }
}

void LinuxPc::use_transcript() {
  auto presenter = std::make_unique<TranscriptPresenter>(kStdoutFd);
  TranscriptPresenter* transcript = presenter.get();
  presenter_ = std::move(presenter);
  undo_.push([this, transcript] { transcript->finish(adapter_); });
  keyboard_ = std::make_unique<ByteStreamKeyboard>(kStdinFd, nullptr);
}

// Edition 2 leaves standard input and output as they are (a terminal keeps
// its line editing and echo); only its mode sets show, on a terminal.
void LinuxPc::start_edition2() {
  if (dos_.console(kStdOut).terminal) {
    presenter_ = std::make_unique<PicturePresenter>(kStdoutFd, adapter_);
  }
  keyboard_ = std::make_unique<ByteStreamKeyboard>(kStdinFd, nullptr);
}

}  // namespace

std::unique_ptr<HostPc> HostPc::create(Edition edition) {
  return std::make_unique<LinuxPc>(edition);
}

}  // namespace zembench
