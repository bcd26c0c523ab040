#include "report/app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "report/against.h"
#include "report/builds_session.h"
#include "report/exit_status.h"
#include "report/measure/build_info.h"
#include "report/measure/machine_state.h"
#include "report/measure/run_directory_fault.h"
#include "report/measure/runner.h"
#include "report/model/utf8.h"
#include "report/options.h"
#include "report/output/files/export_files.h"
#include "report/output/reader/export_reader.h"
#include "report/output/text/text.h"
#include "report/output/texts.h"
#include "report/plain_session.h"
#include "report/prepared_exports.h"
#include "report/run_directory.h"
#include "report/standard_output.h"
#include "report/stop_signals.h"
#include "report/terminal_progress.h"
#include "report/worker/process.h"
#include "report/worker/serving.h"

#ifndef ZEMBENCH_VERSION
#define ZEMBENCH_VERSION "0"
#endif

namespace zembench::report {
namespace {

// An export read back by parse, its contexts made fit for the terminal.
template <typename Export>
std::optional<Export> load_export(const std::string& name,
                                  std::optional<Export> (*parse)(std::string_view, std::string&)) {
  std::string error;
  const std::optional<std::string> text = read_export_file(name, error);
  if (!text) {
    complain(error);
    return std::nullopt;
  }
  std::optional<Export> read = parse(*text, error);
  if (!read) {
    complain("'" + printable(name) + "' is not a zembench-report JSON export: " + printable(error));
  }
  return read;
}

std::optional<Report> load_report(const std::string& name) {
  std::optional<Report> r = load_export<Report>(name, report_from_json);
  if (r) make_printable(r->context);
  return r;
}

// A saved export for a history: one report, or the builds of a session.
std::optional<SavedExport> load_saved_export(const std::string& name) {
  std::optional<SavedExport> saved = load_export<SavedExport>(name, saved_export_from_json);
  if (saved) {
    for (Report& r : saved->reports) make_printable(r.context);
  }
  return saved;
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

// What every session of worker processes takes from the command line: the
// series, the runs and blocks, and the stop flag.
template <typename Plan>
void take_run_options(const Options& o, int default_blocks, Plan& plan) {
  plan.benchmarks = o.benchmarks;
  plan.edition1 = o.edition1;
  plan.edition2 = o.edition2;
  plan.runs = o.runs;
  plan.warmup = o.warmup;
  plan.blocks = o.blocks.value_or(default_blocks);
  plan.stop = &stop_signal;
}

// What a comparison of builds takes from the command line, for one other
// build (AgainstPlan) or several (BuildsPlan).
template <typename Plan>
void take_session_options(const Options& o, WorkerSayings& said, Plan& plan) {
  take_run_options(o, kDefaultBlocks, plan);
  plan.threshold = threshold_of(o);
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

// How a session's measuring ended: with figures, with a failure to tell
// (the error, the notes), or before it began, the failure said already.
enum class Measured { kDone, kFailed, kNotStarted };

// What the measuring inside a session is given: its run directory and the
// progress bar; it sets error (made printable) and notes on a failure.
using Measuring = std::function<Measured(const RunDirectory& dir, Progress& progress,
                                         std::string& error, std::vector<std::string>& notes)>;

// What the builds wrote to their standard error is theirs, not this
// program's: each text goes under the name of the build that wrote it.
void tell_said(const WorkerSayings* said) {
  if (said == nullptr) return;
  for (const std::string& message : said->messages()) complain(message);
}

// Every measuring mode's frame: an ending signal only stops the run while
// the test files' directory exists, so that the directory is removed
// however early it comes (a reader of standard output that has gone away
// stops it the same way); the directory is gone before the figures are
// written.  Answers the exit status of a failure, each said with what the
// builds wrote, or empty when the measuring is done.
std::optional<int> measure_in_session(const Options& o, const Measuring& measure,
                                      const WorkerSayings* said) {
  std::string error;
  std::vector<std::string> notes;
  Measured measured = Measured::kNotStarted;
  {
    StopSignals stop_signals;
    RunDirectory dir;
    if (!dir.open(o.dir)) return kExitFailure;
    if (test_files_in_the_way(dir)) return kExitFailure;
    TerminalProgress bar;
    NoProgress quiet;
    Progress& progress = progress_for_terminal(bar, quiet);
    measured = measure(dir, progress, error, notes);
    progress.finish();
  }
  if (measured == Measured::kDone) return std::nullopt;
  if (measured == Measured::kNotStarted) return kExitFailure;
  if (stop_signal != 0) {
    complain("interrupted; no figures");
    tell_said(said);
    return kExitSignalBase + stop_signal;
  }
  complain(error);
  for (const std::string& note : notes) complain(note);
  tell_said(said);
  return kExitFailure;
}

// A program to compare with, looked up on PATH when given by a name without
// a slash; empty when there is none or it cannot be run (said).
std::optional<std::string> other_build(const std::string& given) {
  std::string error;
  const std::optional<std::string> found = program_on_path(given, std::getenv("PATH"), error);
  if (!found) {
    complain(error);
    return std::nullopt;
  }
  if (!runnable(*found)) return std::nullopt;
  return found;
}

// This program's own file, said when it cannot be found.
std::optional<std::string> this_build() {
  std::optional<std::string> self = own_program();
  if (!self) complain("cannot find this program's own file: " + std::string(std::strerror(errno)));
  return self;
}

// --against: both builds measured in one session by worker processes.
int compare_against(const Options& o, PreparedExports& exports) {
  const std::optional<std::string> other = other_build(*o.against);
  if (!other) return kExitFailure;
  const std::optional<std::string> self = this_build();
  if (!self) return kExitFailure;
  std::optional<Comparison> comparison;
  WorkerSayings said;
  const Measuring measure = [&](const RunDirectory& dir, Progress& progress, std::string& error,
                                std::vector<std::string>& notes) {
    AgainstPlan plan;
    plan.self_program = *self;
    plan.other_program = *other;
    plan.dir = dir.path();
    SideDirectory new_dir, old_dir;
    if (o.duet) {
      if (!new_dir.make(dir.path(), "new") || !old_dir.make(dir.path(), "old"))
        return Measured::kNotStarted;
      plan.dir = new_dir.path();
      plan.old_dir = old_dir.path();
    }
    take_session_options(o, said, plan);
    plan.duet = o.duet;
    // Rounds are added within the budget unless the rounds or runs were
    // fixed on the command line.
    plan.time_budget_seconds =
        o.time_budget_seconds.value_or(o.blocks || o.runs ? 0 : kDefaultTimeBudget);
    comparison = run_against(plan, progress, error);
    if (comparison) return Measured::kDone;
    // The error may quote what another program sent.
    error = printable(error);
    // A given directory is not swept: a test file there now was not there
    // at the start, and may be one that a failed worker could not remove.
    if (!dir.owned() && !o.duet) {
      for (const char* name : {kEdition1TestFile, kEdition2TestFile}) {
        if (name_in_directory(dir.fd(), name)) {
          notes.push_back("'" + printable(dir.path()) +
                          "' now holds a file named like the test file '" + name + "': '" +
                          printable(name_on_disk(dir.fd(), name)) +
                          "', which was not there at the start (a failed worker's or "
                          "another process's); it is left alone");
        }
      }
    }
    return Measured::kFailed;
  };
  if (const std::optional<int> failed = measure_in_session(o, measure, &said)) return *failed;
  const bool table_out = put_out(comparison_text(*comparison, *other, "this build"));
  tell_said(&said);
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

// --history: each series across saved exports, oldest first.  An export of
// a session of several builds gives every build as a step of its own, each
// named by the file and the build's number and label.
int follow_history(const Options& o, PreparedExports& exports) {
  std::vector<Report> reports;
  std::vector<std::size_t> sessions;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < o.history_files.size(); ++i) {
    const std::string& name = o.history_files[i];
    std::optional<SavedExport> saved = load_saved_export(name);
    if (!saved) return kExitFailure;
    for (std::size_t b = 0; b < saved->reports.size(); ++b) {
      Report& r = saved->reports[b];
      if (saved->labels.empty()) {
        names.push_back(printable(name));
      } else {
        const bool paired = std::all_of(r.series.begin(), r.series.end(),
                                        [](const Series& s) { return !s.blocks.empty(); });
        if (!paired) {
          complain("'" + printable(name) + "' holds a session of several builds without the " +
                   "blocks of their series, which a history pairs round by round; measure the " +
                   "builds again with this version");
          return kExitFailure;
        }
        // The session calls the build that ran it "this build", which here
        // would name the program that reads the history.
        const std::string& label = saved->labels[b];
        names.push_back(printable(name) + " build " + std::to_string(b + 1) + " (" +
                        (label == "this build" ? "the build that ran it" : printable(label)) +
                        ")");
      }
      reports.push_back(std::move(r));
      sessions.push_back(i);
    }
  }
  if (reports.size() < 2) {
    complain("option '--history' wants two exports or more, oldest first, or one export of a "
             "session of several builds");
    std::fprintf(stderr, "Try 'zembench-report --help' for more information.\n");
    return kExitUsage;
  }
  std::string error;
  std::optional<History> h = make_history(std::move(reports), threshold_of(o), error,
                                          std::move(sessions), std::move(names));
  if (!h) {
    complain("cannot follow a history: " + error);
    return kExitFailure;
  }
  if (!put_out(history_text(*h))) return kExitFailure;
  return gated(o, h->steps.back(), export_history(exports, *h));
}

// --against given several times: every build in one session.
int compare_builds_session(const Options& o, PreparedExports& exports) {
  const std::optional<std::string> self = this_build();
  if (!self) return kExitFailure;
  BuildsPlan plan;
  plan.programs = {*self, *o.against};
  plan.programs.insert(plan.programs.end(), o.more_against.begin(), o.more_against.end());
  plan.labels = {"this build"};
  for (std::size_t b = 1; b < plan.programs.size(); ++b) {
    const std::optional<std::string> found = other_build(plan.programs[b]);
    if (!found) return kExitFailure;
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
  WorkerSayings said;
  const Measuring measure = [&](const RunDirectory& dir, Progress& progress, std::string& error,
                                std::vector<std::string>&) {
    plan.dir = dir.path();
    take_session_options(o, said, plan);
    // Rounds are added within the budget unless the rounds or runs were
    // fixed on the command line.
    plan.time_budget_seconds = o.time_budget_seconds.value_or(
        o.blocks || o.runs ? 0 : builds_time_budget(plan.programs.size()));
    comparison = run_builds(plan, progress, error);
    if (comparison) return Measured::kDone;
    error = printable(error);
    return Measured::kFailed;
  };
  if (const std::optional<int> failed = measure_in_session(o, measure, &said)) return *failed;
  const bool table_out = put_out(builds_text(*comparison));
  tell_said(&said);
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

// --compare OLD.json NEW.json: two saved exports compared.
int compare_exports(const Options& o, PreparedExports& exports) {
  std::optional<Report> older = load_report(o.compare_files[0]);
  if (!older) return kExitFailure;
  std::optional<Report> newer = load_report(o.compare_files[1]);
  if (!newer) return kExitFailure;
  const Comparison c = compare_saved(std::move(*older), std::move(*newer), threshold_of(o));
  if (!put_out(comparison_text(c, o.compare_files[0], o.compare_files[1]))) return kExitFailure;
  return gated(o, c, export_comparison(exports, c));
}

// The series of this build as the report shows them: the header before the
// runs, in blocks over fresh worker processes or with --interleave in this
// one process.
Measured measure_series(const Options& o, const RunDirectory& dir, Progress& progress,
                        Report& report, std::optional<std::vector<Series>>& series,
                        std::string& error) {
  report.context = current_context(o.warmup, o.dir);
  auto put_out_header = [&](const MachineState& state) {
    report.context.machine_state = state;
    Context shown = report.context;
    make_printable(shown);
    return put_out(header_text(shown, !o.interleave));
  };
  if (o.interleave) {
    if (!put_out_header(read_machine_state())) return Measured::kNotStarted;
    series = run_in_this_process(o, dir, progress, error);
    if (!series && error.empty()) return Measured::kNotStarted;
    if (!series) error = "wrong result in " + error;
    return series ? Measured::kDone : Measured::kFailed;
  }
  const std::optional<std::string> self = this_build();
  if (!self) return Measured::kNotStarted;
  PlainPlan plan;
  plan.program = *self;
  plan.dir = dir.path();
  take_run_options(o, kDefaultPlainBlocks, plan);
  // The session samples the CPUs itself, while its first worker loads.
  bool header_out = false;
  plan.sampled = [&](const MachineState& state) { return header_out = put_out_header(state); };
  MachineState state;
  series = run_plain_session(plan, progress, state, error);
  if (!header_out && error.empty()) return Measured::kNotStarted;
  report.context.machine_state = state;
  // The error may quote what a worker sent.
  error = printable(error);
  return series ? Measured::kDone : Measured::kFailed;
}

// The tables of a fresh run, and the machine's state at its end.
bool put_out_tables(Report& report) {
  MachineState& state = report.context.machine_state;
  MachineState at_start = state;
  at_start.busy_end = std::numeric_limits<double>::quiet_NaN();
  const bool warned = !machine_warning(at_start).empty();
  if (std::optional<double> load = read_load()) state.load_end = *load;
  // The sessions over workers take the busy share from their last rounds.
  if (!std::isfinite(state.busy_end)) {
    if (std::optional<double> busy = read_busy_share()) state.busy_end = *busy;
  }

  const bool colour = colours_wanted();
  if (!put_out(tables_text(report, colour ? "\033[33m" : "", colour ? "\033[0m" : "")))
    return false;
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
    if (!put_out("\n" + wrapped_field("machine", load))) return false;
  }
  // The load at the end may have risen: one warning still, at the end.
  if (const std::string w = machine_warning(state); !warned && !w.empty()) {
    if (!put_out("\n  " + w + "\n")) return false;
  }
  return true;
}

// A fresh run of this build, compared with a saved export when --compare
// gives one.
int measure_this_build(const Options& o, PreparedExports& exports) {
  std::optional<Report> older;
  if (!o.compare_files.empty()) {
    older = load_report(o.compare_files[0]);
    if (!older) return kExitFailure;
  }
  Report report;
  std::optional<std::vector<Series>> series;
  const Measuring measure = [&](const RunDirectory& dir, Progress& progress, std::string& error,
                                std::vector<std::string>&) {
    return measure_series(o, dir, progress, report, series, error);
  };
  if (const std::optional<int> failed = measure_in_session(o, measure, nullptr)) return *failed;
  report.series = std::move(*series);
  if (!put_out_tables(report)) return kExitFailure;
  if (older) {
    const Comparison c = compare_saved(std::move(*older), report, threshold_of(o));
    if (!put_out("\n" + comparison_text(c, o.compare_files[0], "this run"))) return kExitFailure;
    return gated(o, c, export_comparison(exports, c));
  }
  return export_report(exports, report);
}

int show_help(const Options&, PreparedExports&) { return put_out(usage_text()) ? 0 : kExitFailure; }

int show_version(const Options&, PreparedExports&) {
  return put_out(std::string("zembench-report ") + ZEMBENCH_VERSION + "\n") ? 0 : kExitFailure;
}

// --worker: serves a comparing report's requests.
int serve(const Options& o, PreparedExports&) {
  if (!o.dir) {
    complain("a worker needs '--dir'");
    return kExitUsage;
  }
  return serve_worker(*o.worker, *o.dir);
}

int history_mode(const Options& o, PreparedExports& exports) { return follow_history(o, exports); }

// The modes of the command line, the first one the options choose; those
// that answer at once run before the exports are prepared and the ending
// signals taken over.
struct Mode {
  bool (*chosen)(const Options& o);
  int (*run)(const Options& o, PreparedExports& exports);
  bool at_once = false;
};
const Mode kModes[] = {
    {[](const Options& o) { return o.help; }, show_help, true},
    {[](const Options& o) { return o.version; }, show_version, true},
    {[](const Options& o) { return o.worker.has_value(); }, serve, true},
    {[](const Options& o) { return !o.history_files.empty(); }, history_mode},
    {[](const Options& o) { return o.against && !o.more_against.empty(); }, compare_builds_session},
    {[](const Options& o) { return o.against.has_value(); }, compare_against},
    {[](const Options& o) { return !o.runs_benchmarks(); }, compare_exports},
    {[](const Options&) { return true; }, measure_this_build},
};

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
  for (const Mode& mode : kModes) {
    if (mode.at_once && mode.chosen(o)) {
      PreparedExports none;
      return mode.run(o, none);
    }
  }
  // From here on an ending signal stops the work at the next point where
  // it can stop without leaving anything behind: the next run, or the next
  // export once the figures are out.
  StopSignals stop_signals;
  int status = 0;
  std::optional<PreparedExports> exports = prepare_exports(o, status);
  if (!exports) return status;
  for (const Mode& mode : kModes) {
    if (!mode.at_once && mode.chosen(o)) return mode.run(o, *exports);
  }
  return kExitFailure;
}

}  // namespace zembench::report
