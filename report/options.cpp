/*
 * Turns the command line into an Options value or one error sentence, and holds the usage text.
 * parse_options lets getopt_long split the arguments and hands each option to take_option, which
 * checks the value and stores it; the arguments left over become further files of --compare or
 * --history. Along the way OptionsSeen remembers which option shaped the run, so that
 * refused_combination can name it once everything is read. A new option needs a code, an entry in
 * kLongOptions and a case in take_option, and a rule in refused_combination if it excludes others.
 */
#include "report/options.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>

namespace zembench::report {
namespace {

// Codes for options without a short letter. They start at 256, above the value of any unsigned
// char, so that none equals a letter such as 'r' in the switch of take_option.
enum LongOnly {
  kKernels = 256,
  kEdition,
  kDir,
  kExportJson,
  kExportCsv,
  kExportMarkdown,
  kSvg,
  kInterleave,
  kCompare,
  kAgainst,
  kDuet,
  kBlocks,
  kWorker,
  kThreshold,
  kFailIfSlower,
  kBaseline,
  kHistory,
  kTimeBudget,
};

// The one table behind getopt_long, long_name_of and refusal. The null flag pointer makes
// getopt_long return the last column, which take_option switches on. The entry of nulls ends the
// table for getopt_long, and the loops in this namespace pass over it by its null name.
constexpr option kLongOptions[] = {
    {"runs", required_argument, nullptr, 'r'},
    {"warmup", required_argument, nullptr, 'w'},
    {"kernels", required_argument, nullptr, kKernels},
    {"edition", required_argument, nullptr, kEdition},
    {"dir", required_argument, nullptr, kDir},
    {"export-json", required_argument, nullptr, kExportJson},
    {"export-csv", required_argument, nullptr, kExportCsv},
    {"export-markdown", required_argument, nullptr, kExportMarkdown},
    {"svg", required_argument, nullptr, kSvg},
    {"interleave", no_argument, nullptr, kInterleave},
    {"compare", required_argument, nullptr, kCompare},
    {"against", required_argument, nullptr, kAgainst},
    {"duet", no_argument, nullptr, kDuet},
    {"blocks", required_argument, nullptr, kBlocks},
    {"threshold", required_argument, nullptr, kThreshold},
    {"fail-if-slower", required_argument, nullptr, kFailIfSlower},
    {"baseline", required_argument, nullptr, kBaseline},
    {"history", required_argument, nullptr, kHistory},
    {"time-budget", required_argument, nullptr, kTimeBudget},
    {"worker", required_argument, nullptr, kWorker},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The limit as an int, the type whole_number works in; 1000000 fits.
constexpr int kMostRunsOption = static_cast<int>(kMostRuns);

// The text must be a number from end to end: "5x" leaves the x unread, while "", " 5" and "+5" do
// not parse at all. A number too large for int sets ec instead of wrapping. Both bounds are
// inclusive.
std::optional<int> whole_number(const std::string& text, int least, int most) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < least || value > most) return std::nullopt;
  return value;
}

// A percentage such as "0.5" or "2", from 0 to most.
std::optional<double> percentage(const std::string& text, double most) {
  double value = 0;
  const char* end = text.data() + text.size();
  // The fixed format takes no exponent: of "1e1" only the 1 is read, and the rest makes the text
  // refused.
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // from_chars also reads "nan", for which value < 0 would be false; the negated comparison
  // refuses it. "inf" fails against most.
  if (ec != std::errc() || ptr != end || !(value >= 0) || value > most) return std::nullopt;
  return value;
}

// The name of an option as the user wrote it, for messages: "--runs" for
// "--ru=5", "-r" for "-r".
std::string written_name(const char* arg) {
  std::string a = arg;
  if (const std::size_t eq = a.find('='); eq != std::string::npos) a.resize(eq);
  return a;
}

// Short options are found too, since both forms share one code: 'r' gives "--runs". Messages about
// a refused value or combination therefore say --runs even when -r was typed. A code that is not
// in the table gives an empty string.
std::string long_name_of(int code) {
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  }
  return {};
}

// What getopt_long refused: an unknown option, an ambiguous abbreviation,
// a missing value or a value given to an option that takes none.
std::string refusal(const std::string& arg, int short_option, bool missing_value) {
  // getopt_long answers '?' for an unknown name, an ambiguous one and an unwanted value alike, so
  // the name is matched against the table again to tell them apart.
  if (arg.rfind("--", 0) == 0) {
    // The name as typed, without its dashes and value: "--ru=5" becomes "ru".
    const std::string name = written_name(arg.c_str()).substr(2);
    std::vector<std::string> matches;
    const option* exact = nullptr;
    for (const option& o : kLongOptions) {
      if (o.name == nullptr) continue;
      if (name == o.name) exact = &o;
      // Collects the options that the typed name abbreviates: "ru" finds only --runs, "ex" finds
      // the three exports.
      if (std::string(o.name).rfind(name, 0) == 0) matches.push_back(std::string("--") + o.name);
    }
    // When the name settles on one option, the name was not the trouble but the value: it was
    // missing, or it was given to an option without one, as in "--duet=1". An exact name wins over
    // longer names that begin with it.
    if (exact != nullptr || matches.size() == 1) {
      const std::string full = exact != nullptr ? std::string("--") + exact->name : matches.front();
      if (missing_value) return "option '" + full + "' needs a value";
      return "option '" + full + "' takes no value";
    }
    if (matches.size() > 1) {
      std::string list;
      for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
      return "option '--" + name + "' is ambiguous: " + list;
    }
    return "unknown option '--" + name + "'";
  }
  // A short option is named by its letter, not by arg, because several letters may stand together
  // in one argument.
  if (missing_value)
    return "option '-" + std::string(1, static_cast<char>(short_option)) + "' needs a value";
  return "unknown option '-" + std::string(1, static_cast<char>(short_option)) + "'";
}

// What the options read so far say about the rest: the first option that
// shapes a run, and "--edition 1" or "--edition 2" when one was given.
struct OptionsSeen {
  // Only the first one is kept; it serves to name an offender in a message, and being empty means
  // that no such option was given.
  std::string run_option;
  std::string edition_option;
};

// Takes option c (named name, with its value) into o; false with error set
// when its value is refused.
bool take_option(int c, const std::string& name, const std::string& value, Options& o,
                 OptionsSeen& state, std::string& error) {
  // Sets the message and yields false, so that a case can leave with a single return.
  auto refuse = [&](std::string why) {
    error = std::move(why);
    return false;
  };
  auto note_run_option = [&]() {
    if (state.run_option.empty()) state.run_option = name;
  };
  switch (c) {
    case 'h': o.help = true; break;
    case 'V': o.version = true; break;
    case 'r':
    case 'w': {
      // The two counts differ only in their least value: no warmup is allowed, no measured run is
      // not.
      const bool runs = c == 'r';
      std::optional<int> n = whole_number(value, runs ? 1 : 0, kMostRunsOption);
      if (!n) {
        return refuse("option '" + name + "' wants a whole number from " + (runs ? "1" : "0") +
                      " to " + std::to_string(kMostRunsOption) + ", not '" + value + "'");
      }
      if (runs)
        o.runs = *n;
      else
        o.warmup = *n;
      note_run_option();
      break;
    }
    case kBlocks: {
      std::optional<int> n = whole_number(value, 1, kMostBlocks);
      if (!n) {
        return refuse("option '--blocks' wants a whole number from 1 to " +
                      std::to_string(kMostBlocks) + ", not '" + value + "'");
      }
      o.blocks = *n;
      note_run_option();
      break;
    }
    case kKernels: {
      std::string why;
      auto list = parse_benchmark_letters(value, why);
      if (!list) return refuse("option '--kernels': " + why);
      o.benchmarks = *list;
      note_run_option();
      break;
    }
    case kEdition:
      if (value == "1") {
        o.edition1 = true, o.edition2 = false;
      } else if (value == "2") {
        o.edition1 = false, o.edition2 = true;
      } else if (value == "both") {
        o.edition1 = o.edition2 = true;
      } else {
        return refuse("option '--edition' wants 1, 2 or both, not '" + value + "'");
      }
      // The last --edition counts, and "both" clears what an earlier one left, so "--edition 1
      // --edition both" still goes with --interleave.
      state.edition_option = value == "both" ? "" : "--edition " + value;
      note_run_option();
      break;
    case kDir:
    case kExportJson:
    case kExportCsv:
    case kExportMarkdown:
    case kSvg:
    case kAgainst:
    case kBaseline:
      // Refuses an empty value, as in "--svg=", before any of the fields below is set.
      if (value.empty()) return refuse("option '" + name + "' wants a file name, not an empty one");
      // The comma keeps both actions under the one condition. --dir shapes a run, while the
      // exports only say where results go and so do not count as run options.
      if (c == kDir) o.dir = value, note_run_option();
      if (c == kExportJson) o.json_file = value;
      if (c == kExportCsv) o.csv_file = value;
      if (c == kExportMarkdown) o.markdown_file = value;
      if (c == kSvg) o.svg_file = value;
      if (c == kBaseline) o.baseline = value;
      // The first --against goes to o.against and later ones to o.more_against, so code that asks
      // whether there is a comparison needs to look at o.against alone.
      if (c == kAgainst && !o.against) {
        o.against = value;
      } else if (c == kAgainst) {
        // The + 1 stands for the one in o.against. With the limit of 9 given in the usage text,
        // eight further builds are already full and a tenth --against is refused.
        if (o.more_against.size() + 1 >= kMostAgainst) {
          return refuse("option '--against' may be given at most " + std::to_string(kMostAgainst) +
                        " times");
        }
        o.more_against.push_back(value);
      }
      break;
    case kInterleave:
      o.interleave = true;
      note_run_option();
      break;
    case kDuet:
      o.duet = true;
      note_run_option();
      break;
    case kThreshold:
    case kFailIfSlower: {
      const double most = c == kThreshold ? kMostThresholdPercent : kMostFailPercent;
      std::optional<double> v = percentage(value, most);
      if (!v) {
        char limit[32];
        // %g writes a whole limit without a fraction, "100" where std::to_string would give
        // "100.000000".
        std::snprintf(limit, sizeof limit, "%g", most);
        return refuse("option '" + name + "' wants a percentage from 0 to " + limit + ", not '" +
                      value + "'");
      }
      (c == kThreshold ? o.threshold_percent : o.fail_if_slower_percent) = *v;
      break;
    }
    case kTimeBudget: {
      // Seconds follow the same syntax as a percentage, a plain decimal number from 0 up to a
      // limit, so the same parser serves.
      std::optional<double> v = percentage(value, kMostTimeBudget);
      if (!v) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", kMostTimeBudget);
        return refuse("option '--time-budget' wants seconds from 0 to " + std::string(limit) +
                      ", not '" + value + "'");
      }
      o.time_budget_seconds = *v;
      note_run_option();
      break;
    }
    // Not listed in the usage text and not noted as a run option, so it never triggers the rules
    // about those.
    case kWorker: {
      std::optional<int> n = whole_number(value, 0, 1 << 30);
      if (!n) return refuse("option '--worker' wants a protocol version, not '" + value + "'");
      o.worker = *n;
      break;
    }
    case kHistory:
      // Only the first file is the option's value; parse_options appends the rest to the same
      // list. The list is therefore still empty here unless the option came before.
      if (!o.history_files.empty()) return refuse("option '--history' is given twice");
      o.history_files.push_back(value);
      break;
    case kCompare:
      // Works as for --history: a second file arrives as a leftover argument and not through this
      // case.
      if (!o.compare_files.empty()) return refuse("option '--compare' is given twice");
      o.compare_files.push_back(value);
      break;
    // Reached only by a code that has no case above, such as a new table entry without one.
    default: return refuse("unknown option");
  }
  return true;
}

// Why the options given do not go together, or empty when they do.
std::optional<std::string> refused_combination(const Options& o, const OptionsSeen& state) {
  // The first rule broken gives the message, so the order of the checks decides what the user
  // reads when several are broken. Later checks may rely on the earlier ones having passed.
  auto refuse = [](std::string why) { return std::optional<std::string>(std::move(why)); };
  if (!o.history_files.empty()) {
    // --history only reads saved exports, so an option such as --runs would be silently ignored if
    // it were let through.
    if (!state.run_option.empty())
      return refuse("option '" + state.run_option + "' has no use with '--history'");
    if (o.against || !o.compare_files.empty()) {
      return refuse(
          "option '--history' compares saved exports; it takes no '--against' or "
          "'--compare'");
    }
    if (o.json_file || o.csv_file || o.markdown_file) {
      return refuse(
          "option '--history' writes its text and a trend chart ('--svg') only; it takes no "
          "export");
    }
  }
  // With two files to compare nothing is measured; with one file, a fresh run is made and the run
  // options apply.
  if (!o.runs_benchmarks() && !state.run_option.empty()) {
    return refuse("option '" + state.run_option +
                  "' has no use when '--compare' is given two files");
  }
  // edition_option is empty for the default and for "both", so only a choice of a single edition
  // is refused.
  if (o.interleave && !state.edition_option.empty()) {
    return refuse("option '--interleave' alternates the two editions; '" + state.edition_option +
                  "' runs only one");
  }
  if (o.against && !o.compare_files.empty()) {
    return refuse(
        "options '--against' and '--compare' contradict each other: compare with another "
        "build or with saved exports, not both");
  }
  if (o.against && o.interleave) {
    return refuse(
        "option '--interleave' has no use with '--against', which pairs the two builds' runs");
  }
  const bool compares = o.against || !o.compare_files.empty() || !o.history_files.empty();
  // A threshold judges a ratio between two measurements, and a plain run has none. When both
  // options are given, the message names --threshold.
  if (!compares && (o.threshold_percent || o.fail_if_slower_percent)) {
    return refuse(std::string("option '") +
                  (o.threshold_percent ? "--threshold" : "--fail-if-slower") +
                  "' needs '--against' or '--compare'");
  }
  if (!o.against && o.duet) return refuse("option '--duet' needs '--against'");
  if (o.time_budget_seconds && !o.against) {
    return refuse("option '--time-budget' needs '--against'");
  }
  // The budget decides on extra rounds while measuring, which a fixed number of runs would
  // contradict. --blocks is not refused here: it sets the blocks that come before the extra
  // rounds.
  if (o.time_budget_seconds && o.runs) {
    return refuse("option '--time-budget' adds rounds where an interval is wide; '--runs' fixes "
                  "the runs: give one of them");
  }
  // more_against holds only the second and later builds, so this allows --duet with exactly one
  // --against.
  if (o.duet && !o.more_against.empty()) {
    return refuse(
        "option '--duet' runs two builds at once and pairs their runs; with several '--against' "
        "the builds take turns on one CPU: leave '--duet' out or give one '--against'");
  }
  // Naming a baseline is a choice among three builds or more: this one and at least two others.
  if (o.baseline && o.more_against.empty()) {
    return refuse(
        "option '--baseline' needs '--against' given two or more times; with one, the other build "
        "is the baseline");
  }
  if (o.interleave && o.blocks) {
    return refuse(
        "option '--blocks' has no use with '--interleave', which measures in this one process");
  }
  return std::nullopt;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  // getopt_long starts at index 1 and takes index 0 for the program's name, so a name is put in
  // front.
  std::vector<std::string> storage{"zembench-report"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of storage, which must not grow or be changed after this; a
  // short string keeps its characters inside the object and would move with it.
  for (std::string& a : storage) argv.push_back(a.data());
  // A null pointer ends the list as in main's argv; argc does not count it.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  OptionsSeen seen;
  auto fail = [&](std::string why) -> std::optional<Options> {
    error = std::move(why);
    return std::nullopt;
  };
  // getopt_long keeps its place in globals; 0 starts it afresh.
  optind = 0;
  // Keeps getopt_long from printing its own messages; refusal words them instead.
  opterr = 0;
  for (;;) {
    // The leading colon makes a missing value return ':' instead of '?', which is how refusal
    // learns of it. Only r and w, followed by a colon, take a value. Unless told otherwise by the
    // environment, the GNU getopt_long moves other arguments to the end, so options may follow
    // file names.
    const int c = getopt_long(argc, argv.data(), ":r:w:hV", kLongOptions, nullptr);
    if (c == -1) break;
    // getopt_long has moved past the refused option (it may reorder the
    // arguments, so the place is read after the call).
    if (c == '?' || c == ':') {
      const std::string arg =
          optind > 0 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
      return fail(refusal(arg, optopt, c == ':'));
    }
    const std::string name = long_name_of(c);
    // optarg is null for an option without a value, and a std::string must not be built from null.
    const std::string value = optarg != nullptr ? optarg : "";
    // take_option has already set error, so this returns without going through fail.
    if (!take_option(c, name, value, o, seen, error)) return std::nullopt;
  }
  // What is left is the second file of --compare.
  for (int i = optind; i < argc; ++i) {
    const std::string arg = argv[static_cast<std::size_t>(i)];
    // --history takes any number of further files, in the order given, which counts as their order
    // in time.
    if (!o.history_files.empty()) {
      o.history_files.push_back(arg);
      continue;
    }
    // Exactly one file means that --compare was given and its second file is still open. Zero
    // means a stray argument without --compare, and two means a third file; both are refused.
    if (o.compare_files.size() != 1) return fail("unexpected argument '" + arg + "'");
    o.compare_files.push_back(arg);
  }

  // Checked after everything is read, so the order of the options on the command line does not
  // matter: "--duet --against X" is as good as the reverse.
  if (std::optional<std::string> why = refused_combination(o, seen)) return fail(std::move(*why));
  return o;
}

// The text is one raw string, printed as it stands, line breaks included. Its limits and defaults
// are typed out and do not follow the constants: a change to kMostRuns or kMostBlocks has to be
// made here as well, or the help and the error messages disagree.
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
  -r, --runs N         measured runs per benchmark and edition over all its
                       blocks, 1 to 1000000 (default: as many as fit in about
                       0.3 s, at least 3 per block; without --against at most
                       1000 in all)
  -w, --warmup N       unmeasured runs before each block, 0 to 1000000
                       (default 1; with --interleave before each series)
      --kernels LETTERS
                       the benchmarks to run, a subset of IRTXGF (default all)
      --edition 1|2|both
                       the editions to run (default both)
      --interleave     measure in this one process, the two editions' runs
                       alternated, instead of in blocks over fresh processes
      --dir DIR        write the test files in DIR instead of a fresh
                       temporary directory
      --export-json FILE
                       write the results and raw times as JSON
      --export-csv FILE
                       write the summary as CSV (times in seconds)
      --export-markdown FILE
                       write the summary as a Markdown table
      --svg FILE       draw the medians with their quartiles as an SVG chart
                       (an export to "-" goes to standard output, and the
                       text to standard error; one export at most)
      --against OTHER  compare this build (new) with the build of the program
                       OTHER (old), both measured now, their runs paired
                       (may be given up to 9 times: every build in one
                       session, each against the baseline)
      --baseline PROGRAM
                       with several --against: the build the others are
                       divided by, this one or one of the --against programs
                       (default this build)
      --duet           with --against: run both builds at the same time,
                       each on its own CPU, instead of alternating blocks
      --blocks N       processes per series, each measuring one block of its
                       runs, 1 to 10000 (default 40); with --against pairs of
                       blocks per series (a verdict needs at least 10)
      --time-budget SECONDS
                       with --against: after the blocks, add rounds for the
                       series whose interval is wider than 1 % (3 % for X
                       and F) while the whole session stays within SECONDS,
                       0 to 3600 (default without --blocks 15, with several
                       --against 15 x (builds - 1) / 1.5 up to 30; else 0)
      --compare OLD.json [NEW.json]
                       compare two exported runs (NEW / OLD), or OLD with a
                       fresh run when only one file is given
      --history OLDEST.json ... NEWEST.json
                       follow each series across saved exports in time
                       order: every export against the one before, and the
                       newest against the oldest (--fail-if-slower: the
                       newest step); each build of an export of several
                       builds is a step; --svg draws the trend
      --threshold PERCENT
                       with --against, --compare or --history: the smallest
                       difference called faster or slower, 0 to 100
                       (default 0.5)
      --fail-if-slower PERCENT
                       with --against, --compare or --history: end with
                       status 1 when a series is called slower with a
                       ratio above 1 + PERCENT / 100, after the output and
                       the exports
  -h, --help           show this text and exit
  -V, --version        show the version and exit

Long options may be abbreviated while the abbreviation is unique, and take
their value as "--runs=5" or "--runs 5"; "--" ends the options.

Exit status: 0 on success, 1 when a run gives a wrong result or a file
cannot be read or written, or when --fail-if-slower finds a series slower,
2 for a wrong command line, 128 plus the signal number when interrupted.
)";
}

}  // namespace zembench::report
