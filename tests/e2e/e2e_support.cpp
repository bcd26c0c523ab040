/*
 * Runs programs under test for the end-to-end tests, either on plain pipes or inside a tmux pane.
 * Everything rests on run_program, which forks, feeds input and drains both outputs in one poll
 * loop, then reaps the child, all against a single deadline. TmuxTerminal keeps no connection
 * open: each request starts a tmux client through run_program, and the socket path ties these
 * requests to the same private server. The scratch directory must therefore exist before the
 * server starts and outlive it.
 */
#include "tests/e2e/e2e_support.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace zembench::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The -1 left behind marks the stream as finished for the poll loop in run_program and makes a
// second call harmless.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Less than a whole millisecond left counts as 0, which callers take as expired. The result is
// never negative, because poll would wait without limit on that.
int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// The child side of run_program: never returns.
[[noreturn]] void exec_child(const RunOptions& options, int in, int out, int err) {
  // A process group of its own, so that a time-out ends what the program
  // started too (a shell's or unshare's children).
  ::setpgid(0, 0);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  // This changes the child's own copy of the environment before execvp, so a PATH given here also
  // decides where argv[0] is found.
  for (const auto& [name, value] : options.env) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  // _exit skips the exit handlers and stdio buffers copied from the test process. The caller sees
  // a failed chdir as an ordinary exit with status 126, and a failed exec as 127.
  if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  for (const std::string& a : options.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  _exit(127);
}

// Ends the program and whatever it started in its process group.
void kill_group(pid_t pid) {
  // A negative pid addresses the whole group; the single process is the fallback when that group
  // cannot be signalled.
  if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

}  // namespace

std::string program_from_environment(const char* variable) {
  // A variable that is set but empty still wins over the built-in path.
  if (const char* value = std::getenv(variable)) return value;
  // The paths of this build, for a variable not set.
  static const std::map<std::string, std::string> built = {
#ifdef ZEMBENCH1_DEFAULT
      {"ZEMBENCH1", ZEMBENCH1_DEFAULT},
#endif
#ifdef ZEMBENCH2_DEFAULT
      {"ZEMBENCH2", ZEMBENCH2_DEFAULT},
#endif
#ifdef ZEMBENCH_REPORT_DEFAULT
      {"ZEMBENCH_REPORT", ZEMBENCH_REPORT_DEFAULT},
#endif
#ifdef ZEMBENCH_STOP_HOOK_DEFAULT
      {"ZEMBENCH_STOP_HOOK", ZEMBENCH_STOP_HOOK_DEFAULT},
#endif
#ifdef ZEMBENCH_START_WITH_DEFAULT
      {"ZEMBENCH_START_WITH", ZEMBENCH_START_WITH_DEFAULT},
#endif
#ifdef ZEMBENCH_SOURCE_DIR_DEFAULT
      {"ZEMBENCH_SOURCE_DIR", ZEMBENCH_SOURCE_DIR_DEFAULT},
#endif
  };
  const auto found = built.find(variable);
  return found == built.end() ? std::string() : found->second;
}

bool started_by_dynamic_loader(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  // The entry size must match because the loop below steps through the table by sizeof segment.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_phentsize != sizeof(Elf64_Phdr)) {
    return false;
  }
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    // With e_phoff 64 and 56-byte entries, entry 2 is read at 64 + 2 * 56 = 176.
    file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
    if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) return false;
    if (segment.p_type == PT_INTERP) return true;
  }
  return false;
}

// A result with exited false, signal 0 and timed_out false means that no child was started: argv
// was empty, or a pipe or the fork failed.
RunResult run_program(const RunOptions& options) {
  RunResult result;
  if (options.argv.empty()) return result;
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's pipe ends out of the new program. Otherwise it would hold the
  // write end of its own standard input and never see the end of it. The dup2 copies on 0 to 2 do
  // not carry the flag.
  if (::pipe2(in, O_CLOEXEC) != 0) return result;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return result;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) exec_child(options, in[0], out[1], err[1]);
  if (pid > 0) ::setpgid(pid, pid);  // either side may come first
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  int to_child = in[1], from_out = out[0], from_err = err[0];
  if (pid < 0) {
    close_fd(to_child);
    close_fd(from_out);
    close_fd(from_err);
    return result;
  }
  ::fcntl(to_child, F_SETFL, O_NONBLOCK);
  // A program that stops reading must not kill the test with SIGPIPE.
  struct sigaction ignore {};
  // Set only after the fork, since an ignored signal stays ignored across exec and the program
  // would inherit it. The setting is process-wide, so it is put back before returning.
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ::sigaction(SIGPIPE, &ignore, &previous);

  std::size_t written = 0;
  if (options.input.empty()) close_fd(to_child);
  const auto deadline = Clock::now() + options.timeout;
  char buffer[65536];
  // Only the outputs keep the loop going; input the program never reads does not hold it up.
  while (from_out >= 0 || from_err >= 0) {
    pollfd fds[3];
    int n = 0;
    // Closed streams are left out of fds, so owners leads from a slot back to its variable. With
    // from_out closed, slot 0 is from_err, slot 1 is to_child and n is 2.
    int* owners[3];
    for (int* fd : {&from_out, &from_err, &to_child}) {
      if (*fd < 0) continue;
      fds[n] = {*fd, static_cast<short>(fd == &to_child ? POLLOUT : POLLIN), 0};
      owners[n++] = fd;
    }
    const int wait_ms = milliseconds_until(deadline);
    // Checked on each pass, so a program that writes without pause is stopped too. Output read so
    // far stays in the result.
    if (wait_ms == 0) {
      result.timed_out = true;
      kill_group(pid);
      break;
    }
    const int ready = ::poll(fds, static_cast<nfds_t>(n), wait_ms);
    // After EINTR ready is -1, so the loop below is skipped and the wait is computed afresh.
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < n && ready > 0; ++i) {
      if (fds[i].revents == 0) continue;
      int& fd = *owners[i];
      if (&fd == &to_child) {
        // The pipe may take only a part. If 65536 of 100000 bytes go in, the next write starts at
        // offset 65536 with 34464 left.
        const ssize_t w =
            ::write(fd, options.input.data() + written, options.input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A program that has closed its standard input gives EPIPE here; the rest of the input is
        // dropped and its output is still collected.
        if (w < 0 && errno != EAGAIN && errno != EINTR) close_fd(fd);
        if (written == options.input.size()) close_fd(fd);
        continue;
      }
      const ssize_t r = ::read(fd, buffer, sizeof buffer);
      if (r > 0) {
        (&fd == &from_out ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
      } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
        close_fd(fd);
      }
    }
  }
  close_fd(to_child);
  close_fd(from_out);
  close_fd(from_err);

  int status = 0;
  // Output closed: the program is ending; it still gets until the deadline.
  while (true) {
    // WNOHANG lets this loop keep watching the deadline. After a time-out in the poll loop the
    // kill has been sent already, and only the reaping remains.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (milliseconds_until(deadline) == 0 && !result.timed_out) {
      result.timed_out = true;
      kill_group(pid);
    }
    std::this_thread::sleep_for(5ms);
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) {
  std::string pattern = (parent / "zembench-e2e-XXXXXX").string();
  // mkdtemp replaces the six X in place. On failure path_ stays empty, which callers test for and
  // the destructor respects.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Advancing by one finds overlaps: "aa" in "aaa" matches at 0 and 1, giving 2.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string unwrapped(const std::string& text) {
  // Only a line break followed by a space is joined: "a\n  b" becomes "a b", while "a\nb" stays.
  return std::regex_replace(text, std::regex("\n +"), " ");
}

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Ends the quoted part, adds an escaped quote and opens a new part, so it's becomes
      // 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds poll) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // Tested before the clock, so the condition is tried at least once even with a zero timeout,
    // and once more after the last sleep.
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}

bool row_matches(const std::string& row, const std::string& pattern) {
  return std::regex_match(row, std::regex(pattern));
}

namespace {

std::filesystem::path tmux_socket_parent() {
  const char* chosen = std::getenv("TMUX_TMPDIR");
  return chosen != nullptr && *chosen != '\0' ? chosen : "/tmp";
}

}  // namespace

TmuxTerminal::TmuxTerminal(const std::string& command, int columns, int rows)
    : directory_(tmux_socket_parent()) {
  if (directory_.path().empty()) return;
  socket_ = (directory_.path() / "tmux").string();
  // The settings come from this file and nothing else: the pane keeps all
  // rows (no status line) and stays after its command has ended.
  const std::string config = (directory_.path() / "tmux.conf").string();
  {
    // The inner block closes the file, so the settings are on disk before tmux reads them.
    std::ofstream file(config);
    file << "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g history-limit 1000\n";
  }
  // tmux hands this line to a shell, which starts the inner sh; quoting keeps the command one
  // argument until then.
  const std::string pane_command =
      "env LANG=C.UTF-8 TERM=xterm-256color sh -c " + shell_quote(command);
  int status = -1;
  tmux({"-f", config, "new-session", "-d", "-s", "main", "-x", std::to_string(columns), "-y",
        std::to_string(rows), pane_command},
       &status);
  started_ = status == 0;
}

TmuxTerminal::~TmuxTerminal() {
  // Runs before directory_ is destroyed, while the socket is still there to reach the server.
  if (started_) tmux({"kill-server"});
}

std::string TmuxTerminal::tmux(const std::vector<std::string>& arguments, int* status) {
  RunOptions options;
  options.argv = {"tmux", "-S", socket_};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.timeout = 10s;
  const RunResult result = run_program(options);
  // A client that timed out or died by a signal yields -1, so 0 means that tmux itself reported
  // success.
  if (status) *status = result.exited ? result.exit_status : -1;
  return result.out;
}

void TmuxTerminal::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "main"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

// With -l tmux looks up no key names: "Enter" types five letters here, but presses the key in
// send_keys.
void TmuxTerminal::type(const std::string& text) { tmux({"send-keys", "-t", "main", "-l", text}); }

void TmuxTerminal::resize(int columns, int rows) {
  tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::vector<std::string> TmuxTerminal::screen() {
  std::vector<std::string> rows;
  std::istringstream in(tmux({"capture-pane", "-p", "-t", "main"}));
  for (std::string row; std::getline(in, row);) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // Blank rows are kept as empty strings, so an index is the row number counted from 0 at the
    // top.
    rows.push_back(row);
  }
  return rows;
}

CursorPosition TmuxTerminal::cursor() {
  std::istringstream in(tmux({"display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y}"}));
  // If tmux prints nothing, the extraction stores nothing and both fields stay -1.
  CursorPosition position;
  in >> position.column >> position.row;
  return position;
}

bool TmuxTerminal::cursor_visible() {
  return tmux({"display-message", "-p", "-t", "main", "#{cursor_flag}"}).rfind('1', 0) == 0;
}

bool TmuxTerminal::record_output(const std::filesystem::path& file) {
  int status = -1;
  tmux({"pipe-pane", "-o", "-t", "main", "cat >> " + shell_quote(file.string())}, &status);
  return status == 0;
}

bool TmuxTerminal::pane_dead() {
  // There is still a pane to ask because remain-on-exit keeps it after the command ends.
  return tmux({"display-message", "-p", "-t", "main", "#{pane_dead}"}).rfind('1', 0) == 0;
}

std::string TmuxTerminal::pane_tty() {
  std::string path = tmux({"display-message", "-p", "-t", "main", "#{pane_tty}"});
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

bool TmuxTerminal::wait_for_screen(
    const std::function<bool(const std::vector<std::string>&)>& condition,
    std::chrono::milliseconds timeout) {
  // Each try is a new capture, and a failed one gives no rows, so a condition must check the size
  // before indexing.
  return wait_until([&] { return condition(screen()); }, timeout, 50ms);
}

std::string TmuxTerminal::dump() {
  std::ostringstream out;
  int n = 0;
  for (const std::string& row : screen()) out << n++ << "|" << row << "\n";
  // A second request after the screen's, so the two can differ while the program is still drawing.
  const CursorPosition c = cursor();
  out << "cursor column " << c.column << " row " << c.row << "\n";
  return out.str();
}

}  // namespace zembench::e2e
