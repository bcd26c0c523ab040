#include "platform/host/host_pc.h"

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/emu/video_adapter.h"
#include "platform/host/cga_retrace.h"
#include "platform/host/console_hold.h"
#include "platform/host/curses_presenter.h"
#include "platform/host/curses_screen.h"
#include "platform/host/exit_guard.h"
#include "platform/host/fd_output.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_files.h"
#include "platform/host/host_keyboard.h"
#include "platform/host/picture_presenter.h"
#include "platform/host/resize_signals.h"
#include "platform/host/terminal_glyphs.h"
#include "platform/host/terminal_types.h"
#include "platform/host/transcript_presenter.h"
#include "platform/host/typed_row.h"
#include "platform/host/undo_stack.h"

namespace zembench {

namespace {

constexpr int kStdinFd = 0;
constexpr int kStdoutFd = 1;
constexpr int kStderrFd = 2;

// The machine: an enhanced-class colour adapter in 80-column text mode, the
// real clock, files in the current directory, and the terminal or the
// standard handles as display and keyboard.  Every change to the process
// and the terminal is on the undo stack, which every way out runs.
class LinuxPc final : public HostPc {
 public:
  explicit LinuxPc(HostOptions options);
  ~LinuxPc() override { end_exit_guard(undo_); }
  LinuxPc(const LinuxPc&) = delete;
  LinuxPc& operator=(const LinuxPc&) = delete;

  Pc& pc() override { return *pc_; }
  PrintedLines& printed_lines() override {
    return transcript_ ? static_cast<PrintedLines&>(*transcript_) : unwatched_lines_;
  }

 private:
  void start_full_screen();
  void start_console_streams();
  std::unique_ptr<CursesScreen> open_curses(bool take_keyboard);
  void use_transcript(bool keys_from_terminal);
  int typed_row_terminal();

  // First, so that the name the exit guard holds outlives the guard.
  const HostOptions options_;
  UndoStack undo_;
  HostBiosClock clock_;
  CgaRetrace retrace_;
  VideoAdapter adapter_{AdapterAnswers::vga(), video_mode::kText80, retrace_};
  HostFiles files_;
  HostDos dos_{files_, undo_};
  ConsoleHold console_hold_{kStdoutFd};
  std::unique_ptr<CursesScreen> curses_;
  std::unique_ptr<VideoPresenter> presenter_;
  std::unique_ptr<TranscriptPresenter> transcript_;
  UnwatchedLines unwatched_lines_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Pc> pc_;
};

LinuxPc::LinuxPc(HostOptions options) : options_(std::move(options)) {
  // Letters typed and shown on a terminal need the user's character set; no
  // other part of the locale is used.  Without a terminal on any standard
  // handle nothing is typed or shown in it (pipes and files get the bytes as
  // they are, a transcript UTF-8), so the locale's files are not read.
  const bool any_terminal = dos_.console(kStdIn).terminal || dos_.console(kStdOut).terminal ||
                            dos_.console(kStdErr).terminal;
  if (any_terminal) {
    std::setlocale(LC_CTYPE, "");
    // Outside UTF-8, text written to a terminal console keeps its columns.
    if (!locale_is_utf8()) dos_.set_terminal_glyphs(TerminalGlyphs::for_current_locale());
  }
  install_exit_guard(undo_, options_.program_name.c_str());
  install_resize_signals(undo_);
  // An ending signal removes the test file of a benchmark it interrupted.
  add_signal_cleanup(
      undo_, [](void* files) { static_cast<const HostFiles*>(files)->remove_own_files(); },
      &files_);
  switch (options_.display) {
    case DisplayPolicy::kFullScreen: start_full_screen(); break;
    case DisplayPolicy::kConsoleStreams: start_console_streams(); break;
  }
  adapter_.set_presenter(presenter_.get());
  undo_.push([this] { adapter_.set_presenter(nullptr); });
  pc_ = std::make_unique<Pc>(Pc{dos_, clock_, *keyboard_, adapter_, adapter_});
}

// The program owns the screen: full-screen curses on a terminal, a
// transcript of its finished lines otherwise.  Its keys come from the
// terminal in raw mode, or from the bytes of a redirected standard input.
void LinuxPc::start_full_screen() {
  const bool keys_from_terminal = dos_.console(kStdIn).terminal;
  if (dos_.console(kStdOut).terminal) curses_ = open_curses(keys_from_terminal);
  if (!curses_) {
    use_transcript(keys_from_terminal);
    return;
  }
  auto presenter = std::make_unique<CursesPresenter>(
      *curses_, adapter_, TerminalGlyphs::for_current_locale(),
      CursesPresenter::Options{nullptr, nullptr,
                               picture_hold_ns(std::getenv(kPictureHoldVariable))});
  CursesPresenter* shown = presenter.get();
  presenter_ = std::move(presenter);
  undo_.push([shown] { shown->finish(kStdoutFd); });
  if (keys_from_terminal) {
    keyboard_ = std::make_unique<CursesKeyboard>(
        *curses_, [shown] { shown->before_key_wait(); }, [shown] { shown->redraw(); });
  } else {
    keyboard_ =
        std::make_unique<ByteStreamKeyboard>(kStdinFd, [shown] { shown->before_key_wait(); });
  }
}

// The terminal type from TERM, or, when the machine has no entry for it, the
// first standard type compatible with it that the machine has; which one is
// said once on standard error.  Nothing for a type that is known but cannot
// place the cursor (dumb), nor when curses cannot be loaded (said too).
std::unique_ptr<CursesScreen> LinuxPc::open_curses(bool take_keyboard) {
  if (!load_curses()) {
    write_fully(kStderrFd, options_.program_name + ": " + curses_load_failure() + "\n");
    return nullptr;
  }
  std::unique_ptr<CursesScreen> screen = CursesScreen::open(stdout, stdin, nullptr, take_keyboard);
  if (screen) return screen;
  const char* const variable = std::getenv("TERM");
  const std::string type = variable != nullptr ? variable : "";
  if (!type.empty() && terminal_type_known(type)) return nullptr;
  for (const std::string& candidate : compatible_terminal_types(type)) {
    if (!terminal_type_known(candidate)) continue;
    screen = CursesScreen::open(stdout, stdin, candidate.c_str(), take_keyboard);
    if (!screen) continue;
    const std::string why =
        variable == nullptr ? "TERM is not set"
        : type.empty()
            ? "TERM is empty"
            : "no terminal description for TERM=" + printable_terminal_type(type) + " here";
    write_fully(kStderrFd, options_.program_name + ": " + why + "; using " + candidate + "\n");
    return screen;
  }
  return nullptr;
}

// Where a person typing sees the row being typed while the screen goes to a
// transcript: the terminal of standard output, of standard error, or the
// process's controlling terminal; -1 when there is none.
int LinuxPc::typed_row_terminal() {
  if (dos_.console(kStdOut).terminal) return kStdoutFd;
  if (::isatty(kStderrFd) == 1) return kStderrFd;
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) undo_.push([fd] { ::close(fd); });
  return fd;
}

void LinuxPc::use_transcript(bool keys_from_terminal) {
  // What reaches a terminal is written in its locale's character set, so
  // that every cell keeps its column; a pipe or a file gets UTF-8.
  // The table of the glyphs the locale can show is made when a terminal
  // first shows one, not at the start of every run through pipes.
  auto glyphs = std::make_shared<std::optional<TerminalGlyphs>>();
  const GlyphAppender terminal_glyphs = [glyphs](std::string& out, std::uint8_t byte) {
    if (!glyphs->has_value()) glyphs->emplace(TerminalGlyphs::for_current_locale());
    (*glyphs)->append(out, byte);
  };
  transcript_ = std::make_unique<TranscriptPresenter>(
      kStdoutFd, adapter_,
      dos_.console(kStdOut).terminal ? terminal_glyphs : GlyphAppender(append_glyph_utf8));
  TranscriptPresenter* transcript = transcript_.get();
  int typed_fd = keys_from_terminal ? typed_row_terminal() : -1;
  if (typed_fd >= 0 && !take_terminal_keys(kStdinFd, undo_)) typed_fd = -1;
  // Pushed after the terminal's changes, so that it runs before they are
  // undone: the last row goes out while its terminal is still there.
  undo_.push([transcript] { transcript->finish(); });
  // Keys from a terminal send escape sequences; bytes from a pipe or a file
  // each stand for themselves.
  if (typed_fd < 0) {
    keyboard_ = std::make_unique<ByteStreamKeyboard>(kStdinFd, nullptr, keys_from_terminal);
    return;
  }
  transcript->show_typed_row_on(typed_fd, terminal_glyphs);
  auto keyboard = std::make_unique<ByteStreamKeyboard>(
      kStdinFd, [transcript] { transcript->before_key_wait(); }, keys_from_terminal);
  // Continued after a stop, the terminal may be in a shell's line mode and
  // the shown row under the shell's lines.
  keyboard->on_continue([transcript] {
    retake_terminal_keys(kStdinFd);
    transcript->continued();
  });
  keyboard_ = std::move(keyboard);
}

// Standard input and output stay as they are (a terminal keeps its line
// editing and echo); only the mode sets show, on a terminal that can place
// its cursor.  A dumb terminal gets the program's bytes alone, as a pipe
// does: the controls that clear it and draw the picture would show there
// as stray characters.
void LinuxPc::start_console_streams() {
  const char* const type = std::getenv("TERM");
  if (dos_.console(kStdOut).terminal && terminal_type_places_cursor(type != nullptr ? type : "")) {
    auto presenter = std::make_unique<PicturePresenter>(kStdoutFd, adapter_);
    presenter->hold_pictures(&console_hold_, picture_hold_ns(std::getenv(kPictureHoldVariable)));
    PicturePresenter* shown = presenter.get();
    undo_.push([shown] { shown->finish(); });
    console_hold_.on_resize([shown] { shown->redraw_held_picture(); });
    presenter_ = std::move(presenter);
    dos_.set_console_hold(&console_hold_);
    undo_.push([this] {
      dos_.set_console_hold(nullptr);
      console_hold_.flush();
    });
  }
  keyboard_ = std::make_unique<ByteStreamKeyboard>(kStdinFd, nullptr);
}

}  // namespace

std::unique_ptr<HostPc> HostPc::create(const HostOptions& options) {
  return std::make_unique<LinuxPc>(options);
}

}  // namespace zembench
