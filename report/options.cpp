#include "report/options.h"

#include <charconv>

namespace zembench::report {
namespace {

constexpr int kMaxRuns = 1000000;

std::optional<int> whole_number(const std::string& text, int least) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < least || value > kMaxRuns) return std::nullopt;
  return value;
}

bool starts_option(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool run_option_given = false;
  std::string run_option_name;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    if (name.rfind("--", 0) == 0) {
      if (const std::size_t eq = name.find('='); eq != std::string::npos) {
        inline_value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    // The value of an option: after "=" or the next argument.
    auto value = [&]() -> std::optional<std::string> {
      if (inline_value) return inline_value;
      if (i + 1 < args.size()) return args[++i];
      error = "option '" + name + "' needs a value";
      return std::nullopt;
    };
    auto takes_no_value = [&]() {
      if (!inline_value) return true;
      error = "option '" + name + "' takes no value";
      return false;
    };
    auto note_run_option = [&]() {
      run_option_given = true;
      if (run_option_name.empty()) run_option_name = name;
    };

    if (name == "--help" || name == "-h") {
      if (!takes_no_value()) return std::nullopt;
      o.help = true;
    } else if (name == "--version") {
      if (!takes_no_value()) return std::nullopt;
      o.version = true;
    } else if (name == "--runs" || name == "--warmup") {
      auto v = value();
      if (!v) return std::nullopt;
      const bool runs = name == "--runs";
      std::optional<int> n = whole_number(*v, runs ? 1 : 0);
      if (!n) {
        error = "option '" + name + "' wants a whole number of " + (runs ? "1" : "0") +
                " or more, not '" + *v + "'";
        return std::nullopt;
      }
      if (runs) {
        o.runs = *n;
      } else {
        o.warmup = *n;
      }
      note_run_option();
    } else if (name == "--kernels") {
      auto v = value();
      if (!v) return std::nullopt;
      std::string why;
      auto list = parse_benchmark_letters(*v, why);
      if (!list) {
        error = "option '--kernels': " + why;
        return std::nullopt;
      }
      o.benchmarks = *list;
      note_run_option();
    } else if (name == "--edition") {
      auto v = value();
      if (!v) return std::nullopt;
      if (*v == "1") {
        o.edition1 = true, o.edition2 = false;
      } else if (*v == "2") {
        o.edition1 = false, o.edition2 = true;
      } else if (*v == "both") {
        o.edition1 = o.edition2 = true;
      } else {
        error = "option '--edition' wants 1, 2 or both, not '" + *v + "'";
        return std::nullopt;
      }
      note_run_option();
    } else if (name == "--dir" || name == "--export-json" || name == "--export-csv" ||
               name == "--export-markdown" || name == "--svg") {
      auto v = value();
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "option '" + name + "' wants a file name, not an empty one";
        return std::nullopt;
      }
      if (name == "--dir") o.dir = *v;
      if (name == "--export-json") o.json_file = *v;
      if (name == "--export-csv") o.csv_file = *v;
      if (name == "--export-markdown") o.markdown_file = *v;
      if (name == "--svg") o.svg_file = *v;
      note_run_option();
    } else if (name == "--interleave") {
      if (!takes_no_value()) return std::nullopt;
      o.interleave = true;
      note_run_option();
    } else if (name == "--compare") {
      if (!o.compare_files.empty()) {
        error = "option '--compare' is given twice";
        return std::nullopt;
      }
      auto v = value();
      if (!v) return std::nullopt;
      o.compare_files.push_back(*v);
      // A second file name may follow.
      if (!inline_value && i + 1 < args.size() && !starts_option(args[i + 1])) {
        o.compare_files.push_back(args[++i]);
      }
    } else if (starts_option(name)) {
      error = "unknown option '" + name + "'";
      return std::nullopt;
    } else {
      error = "unexpected argument '" + name + "'";
      return std::nullopt;
    }
  }
  if (!o.runs_benchmarks() && run_option_given) {
    error = "option '" + run_option_name + "' has no use when '--compare' is given two files";
    return std::nullopt;
  }
  return o;
}

std::string usage_text() {
  return R"(Usage: zembench-report [OPTION]...
Runs the six benchmarks of zembench1 and zembench2 with the same kernel code
as the two programs, many times each, and reports their times at nanosecond
resolution, side by side.

What is measured: for edition 1 the interval between the kernel's first and
last reading of the BIOS clock, for edition 2 the interval around the kernel
call, as each program's own stopwatch covers it (start line to finish line),
taken from the monotonic clock.  The benchmarks run on an emulated display
(edition 1 prints from the bottom row of its window, as after the menu) with
nothing shown, edition 2's console goes to the null device one byte per
write request, and the test files are written into a fresh temporary
directory.  Every run is checked (finish values, text lines, pixels, file
size); a wrong result is an error, never a figure.

Options:
  --runs N             measured runs per benchmark and edition (default:
                       as many as fit in about 0.3 s, at least 5)
  --warmup N           unmeasured runs before them (default 1)
  --kernels LETTERS    the benchmarks to run, a subset of IRTXGF (default all)
  --edition 1|2|both   the editions to run (default both)
  --interleave         alternate the two editions' runs
  --dir DIR            write the test files in DIR instead of a fresh
                       temporary directory
  --export-json FILE   write the results and raw times as JSON
  --export-csv FILE    write the summary as CSV (times in seconds)
  --export-markdown FILE
                       write the summary as a Markdown table
  --svg FILE           draw the medians with their quartiles as an SVG chart
  --compare OLD.json [NEW.json]
                       compare two exported runs (NEW / OLD), or OLD with a
                       fresh run when only one file is given
  --help               show this text and exit
  --version            show the version and exit

Exit status: 0 on success, 1 when a run gives a wrong result or a file
cannot be read or written, 2 for a wrong command line, 128 plus the signal
number when interrupted.
)";
}

}  // namespace zembench::report
