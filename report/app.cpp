#include "report/app.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/host/host_files.h"
#include "report/against.h"
#include "report/builds_session.h"
#include "report/build_info.h"
#include "report/measure/machine_state.h"
#include "report/measure/run_directory_fault.h"
#include "report/measure/runner.h"
#include "report/options.h"
#include "report/output/builds_output.h"
#include "report/output/compare.h"
#include "report/output/history_output.h"
#include "report/output/comparison_exports.h"
#include "report/output/export_files.h"
#include "report/output/exports.h"
#include "report/output/svg.h"
#include "report/output/text_report.h"
#include "report/plain_session.h"
#include "report/standard_output.h"
#include "report/stats/utf8.h"
#include "report/worker.h"

#ifndef ZEMBENCH_VERSION
#define ZEMBENCH_VERSION "0"
#endif

namespace zembench::report {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSignalBase = 128;

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void note_stop_signal(int signal_number) { stop_signal = signal_number; }

// Interrupting the report stops it before its next run, so that the
// temporary directory and the test file in it are removed.  A signal that
// the report was started with ignored (as nohup does with SIGHUP) stays
// ignored.  The previous actions come back when the run is over.
class StopSignals {
 public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      sigaction(kSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      sigaction(kSignals[i], &previous_[i], nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr std::array<int, 4> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  std::array<struct sigaction, kSignals.size()> previous_{};
};

void complain(const std::string& message) {
  std::fprintf(stderr, "zembench-report: %s\n", message.c_str());
}

// An export read back, its context made fit for the terminal.
std::optional<Report> load_report(const std::string& name) {
  std::string error;
  const std::optional<std::string> text = read_export_file(name, error);
  if (!text) {
    complain(error);
    return std::nullopt;
  }
  std::optional<Report> r = report_from_json(*text, error);
  if (!r) {
    complain("'" + printable(name) + "' is not a zembench-report JSON export: " + printable(error));
    return r;
  }
  make_printable(r->context);
  return r;
}

// A bar on standard error with the time left, redrawn at most ten times a
// second; only on a terminal.  It is cut to the terminal's width, so that
// it never wraps and leaves no trail of lines, and the line is cleared when
// the work is done.
class TerminalProgress final : public Progress {
 public:
  void update(Benchmark b, int edition, std::size_t done, std::size_t total) override {
    const auto now = std::chrono::steady_clock::now();
    if (!drawn_ || done <= last_done_) began_ = now;
    last_done_ = done;
    if (drawn_ && now - last_ < std::chrono::milliseconds(100) && done < total) return;
    last_ = now;
    drawn_ = true;
    std::string left;
    const double elapsed = std::chrono::duration<double>(now - began_).count();
    if (done > 0 && done < total && elapsed > 0.5) {
      const double rest = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
      char text[32];
      std::snprintf(text, sizeof text, " %.0f s left", std::ceil(rest));
      left = text;
    }
    const std::string counts = " " + std::to_string(done) + "/" + std::to_string(total) + left;
    const std::string label =
        std::string("  ") + info(b).letter + " edition " + std::to_string(edition) + " [";
    winsize ws{};
    const int columns =
        ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
    // One column stays free: a line that fills the last column wraps on
    // some terminals.
    const int room = columns - 1 - static_cast<int>(label.size() + 1 + counts.size());
    std::string line = label;
    if (room >= 5) {
      const int width = std::min(room, 30);
      const int filled =
          total == 0 ? 0 : static_cast<int>(static_cast<std::size_t>(width) * done / total);
      line += std::string(static_cast<std::size_t>(filled), '#') +
              std::string(static_cast<std::size_t>(width - filled), ' ') + "]" + counts;
    } else {
      line = counts.substr(1);
    }
    if (static_cast<int>(line.size()) > columns - 1)
      line.resize(static_cast<std::size_t>(std::max(columns - 1, 0)));
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
  }
  void finish() override {
    if (drawn_) std::fprintf(stderr, "\r\033[K");
    drawn_ = false;
    std::fflush(stderr);
  }

 private:
  std::chrono::steady_clock::time_point began_{}, last_{};
  std::size_t last_done_ = 0;
  bool drawn_ = false;
};

bool colours_wanted() {
  const char* term = std::getenv("TERM");
  return text_on_terminal() && std::getenv("NO_COLOR") == nullptr && term != nullptr &&
         std::strcmp(term, "dumb") != 0;
}

// Removes the test files (their names in any case, as the editions' DOS
// matches them) left in a directory that this report made for itself,
// where nothing else writes: a worker killed in the middle of F cannot
// remove its own.
void remove_left_test_files(const std::string& dir) {
  for (const std::string& name : test_files_in(dir)) {
    const std::string path = dir + "/" + name;
    struct stat file {};
    if (lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) unlink(path.c_str());
  }
}

// The directory the test files are written in: the one given, or a fresh
// temporary one that is removed again at the end.
class RunDirectory {
 public:
  bool open(const std::optional<std::string>& given) {
    if (given) {
      path_ = *given;
    } else {
      std::string error;
      std::optional<std::string> made = make_temporary_directory(error);
      if (!made) {
        complain(error);
        return false;
      }
      path_ = *made;
      owned_ = true;
    }
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      complain("cannot open directory '" + printable(path_) + "': " + error_text(errno));
      return false;
    }
    return true;
  }
  ~RunDirectory() {
    if (fd_ >= 0) ::close(fd_);
    if (owned_) remove_left_test_files(path_);
    if (owned_ && rmdir(path_.c_str()) != 0) {
      complain("could not remove the temporary directory '" + path_ + "': " + std::strerror(errno));
    }
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool owned() const { return owned_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool owned_ = false;
};

bool name_in_directory(int dir_fd, const char* name) {
  HostFiles files(dir_fd);
  return files.get_attributes(name).ok();
}

// The exports asked for, each checked and given its temporary file before
// anything runs; the one given as "-" goes to standard output instead.
struct PreparedExports {
  std::optional<OutputFile> json, csv, markdown, svg;
  // Which of them, in that order, goes to standard output; -1 for none.
  int to_standard_output = -1;
};

// The path that names standard output for an export.
constexpr const char* kStandardOutputPath = "-";

// On a failure status is what the program ends with: 2 for two outputs to
// one file, two to standard output or an output over an input, 1 for a
// path that cannot be written.
std::optional<PreparedExports> prepare_exports(const Options& o, int& status) {
  std::vector<std::string> outputs;
  std::vector<std::string> to_standard_output;
  for (const auto& [file, option] :
       {std::pair{&o.json_file, "--export-json"}, std::pair{&o.csv_file, "--export-csv"},
        std::pair{&o.markdown_file, "--export-markdown"}, std::pair{&o.svg_file, "--svg"}}) {
    if (!*file) continue;
    if (**file == kStandardOutputPath) {
      to_standard_output.push_back(option);
    } else {
      outputs.push_back(**file);
    }
  }
  std::string error;
  if (to_standard_output.size() > 1) {
    error = "options '" + to_standard_output[0] + "' and '" + to_standard_output[1] +
            "' both write to standard output ('-'): give a file to all but one";
  }
  if (!error.empty() || !outputs_are_apart(outputs, o.compare_files, error)) {
    complain(error);
    std::fprintf(stderr, "Try 'zembench-report --help' for more information.\n");
    status = kExitUsage;
    return std::nullopt;
  }
  PreparedExports out;
  int index = -1;
  for (const auto& [file, into] :
       {std::pair{&o.json_file, &out.json}, std::pair{&o.csv_file, &out.csv},
        std::pair{&o.markdown_file, &out.markdown}, std::pair{&o.svg_file, &out.svg}}) {
    ++index;
    if (!*file) continue;
    if (**file == kStandardOutputPath) {
      // Standard output carries the export alone; the text goes to
      // standard error.
      out.to_standard_output = index;
      text_to_standard_error();
      continue;
    }
    std::optional<OutputFile> prepared = OutputFile::prepare(**file, error);
    if (!prepared) {
      complain(error);
      status = kExitFailure;
      return std::nullopt;
    }
    into->emplace(std::move(*prepared));
  }
  return out;
}

// The exports of a report, or of a comparison, into the files prepared
// before the run.
template <typename Subject>
int export_all(PreparedExports& files, const Subject& subject, std::string (*json)(const Subject&),
               std::string (*csv)(const Subject&), std::string (*markdown)(const Subject&),
               std::string (*svg)(const Subject&)) {
  int status = 0;
  // An ending signal stops the writing before the next export; the
  // figures are out by then, so a line says which exports are missing.
  std::string unwritten;
  auto save = [&](int index, std::optional<OutputFile>& file,
                  std::string (*make)(const Subject&)) {
    std::string error;
    if (files.to_standard_output == index) {
      if (!put_export(make(subject))) status = kExitFailure;
      return;
    }
    if (file && stop_signal != 0) {
      unwritten += (unwritten.empty() ? "'" : ", '") + printable(file->path()) + "'";
    } else if (file && !file->commit(make(subject), error)) {
      // A write that the signal itself broke off is one the signal stopped.
      if (stop_signal != 0) {
        unwritten += (unwritten.empty() ? "'" : ", '") + printable(file->path()) + "'";
      } else {
        complain(error);
        status = kExitFailure;
      }
    }
  };
  save(0, files.json, json);
  save(1, files.csv, csv);
  save(2, files.markdown, markdown);
  save(3, files.svg, svg);
  if (!unwritten.empty()) {
    complain(std::string("interrupted by signal ") + std::to_string(stop_signal) + " (" +
             strsignal(stop_signal) + "); not written: " + unwritten +
             "; what was there is left as it was");
    return kExitSignalBase + stop_signal;
  }
  return status;
}

int export_report(PreparedExports& files, const Report& r) {
  return export_all<Report>(files, r, to_json, to_csv, to_markdown, to_svg);
}

int export_comparison(PreparedExports& files, const Comparison& c) {
  return export_all<Comparison>(files, c, comparison_to_json, comparison_to_csv,
                                comparison_to_markdown, comparison_to_svg);
}

// The status after a comparison's output and exports: the exports' own
// failure, else 1 when the gate of --fail-if-slower finds a series slower
// beyond its percentage (each named on standard error), else 0.
int gated(const Options& o, const Comparison& c, int export_status) {
  if (export_status != 0 || !o.fail_if_slower_percent) return export_status;
  const std::vector<const SeriesComparison*> slower =
      slower_beyond(c, *o.fail_if_slower_percent / 100);
  for (const SeriesComparison* s : slower) {
    char text[160];
    std::snprintf(text, sizeof text, "%s is slower: %.3f, beyond the %s allowed by '--fail-if-slower'",
                  command_name(s->benchmark, s->edition).c_str(), s->ratio,
                  percent_text(*o.fail_if_slower_percent / 100).c_str());
    complain(text);
  }
  return slower.empty() ? 0 : kExitFailure;
}

double threshold_of(const Options& o) {
  return o.threshold_percent ? *o.threshold_percent / 100 : kDefaultThreshold;
}

// This program's own file, for starting it as a worker.
std::optional<std::string> own_program() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return std::nullopt;
  path.resize(static_cast<std::size_t>(n));
  return path;
}

// A directory of its own for each build when both run at once, so that
// their test files cannot meet; removed again at the end.
class SideDirectory {
 public:
  bool make(const std::string& parent, const char* side) {
    std::string pattern = parent + "/" + side + ".XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      complain("cannot make a directory in '" + parent + "': " + std::strerror(errno));
      return false;
    }
    path_ = pattern;
    return true;
  }
  ~SideDirectory() {
    if (!path_.empty()) remove_left_test_files(path_);
    if (!path_.empty() && rmdir(path_.c_str()) != 0) {
      complain("could not remove the directory '" + path_ + "': " + std::strerror(errno));
    }
  }
  SideDirectory() = default;
  SideDirectory(const SideDirectory&) = delete;
  SideDirectory& operator=(const SideDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool test_files_in_the_way(const RunDirectory& dir) {
  for (const char* name : {kEdition1TestFile, kEdition2TestFile}) {
    if (name_in_directory(dir.fd(), name)) {
      complain("'" + printable(dir.path()) + "' already holds a file named like the test file '" +
               name + "': '" + printable(name_on_disk(dir.fd(), name)) +
               "'; it is left alone: choose another directory");
      return true;
    }
  }
  return false;
}

Progress& progress_for_terminal(TerminalProgress& bar, NoProgress& quiet) {
  return isatty(STDERR_FILENO) ? static_cast<Progress&>(bar) : quiet;
}

// --interleave: both editions in this one process, their runs alternated.
// Empty with error empty when the run directory failed (said already).
std::optional<std::vector<Series>> run_in_this_process(const Options& o, const RunDirectory& dir,
                                                       Progress& progress, std::string& error) {
  std::unique_ptr<Session> one = make_edition1_session(dir.fd());
  std::unique_ptr<Session> two = make_edition2_session(dir.fd());
  RunPlan plan;
  plan.benchmarks = o.benchmarks;
  plan.runs = o.runs;
  plan.warmup = o.warmup;
  plan.interleave = true;
  plan.stop = &stop_signal;
  try {
    std::optional<std::vector<Series>> series =
        run_plan(plan, {one.get(), two.get()}, progress, error);
    if (!series && error.empty()) error = "interrupted";
    return series;
  } catch (const RunDirectoryFault& fault) {
    progress.finish();
    complain(describe(fault, dir.path()));
    error.clear();
    return std::nullopt;
  }
}

// What a comparison of builds takes from the command line, for one other
// build (AgainstPlan) or several (BuildsPlan).
template <typename Plan>
void take_session_options(const Options& o, WorkerSayings& said, Plan& plan) {
  plan.benchmarks = o.benchmarks;
  plan.edition1 = o.edition1;
  plan.edition2 = o.edition2;
  plan.runs = o.runs;
  plan.warmup = o.warmup;
  plan.blocks = o.blocks.value_or(kDefaultBlocks);
  plan.threshold = threshold_of(o);
  plan.stop = &stop_signal;
  plan.said = &said;
}

// Whether program names a file this process may run, said when not.
bool runnable(const std::string& path) {
  struct stat program {};
  if (access(path.c_str(), X_OK) != 0 || stat(path.c_str(), &program) != 0) {
    complain("cannot run '" + printable(path) + "': " + std::strerror(errno));
    return false;
  }
  if (!S_ISREG(program.st_mode)) {
    complain("cannot run '" + printable(path) +
             "': " + (S_ISDIR(program.st_mode) ? "it is a directory" : "it is not a regular file") +
             "; give the path of the other build's zembench-report program");
    return false;
  }
  return true;
}

// --against: both builds measured in one session by worker processes.
int compare_against(const Options& o, PreparedExports& exports) {
  std::string error;
  const std::optional<std::string> other = program_on_path(*o.against, std::getenv("PATH"), error);
  if (!other) {
    complain(error);
    return kExitFailure;
  }
  if (!runnable(*other)) return kExitFailure;
  const std::optional<std::string> self = own_program();
  if (!self) {
    complain("cannot find this program's own file: " + std::string(std::strerror(errno)));
    return kExitFailure;
  }
  std::optional<Comparison> comparison;
  std::vector<std::string> left_notes;
  WorkerSayings said;
  {
    StopSignals stop_signals;
    RunDirectory dir;
    if (!dir.open(o.dir)) return kExitFailure;
    if (test_files_in_the_way(dir)) return kExitFailure;
    AgainstPlan plan;
    plan.self_program = *self;
    plan.other_program = *other;
    plan.dir = dir.path();
    SideDirectory new_dir, old_dir;
    if (o.duet) {
      if (!new_dir.make(dir.path(), "new") || !old_dir.make(dir.path(), "old")) return kExitFailure;
      plan.dir = new_dir.path();
      plan.old_dir = old_dir.path();
    }
    take_session_options(o, said, plan);
    plan.duet = o.duet;
    // Rounds are added within the budget unless the rounds or runs were
    // fixed on the command line.
    plan.time_budget_seconds =
        o.time_budget_seconds.value_or(o.blocks || o.runs ? 0 : kDefaultTimeBudget);
    TerminalProgress bar;
    NoProgress quiet;
    Progress& progress = progress_for_terminal(bar, quiet);
    comparison = run_against(plan, progress, error);
    progress.finish();
    // A given directory is not swept: a test file there now was not there
    // at the start, and may be one that a failed worker could not remove.
    if (!comparison && !dir.owned() && !o.duet) {
      for (const char* name : {kEdition1TestFile, kEdition2TestFile}) {
        if (name_in_directory(dir.fd(), name)) {
          left_notes.push_back("'" + printable(dir.path()) +
                               "' now holds a file named like the test file '" + name + "': '" +
                               printable(name_on_disk(dir.fd(), name)) +
                               "', which was not there at the start (a failed worker's or "
                               "another process's); it is left alone");
        }
      }
    }
  }
  // What the builds wrote to their standard error is theirs, not this
  // program's: each text goes under the name of the build that wrote it.
  auto tell_said = [&] {
    for (const std::string& message : said.messages()) complain(message);
  };
  if (!comparison && stop_signal != 0) {
    complain("interrupted; no figures");
    tell_said();
    return kExitSignalBase + stop_signal;
  }
  if (!comparison) {
    // The error may quote what another program sent.
    complain(printable(error));
    for (const std::string& note : left_notes) complain(note);
    tell_said();
    return kExitFailure;
  }
  const bool table_out = put_out(comparison_text(*comparison, *other, "this build"));
  tell_said();
  if (!table_out) return kExitFailure;
  return gated(o, *comparison, export_comparison(exports, *comparison));
}

// The build that --baseline names among the session's programs: the same
// text as given, else the same file; empty when it is none of them.
std::optional<std::size_t> baseline_of(const std::string& given,
                                       const std::vector<std::string>& programs) {
  for (std::size_t b = 1; b < programs.size(); ++b) {
    if (programs[b] == given) return b;
  }
  struct stat wanted {};
  if (stat(given.c_str(), &wanted) != 0) return std::nullopt;
  for (std::size_t b = 0; b < programs.size(); ++b) {
    struct stat one {};
    if (stat(programs[b].c_str(), &one) == 0 && one.st_dev == wanted.st_dev &&
        one.st_ino == wanted.st_ino)
      return b;
  }
  return std::nullopt;
}

int export_builds(PreparedExports& files, const BuildsComparison& c) {
  return export_all<BuildsComparison>(files, c, builds_to_json, builds_to_csv,
                                      builds_to_markdown, builds_to_svg);
}

// --history: each series across saved exports, oldest first.
int follow_history(const Options& o) {
  std::vector<Report> reports;
  for (const std::string& name : o.history_files) {
    std::optional<Report> r = load_report(name);
    if (!r) return kExitFailure;
    reports.push_back(std::move(*r));
  }
  std::string error;
  std::optional<History> h = make_history(std::move(reports), threshold_of(o), error);
  if (!h) {
    complain("cannot follow a history: " + error);
    return kExitFailure;
  }
  if (!put_out(history_text(*h, o.history_files))) return kExitFailure;
  return gated(o, h->steps.back(), 0);
}

// --against given several times: every build in one session.
int compare_builds_session(const Options& o, PreparedExports& exports) {
  const std::optional<std::string> self = own_program();
  if (!self) {
    complain("cannot find this program's own file: " + std::string(std::strerror(errno)));
    return kExitFailure;
  }
  BuildsPlan plan;
  plan.programs = {*self, *o.against};
  plan.programs.insert(plan.programs.end(), o.more_against.begin(), o.more_against.end());
  plan.labels = {"this build"};
  for (std::size_t b = 1; b < plan.programs.size(); ++b) {
    // A build given by a name without a slash is looked up on PATH.
    std::string error;
    const std::optional<std::string> found =
        program_on_path(plan.programs[b], std::getenv("PATH"), error);
    if (!found) {
      complain(error);
      return kExitFailure;
    }
    if (!runnable(*found)) return kExitFailure;
    plan.labels.push_back(plan.programs[b]);
    plan.programs[b] = *found;
  }
  if (o.baseline) {
    const std::optional<std::size_t> b = baseline_of(*o.baseline, plan.programs);
    if (!b) {
      complain("'--baseline " + printable(*o.baseline) +
               "' is none of the builds of this session: name this program or one given to "
               "'--against'");
      return kExitUsage;
    }
    plan.baseline = *b;
  }
  std::optional<BuildsComparison> comparison;
  std::string error;
  WorkerSayings said;
  // What the builds wrote to their standard error is theirs: each text
  // goes under the name of the build that wrote it.
  auto tell_said = [&] {
    for (const std::string& message : said.messages()) complain(message);
  };
  {
    StopSignals stop_signals;
    RunDirectory dir;
    if (!dir.open(o.dir)) return kExitFailure;
    if (test_files_in_the_way(dir)) return kExitFailure;
    plan.dir = dir.path();
    take_session_options(o, said, plan);
    TerminalProgress bar;
    NoProgress quiet;
    Progress& progress = progress_for_terminal(bar, quiet);
    comparison = run_builds(plan, progress, error);
    progress.finish();
  }
  if (!comparison && stop_signal != 0) {
    complain("interrupted; no figures");
    tell_said();
    return kExitSignalBase + stop_signal;
  }
  if (!comparison) {
    complain(printable(error));
    tell_said();
    return kExitFailure;
  }
  const bool table_out = put_out(builds_text(*comparison));
  tell_said();
  if (!table_out) return kExitFailure;
  const int status = export_builds(exports, *comparison);
  if (status != 0 || !o.fail_if_slower_percent) return status;
  const auto slower = slower_beyond(*comparison, *o.fail_if_slower_percent / 100);
  for (const auto& [build, s] : slower) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s of build %zu is slower: %.3f, beyond the %s allowed by '--fail-if-slower'",
                  command_name(s->benchmark, s->edition).c_str(), build + 1, s->ratio,
                  percent_text(*o.fail_if_slower_percent / 100).c_str());
    complain(text);
  }
  return slower.empty() ? 0 : kExitFailure;
}

}  // namespace

int report_main(const std::vector<std::string>& args) {
  std::string error;
  std::optional<Options> parsed = parse_options(args, error);
  if (!parsed) {
    complain(error);
    std::fprintf(stderr, "Try 'zembench-report --help' for more information.\n");
    return kExitUsage;
  }
  const Options& o = *parsed;
  if (o.help) return put_out(usage_text()) ? 0 : kExitFailure;
  if (o.version)
    return put_out(std::string("zembench-report ") + ZEMBENCH_VERSION + "\n") ? 0 : kExitFailure;
  if (o.worker) {
    if (!o.dir) {
      complain("a worker needs '--dir'");
      return kExitUsage;
    }
    return serve_worker(*o.worker, *o.dir);
  }

  // From here on an ending signal stops the work at the next point where
  // it can stop without leaving anything behind: the next run, or the next
  // export once the figures are out.
  StopSignals stop_signals;
  int status = 0;
  std::optional<PreparedExports> exports = prepare_exports(o, status);
  if (!exports) return status;
  if (!o.history_files.empty()) return follow_history(o);
  if (o.against && !o.more_against.empty()) return compare_builds_session(o, *exports);
  if (o.against) return compare_against(o, *exports);

  std::optional<Report> older;
  if (!o.compare_files.empty()) {
    older = load_report(o.compare_files[0]);
    if (!older) return kExitFailure;
  }
  if (!o.runs_benchmarks()) {
    std::optional<Report> newer = load_report(o.compare_files[1]);
    if (!newer) return kExitFailure;
    const Comparison c = compare_saved(std::move(*older), std::move(*newer), threshold_of(o));
    if (!put_out(comparison_text(c, o.compare_files[0], o.compare_files[1]))) return kExitFailure;
    return gated(o, c, export_comparison(*exports, c));
  }

  Report report;
  std::optional<std::vector<Series>> series;
  {
    // While the test files' directory exists a signal only stops the run,
    // so that the directory is removed however early it comes; a reader of
    // standard output that has gone away stops it the same way.  The
    // directory is gone before the figures are written.
    StopSignals stop_signals;
    RunDirectory dir;
    if (!dir.open(o.dir)) return kExitFailure;
    if (test_files_in_the_way(dir)) return kExitFailure;

    report.context = current_context(o.warmup, o.dir);
    report.context.machine_state = read_machine_state();
    Context shown = report.context;
    make_printable(shown);
    if (!put_out(header_text(shown, !o.interleave))) return kExitFailure;

    TerminalProgress bar;
    NoProgress quiet;
    Progress& progress = progress_for_terminal(bar, quiet);
    if (o.interleave) {
      series = run_in_this_process(o, dir, progress, error);
      if (!series && error.empty()) return kExitFailure;
    } else {
      const std::optional<std::string> self = own_program();
      if (!self) {
        complain("cannot find this program's own file: " + std::string(std::strerror(errno)));
        return kExitFailure;
      }
      PlainPlan plan;
      plan.program = *self;
      plan.dir = dir.path();
      plan.benchmarks = o.benchmarks;
      plan.edition1 = o.edition1;
      plan.edition2 = o.edition2;
      plan.runs = o.runs;
      plan.warmup = o.warmup;
      plan.blocks = o.blocks.value_or(kDefaultPlainBlocks);
      plan.stop = &stop_signal;
      series = run_plain_session(plan, progress, report.context.machine_state, error);
      // The error may quote what a worker sent.
      error = printable(error);
    }
    progress.finish();
  }
  if (!series && stop_signal != 0) {
    complain("interrupted; no figures");
    return kExitSignalBase + stop_signal;
  }
  if (!series) {
    complain(o.interleave ? "wrong result in " + error : error);
    return kExitFailure;
  }
  report.series = std::move(*series);
  MachineState& state = report.context.machine_state;
  const bool warned = !machine_warning(state).empty();
  if (std::optional<double> load = read_load()) state.load_end = *load;
  if (std::optional<double> busy = read_busy_share()) state.busy_end = *busy;

  const bool colour = colours_wanted();
  if (!put_out(tables_text(report, colour ? "\033[33m" : "", colour ? "\033[0m" : "")))
    return kExitFailure;
  // The header was written before the runs; the load they ended with
  // follows the tables.
  if (std::isfinite(state.load_end)) {
    char load[64];
    if (std::isfinite(state.busy_end)) {
      std::snprintf(load, sizeof load, "load %.2f, CPUs %.0f %% busy at the end", state.load_end,
                    state.busy_end * 100);
    } else {
      std::snprintf(load, sizeof load, "load %.2f at the end", state.load_end);
    }
    if (!put_out("\n" + wrapped_field("machine", load))) return kExitFailure;
  }
  // The load at the end may have risen: one warning still, at the end.
  if (const std::string w = machine_warning(state); !warned && !w.empty()) {
    if (!put_out("\n  " + w + "\n")) return kExitFailure;
  }
  if (older) {
    const Comparison c = compare_saved(std::move(*older), report, threshold_of(o));
    if (!put_out("\n" + comparison_text(c, o.compare_files[0], "this run"))) return kExitFailure;
    return gated(o, c, export_comparison(*exports, c));
  }
  return export_report(*exports, report);
}

}  // namespace zembench::report
