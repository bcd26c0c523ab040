#pragma once
// Helpers of the end-to-end tests: run a built program on pipes with given
// standard input, environment and working directory, with a time limit;
// run it in a real terminal (a tmux pane on a private server) and read the
// screen; make and remove scratch directories.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zembench::e2e {

using namespace std::chrono_literals;

// The path of a built program from the environment (ZEMBENCH1, ZEMBENCH2,
// ...), else the one of the build these tests belong to; empty when
// neither is known.
std::string program_from_environment(const char* variable);

// Whether the executable at path names a program interpreter, i.e. is
// started by the dynamic loader (which alone honours LD_PRELOAD and
// LD_DEBUG); false for a static executable and for a file that is not a
// 64-bit ELF executable.
bool started_by_dynamic_loader(const std::string& path);

struct RunOptions {
  std::vector<std::string> argv;
  std::string input;                                      // bytes for standard input
  std::map<std::string, std::optional<std::string>> env;  // set (value) or unset (nullopt)
  std::filesystem::path cwd;                              // empty: the current one
  std::chrono::milliseconds timeout = 60s;
};

struct RunResult {
  std::string out, err;
  bool exited = false;     // ended by exit (not by a signal)
  int exit_status = -1;    // when exited
  int signal = 0;          // when killed by a signal
  bool timed_out = false;  // killed because the time limit ran out
};

// Runs the program with standard input, output and error on pipes, in a
// process group of its own.  A program still running at the time limit is
// killed (SIGKILL) with everything in its group.
RunResult run_program(const RunOptions& options);

// A scratch directory that is removed with everything in it, in the
// temporary directory or in the one given.
class TempDir {
 public:
  TempDir();
  explicit TempDir(const std::filesystem::path& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
std::string file_text(const std::filesystem::path& file);

// How often a text holds another, overlapping occurrences counted.
std::size_t occurrences(const std::string& text, const std::string& what);

// The text with the header's and notes' wrapped lines joined again.
std::string unwrapped(const std::string& text);

// Single quotes for sh, with the quote inside escaped.
std::string shell_quote(const std::string& text);

// Waits until the condition holds or the time is up; answers whether it held.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds poll = 20ms);

struct CursorPosition {
  int column = -1, row = -1;
};

// A terminal of fixed size on a private tmux server, running a shell
// command line.  The pane starts with LANG=C.UTF-8 and TERM=xterm-256color
// and stays open after the command ends.  The server's socket lies in a
// scratch directory of its own, so that tests running side by side never
// meet and no socket file stays behind; the server is killed and the
// directory removed on destruction.
class TmuxTerminal {
 public:
  TmuxTerminal(const std::string& command, int columns = 80, int rows = 25);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  bool started() const { return started_; }
  // The server's socket, in the terminal's own scratch directory.
  const std::string& socket() const { return socket_; }
  // Keys by tmux name ("Enter", "Escape", "BSpace", "Left", "C-c").
  void send_keys(const std::vector<std::string>& keys);
  // Text typed literally.
  void type(const std::string& text);
  // Gives the pane another size, as a user resizing the terminal does.
  void resize(int columns, int rows);
  // The visible rows, trailing blanks removed.
  std::vector<std::string> screen();
  CursorPosition cursor();
  // Whether the terminal shows its cursor (the program may have hidden it).
  bool cursor_visible();
  bool pane_dead();
  // The path of the pane's terminal device, as the program in it sees it.
  std::string pane_tty();
  // Appends everything the program writes to the pane from now on to the
  // file (tmux pipe-pane); answers whether tmux took the order.
  bool record_output(const std::filesystem::path& file);
  // Waits until the screen satisfies the condition.
  bool wait_for_screen(const std::function<bool(const std::vector<std::string>&)>& condition,
                       std::chrono::milliseconds timeout = 10s);
  // The whole screen as one text, rows numbered, for failure messages.
  std::string dump();

 private:
  std::string tmux(const std::vector<std::string>& arguments, int* status = nullptr);

  // Holds the server's socket and configuration; where tmux keeps its own
  // sockets, since a socket's path must stay short.
  TempDir directory_;
  std::string socket_;
  bool started_ = false;
};

// Whether a row of the screen matches a regular expression (whole row).
bool row_matches(const std::string& row, const std::string& pattern);

}  // namespace zembench::e2e
