#include "report/app.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/host/host_files.h"
#include "report/build_info.h"
#include "report/compare.h"
#include "report/exports.h"
#include "report/options.h"
#include "report/runner.h"
#include "report/svg.h"
#include "report/text_report.h"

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
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr std::array<int, 4> kSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  std::array<struct sigaction, kSignals.size()> previous_{};
};

void complain(const std::string& message) {
  std::fprintf(stderr, "zembench-report: %s\n", message.c_str());
}

bool read_file(const std::string& name, std::string& text) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

bool write_file(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text;
  out.close();
  return !out.fail();
}

std::optional<Report> load_report(const std::string& name) {
  std::string text;
  if (!read_file(name, text)) {
    complain("cannot read '" + name + "': " + std::strerror(errno));
    return std::nullopt;
  }
  std::string error;
  std::optional<Report> r = report_from_json(text, error);
  if (!r) complain("'" + name + "' is not a zembench-report JSON export: " + error);
  return r;
}

// A bar on standard error, redrawn at most ten times a second; only on a
// terminal.
class TerminalProgress final : public Progress {
 public:
  void update(Benchmark b, int edition, std::size_t done, std::size_t total) override {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_ < std::chrono::milliseconds(100) && done < total) return;
    last_ = now;
    drawn_ = true;
    constexpr int kWidth = 30;
    const int filled = total == 0 ? 0 : static_cast<int>(kWidth * done / total);
    std::fprintf(stderr, "\r  %c edition %d [%.*s%*s] %zu/%zu ", info(b).letter, edition, filled,
                 "##############################", kWidth - filled, "", done, total);
    std::fflush(stderr);
  }
  void finish() override {
    if (drawn_) std::fprintf(stderr, "\r%60s\r", "");
    std::fflush(stderr);
  }

 private:
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};

bool colours_wanted() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr && term != nullptr &&
         std::strcmp(term, "dumb") != 0;
}

// The directory the test files are written in: the one given, or a fresh
// temporary one that is removed again at the end.
class RunDirectory {
 public:
  bool open(const std::optional<std::string>& given) {
    if (given) {
      path_ = *given;
    } else {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                            "/zembench-report.XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) {
        complain("cannot make a temporary directory: " + std::string(std::strerror(errno)));
        return false;
      }
      path_ = pattern;
      owned_ = true;
    }
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      complain("cannot open directory '" + path_ + "': " + std::strerror(errno));
      return false;
    }
    return true;
  }
  ~RunDirectory() {
    if (fd_ >= 0) ::close(fd_);
    if (owned_ && rmdir(path_.c_str()) != 0) {
      complain("could not remove the temporary directory '" + path_ + "': " + std::strerror(errno));
    }
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool owned_ = false;
};

bool name_in_directory(int dir_fd, const char* name) {
  HostFiles files(dir_fd);
  return files.get_attributes(name).ok();
}

int export_all(const Options& o, const Report& report) {
  int status = 0;
  auto save = [&](const std::optional<std::string>& file, const std::string& text) {
    if (file && !write_file(*file, text)) {
      complain("cannot write '" + *file + "': " + std::strerror(errno));
      status = kExitFailure;
    }
  };
  save(o.json_file, to_json(report));
  save(o.csv_file, to_csv(report));
  save(o.markdown_file, to_markdown(report));
  save(o.svg_file, to_svg(report));
  return status;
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
  if (o.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("zembench-report %s\n", ZEMBENCH_VERSION);
    return 0;
  }

  std::optional<Report> older;
  if (!o.compare_files.empty()) {
    older = load_report(o.compare_files[0]);
    if (!older) return kExitFailure;
  }
  if (!o.runs_benchmarks()) {
    std::optional<Report> newer = load_report(o.compare_files[1]);
    if (!newer) return kExitFailure;
    std::fputs(comparison_text(*older, o.compare_files[0], *newer, o.compare_files[1]).c_str(), stdout);
    return 0;
  }

  Report report;
  std::optional<std::vector<Series>> series;
  {
    // While the test files' directory exists a signal only stops the run,
    // so that the directory is removed however early it comes; a reader of
    // standard output that has gone away stops it the same way.  The
    // directory is gone before the figures are written, and the usual
    // actions are back by then.
    StopSignals stop_signals;
    RunDirectory dir;
    if (!dir.open(o.dir)) return kExitFailure;
    for (const char* name : {kEdition1TestFile, kEdition2TestFile}) {
      if (name_in_directory(dir.fd(), name)) {
        complain("'" + dir.path() + "' already holds a file named like the test file '" + name +
                 "'; it is left alone: choose another directory");
        return kExitFailure;
      }
    }

    report.context = current_context(o.warmup, o.dir);
    std::fputs(header_text(report.context).c_str(), stdout);
    std::fflush(stdout);

    std::unique_ptr<Session> one, two;
    std::vector<Session*> sessions;
    if (o.edition1) sessions.push_back((one = make_edition1_session(dir.fd())).get());
    if (o.edition2) sessions.push_back((two = make_edition2_session(dir.fd())).get());

    RunPlan plan;
    plan.benchmarks = o.benchmarks;
    plan.runs = o.runs;
    plan.warmup = o.warmup;
    plan.interleave = o.interleave;
    plan.stop = &stop_signal;
    TerminalProgress bar;
    NoProgress quiet;
    Progress& progress = isatty(STDERR_FILENO) ? static_cast<Progress&>(bar) : quiet;
    series = run_plan(plan, sessions, progress, error);
    progress.finish();
  }
  if (!series && stop_signal != 0) {
    complain("interrupted; no figures");
    return kExitSignalBase + stop_signal;
  }
  if (!series) {
    complain("wrong result in " + error);
    return kExitFailure;
  }
  report.series = std::move(*series);

  const bool colour = colours_wanted();
  std::fputs(tables_text(report, colour ? "\033[33m" : "", colour ? "\033[0m" : "").c_str(), stdout);
  if (older) {
    std::fputs("\n", stdout);
    std::fputs(comparison_text(*older, o.compare_files[0], report, "this run").c_str(), stdout);
  }
  return export_all(o, report);
}

}  // namespace zembench::report
