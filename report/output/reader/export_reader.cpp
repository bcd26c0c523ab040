// Reads an exported report straight from its text: the members the report
// knows are read into their places as the reader meets them, the times of
// a series into a vector of numbers, and everything else is read past
// without being kept, so that the memory taken is that of the text and
// the figures.  Every figure is checked: a time lies between a picosecond
// and a day, a count is a whole number in its range, a summary's figures
// agree with each other.
#include "report/output/reader/export_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "report/output/json/json.h"
#include "report/output/json/value.h"
#include "report/stats/blocks.h"
#include "report/stats/stats.h"

namespace zembench::report {
namespace {

using Kind = json::Reader::Kind;

// Low enough that a count of processors fits an int when it is converted.
constexpr std::size_t kMostCpus = 1 << 20;

// The members of a result that its summary may give.
struct Figures {
  // An empty optional means that the export did not give the figure, which is not the same as a
  // figure of 0.
  std::optional<double> mean, stddev, median, min, max, q1, q3, mad;
  // Set for a "stddev" of null too, so that a deviation given as unknown is told apart from one
  // left out.
  bool stddev_given = false;
};

// Makes one pass over the text, so read() is called once, and the other accessors have their
// answers after it. The reader works on a view, so the text must outlive this object. The methods
// report failure through fail() or refuse() and the callers return at once, which leaves the
// innermost complaint in error_.
class ExportReader {
 public:
  // With builds_allowed, the export of a session of several builds is read
  // too, each build's report into builds().
  ExportReader(std::string_view text, bool builds_allowed)
      : in_(text), builds_allowed_(builds_allowed) {}

  // Members may come in any order, so what is missing can only be told after the closing brace.
  // For a session of several builds the answer is the first build's report, moved out of builds_;
  // a caller that wants them all has to put it back.
  std::optional<Report> read() {
    Report report;
    if (!expect(Kind::kObject, "no \"schema\" member: the text is not a JSON object"))
      return std::nullopt;
    // The answer needs no check: the kind was just seen to be an object, and if the reader fails,
    // its later calls fail too.
    in_.begin_object();
    bool schema = false, results = false, comparison = false;
    std::string name;
    std::optional<bool> more;
    // The loop stops on false at the closing brace and on an empty answer after an error. The test
    // of more below tells these apart.
    while ((more = in_.member(name)) && *more) {
      if (name == "schema") {
        std::optional<std::string> s = string_member(name);
        if (!s) return std::nullopt;
        // Without builds_allowed the schema of a session falls through to the refusal below.
        if (builds_allowed_ && *s == kBuildsSchema) {
          of_builds_ = true;
        } else if (*s != kJsonSchema && *s != kJsonSchemaSecond && *s != kJsonSchemaFirst) {
          return fail("schema \"" + *s + "\" is not " + kJsonSchemaFirst + ", " +
                      kJsonSchemaSecond + " or " + kJsonSchema);
        }
        schema = true;
      } else if (name == "context") {
        if (!read_context(report.context)) return std::nullopt;
      } else if (name == "results") {
        if (!read_results(report)) return std::nullopt;
        results = true;
      } else if (name == "builds" && builds_allowed_) {
        if (!read_builds()) return std::nullopt;
      } else {
        // Remembered only to give a clearer message when the text turns out to hold no results.
        comparison = comparison || name == "comparisons";
        if (!in_.skip()) return fail();
      }
    }
    // finish() also refuses a text that goes on after the object.
    if (!more || !in_.finish()) return fail();
    if (!schema) return fail("no \"schema\" member");
    // The schema decides, not the presence of "builds", because the two may come in either order.
    if (of_builds_) {
      if (builds_.size() < 2) return fail("a session of several builds with fewer than two builds");
      return std::move(builds_.front().second);
    }
    // A plain report may carry a "builds" member that was read on the way. It is dropped, so that
    // builds() is filled for a session only.
    builds_.clear();
    if (!results && comparison) {
      return fail(
          "it holds a comparison of two builds, not a report; compare the exports it was made "
          "from");
    }
    if (!results) return fail("no \"results\" array");
    return report;
  }

  const std::string& error() const { return error_; }
  bool of_builds() const { return of_builds_; }
  std::vector<std::pair<std::string, Report>>& builds() { return builds_; }

 private:
  // The builds of a session, each its label, context and results.
  bool read_builds() {
    if (!expect(Kind::kArray, "\"builds\" is not an array")) return false;
    in_.begin_array();
    std::optional<bool> more;
    // The builds are counted from 1, as the messages name them.
    for (std::size_t i = 1; (more = in_.element()) && *more; ++i) {
      const std::string here = "build " + std::to_string(i) + ": ";
      // The prefix for messages about this build. Reading a context or results changes and clears
      // where_, so it is set again after each member.
      where_ = here;
      if (!expect(Kind::kObject, "it is not an object")) return false;
      in_.begin_object();
      std::pair<std::string, Report> build;
      bool results = false;
      std::string name;
      std::optional<bool> inner;
      while ((inner = in_.member(name)) && *inner) {
        if (name == "label") {
          std::optional<std::string> label = string_member(name);
          if (!label) return false;
          build.first = std::move(*label);
        } else if (name == "context") {
          if (!read_context(build.second.context)) return false;
        } else if (name == "results") {
          if (!read_results(build.second)) return false;
          results = true;
        } else if (!in_.skip()) {
          return refuse();
        }
        where_ = here;
      }
      if (!inner) return refuse();
      // Only the results are required; a build without a label keeps an empty one, and one without
      // a context keeps the defaults.
      if (!results) return refuse("no \"results\" array");
      builds_.push_back(std::move(build));
    }
    if (!more) return refuse();
    where_.clear();
    return true;
  }

  // The reader's own error, or one of the report's, with where it is.
  std::nullopt_t fail(const std::string& why = "") {
    // Only the first error is kept, so callers may fail again on the way out without hiding the
    // cause. With where_ at "context: machine_state: ", a bad count reads as: context:
    // machine_state: "cpus_online" is 1.5: not a whole number from 0 to 1048576.
    if (error_.empty()) error_ = where_ + (why.empty() ? in_.error() : why);
    return std::nullopt;
  }

  // The same as fail() for the methods that answer a bool.
  bool refuse(const std::string& why = "") {
    fail(why);
    return false;
  }

  // Whether the next value is of the kind wanted; if not, the reading
  // fails with the complaint (or the end of the text, or the reader's own
  // error).
  bool expect(Kind wanted, const std::string& complaint) {
    const Kind kind = in_.next_kind();
    if (kind == wanted) return true;
    // The early end is given to the reader as its own error, so its message, which says where,
    // replaces the complaint.
    if (kind == Kind::kEnd) in_.fail("unexpected end of the document");
    return refuse(in_.failed() ? "" : complaint);
  }

  std::optional<std::string> string_member(const std::string& name) {
    if (!expect(Kind::kString, "\"" + name + "\" is not a string")) return std::nullopt;
    std::optional<std::string> s = in_.read_string();
    // The kind was right but the string itself may be malformed, in which case the reader's
    // message is used.
    if (!s) return fail();
    return s;
  }

  std::optional<double> number_member(const std::string& name) {
    if (!expect(Kind::kNumber, "\"" + name + "\" is not a number")) return std::nullopt;
    std::optional<double> d = in_.read_number();
    if (!d) return fail();
    return d;
  }

  // A count: a whole number from lowest to highest, checked before it is
  // converted, so that 1e300 is an error and not undefined behaviour.
  std::optional<std::size_t> count_member(const std::string& name, std::size_t lowest,
                                          std::size_t highest) {
    std::optional<double> d = number_member(name);
    if (!d) return std::nullopt;
    // The range is tested before the conversion and the whole number last: 2.5 lies in range but
    // its floor is 2, so it is refused. Negating the whole condition also refuses a value for
    // which the comparisons do not hold.
    if (!(*d >= static_cast<double>(lowest) && *d <= static_cast<double>(highest) &&
          *d == std::floor(*d))) {
      return fail("\"" + name + "\" is " + json::number(*d) + ": not a whole number from " +
                  std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return static_cast<std::size_t>(*d);
  }

  // Both ends of the range count as times.
  static bool is_time(double v) { return v >= kShortestTime_s && v <= kLongestTime_s; }

  bool not_a_time(const std::string& what, double v) {
    return refuse(what + " is " + json::number(v) + ": not a time in seconds from " +
                  json::number(kShortestTime_s) + " to " + json::number(kLongestTime_s));
  }

  // Sets the prefix for messages while it reads and clears it only on success, since a failure
  // still needs it. Members it does not know are read past, and those that are missing leave the
  // context's defaults.
  bool read_context(Context& c) {
    where_ = "context: ";
    if (!expect(Kind::kObject, "it is not an object")) return false;
    in_.begin_object();
    std::string name;
    std::optional<bool> more;
    while ((more = in_.member(name)) && *more) {
      // Finds the place for a member that is plain text. A null pointer means that the name is
      // none of these and goes on to the branches below.
      std::string* text = name == "version"      ? &c.version
                          : name == "machine"    ? &c.machine
                          : name == "cpu"        ? &c.cpu
                          : name == "compiler"   ? &c.compiler
                          : name == "flags"      ? &c.flags
                          : name == "build_type" ? &c.build_type
                          : name == "commit"     ? &c.commit
                          : name == "built"      ? &c.built
                          : name == "date"       ? &c.date
                          : name == "host"       ? &c.host
                          : name == "measured"   ? &c.measured
                                                 : nullptr;
      if (text != nullptr) {
        std::optional<std::string> s = string_member(name);
        if (!s) return false;
        *text = std::move(*s);
      } else if (name == "unit") {
        std::optional<std::string> s = string_member(name);
        if (!s) return false;
        // The limits on times are in seconds, so another unit is refused, not converted. An export
        // that names no unit is accepted.
        if (*s != "s") return refuse("the unit is \"" + *s + "\", not seconds (\"s\")");
      } else if (name == "warmup") {
        std::optional<std::size_t> w = count_member(name, 0, kMostRuns);
        if (!w) return false;
        // The count was held to kMostRuns before this conversion to int.
        c.warmup = static_cast<int>(*w);
      } else if (name == "machine_state") {
        if (!read_machine_state(c.machine_state)) return false;
      } else if (!in_.skip()) {
        return refuse();
      }
    }
    if (!more) return refuse();
    where_.clear();
    return true;
  }

  // A null stands for a state that could not be told: the member is accepted and its field keeps
  // the default.
  bool read_machine_state(MachineState& m) {
    where_ = "context: machine_state: ";
    if (!expect(Kind::kObject, "it is not an object")) return false;
    in_.begin_object();
    std::string name;
    std::optional<bool> more;
    while ((more = in_.member(name)) && *more) {
      // The null is taken from the text here, before the name is looked at. The branches below
      // must therefore not read a value again, and the last one skips only when there was no null.
      const bool null = in_.next_kind() == Kind::kNull;
      if (null && !in_.read_null()) return refuse();
      if (name == "load_start" || name == "load_end") {
        double& into = name == "load_start" ? m.load_start : m.load_end;
        if (null) continue;
        std::optional<double> d = number_member(name);
        if (!d) return false;
        // Zero is a valid load, and the upper limit only keeps out absurd figures.
        if (!(*d >= 0 && *d <= 1e9))
          return refuse("\"" + name + "\" is " + json::number(*d) + ": not a load average");
        into = *d;
      } else if (name == "busy_start" || name == "busy_end") {
        double& into = name == "busy_start" ? m.busy_start : m.busy_end;
        if (null) continue;
        std::optional<double> d = number_member(name);
        if (!d) return false;
        // A busy share is a fraction, so 0.25 is a quarter and 25 is refused.
        if (!(*d >= 0 && *d <= 1))
          return refuse("\"" + name + "\" is " + json::number(*d) + ": not a share from 0 to 1");
        into = *d;
      } else if (name == "cpus_online") {
        if (null) continue;
        std::optional<std::size_t> n = count_member(name, 0, kMostCpus);
        if (!n) return false;
        m.cpus_online = static_cast<int>(*n);
      } else if (name == "governor" || name == "boost" || name == "cpus") {
        if (null) continue;
        std::optional<std::string> s = string_member(name);
        if (!s) return false;
        (name == "governor" ? m.governor : name == "boost" ? m.boost : m.cpus) = std::move(*s);
      } else if (name == "pinned") {
        if (null) continue;
        if (!expect(Kind::kBool, "\"pinned\" is not true or false")) return false;
        m.pinned = in_.read_bool().value_or(false);
      } else if (!null && !in_.skip()) {
        return refuse();
      }
    }
    if (!more) return refuse();
    // The caller is still inside the context, so its prefix is put back, not cleared.
    where_ = "context: ";
    return true;
  }

  // Appends to the report's series one result at a time. An empty array is accepted and adds none.
  bool read_results(Report& report) {
    where_.clear();
    if (!expect(Kind::kArray, "no \"results\" array")) return false;
    in_.begin_array();
    std::optional<bool> more;
    for (std::size_t i = 1; (more = in_.element()) && *more; ++i) {
      // Set anew for each result, so that a message names the one being read.
      where_ = "result " + std::to_string(i) + ": ";
      if (!read_result(report)) return false;
    }
    if (!more) return refuse();
    where_.clear();
    return true;
  }

  // Each time goes straight into the vector and is checked on the way, so reading stops at the
  // first bad one.
  bool read_times(std::vector<double>& times) {
    if (!expect(Kind::kArray, "\"times\" is not an array")) return false;
    in_.begin_array();
    std::optional<bool> more;
    while ((more = in_.element()) && *more) {
      if (!expect(Kind::kNumber, "\"times\" holds something other than a time in seconds"))
        return false;
      std::optional<double> t = in_.read_number();
      if (!t) return refuse();
      // The run in the message is one more than the times held so far: with two read, the bad one
      // is run 3.
      if (!is_time(*t)) {
        return refuse("\"times\" holds " + json::number(*t) + " (run " +
                      std::to_string(times.size() + 1) +
                      "), something other than a time in seconds from " +
                      json::number(kShortestTime_s) + " to " + json::number(kLongestTime_s));
      }
      // Tested before the time is added, so exactly kMostRuns times are still accepted.
      if (times.size() == kMostRuns) {
        return refuse("\"times\" holds more than " + std::to_string(kMostRuns) + " runs");
      }
      times.push_back(*t);
    }
    // An empty answer is an error inside the array, false its proper end.
    return more ? true : refuse();
  }

  // Gathers the members in whatever order they come and judges them together after the closing
  // brace. The series joins the report only once it has passed every check.
  bool read_result(Report& report) {
    if (!expect(Kind::kObject, "it is not an object")) return false;
    in_.begin_object();
    std::optional<std::string> kernel;
    std::optional<std::size_t> edition, runs, outliers;
    Figures f;
    Series s;
    bool times_given = false;
    std::string name;
    std::optional<bool> more;
    while ((more = in_.member(name)) && *more) {
      // The figures that must be numbers share one branch through this pointer. "stddev" is not
      // among them because it may be null.
      std::optional<double>* figure = name == "mean"     ? &f.mean
                                      : name == "median" ? &f.median
                                      : name == "min"    ? &f.min
                                      : name == "max"    ? &f.max
                                      : name == "q1"     ? &f.q1
                                      : name == "q3"     ? &f.q3
                                      : name == "mad"    ? &f.mad
                                                         : nullptr;
      if (name == "kernel") {
        if (!(kernel = string_member(name))) return false;
      } else if (name == "edition") {
        if (!expect(Kind::kNumber, "\"edition\" is not 1 or 2")) return false;
        std::optional<double> e = in_.read_number();
        if (!e) return refuse();
        // Compared as a double before the conversion, so 1.5 is refused and does not become 1.
        if (*e != 1 && *e != 2) return refuse("\"edition\" is not 1 or 2");
        edition = static_cast<std::size_t>(*e);
      } else if (name == "runs") {
        // The condition asks whether the optional holds a value, so a count of 0 passes here.
        if (!(runs = count_member(name, 0, kMostRuns))) return false;
      } else if (name == "outliers") {
        if (!(outliers = count_member(name, 0, kMostRuns))) return false;
      } else if (name == "times") {
        if (!read_times(s.times)) return false;
        times_given = true;
      } else if (name == "blocks") {
        if (!read_blocks(s.blocks)) return false;
      } else if (name == "stddev") {
        f.stddev_given = true;
        // A null leaves the value empty but marked as given, which is how a single run without a
        // deviation is read.
        if (in_.next_kind() == Kind::kNull) {
          if (!in_.read_null()) return refuse();
        } else if (!(f.stddev = number_member(name))) {
          return false;
        }
      } else if (figure != nullptr) {
        if (!(*figure = number_member(name))) return false;
      } else if (!in_.skip()) {
        return refuse();
      }
    }
    if (!more) return refuse();

    // The size is checked first, so taking the first character is sound for an empty string too.
    if (!kernel || kernel->size() != 1) return refuse("no one-letter \"kernel\"");
    std::optional<Benchmark> b = benchmark_for_letter((*kernel)[0]);
    if (!b) return refuse("unknown kernel \"" + *kernel + "\"");
    if (!edition) return refuse("\"edition\" is not 1 or 2");
    s.benchmark = *b;
    s.edition = static_cast<int>(*edition);
    // A benchmark and edition pair names one series in a report, so a second one would make find()
    // ambiguous.
    if (report.find(s.benchmark, s.edition) != nullptr) {
      return refuse(command_name(s.benchmark, s.edition) + " appears twice");
    }
    // Times outrank the written figures: the summary is worked out from them and the figures in
    // the export are not used. "runs" may be left out, but if given it must match.
    if (!s.times.empty()) {
      if (runs && *runs != s.times.size()) {
        return refuse("\"runs\" is " + std::to_string(*runs) + " but \"times\" holds " +
                      std::to_string(s.times.size()));
      }
      s.summary = summarize(s.times);
      if (!blocks_agree(s)) return false;
    } else if (!s.blocks.empty()) {
      // Blocks say how the times are divided, so they mean nothing beside a summary alone.
      return refuse("\"blocks\" without the \"times\" they divide");
    } else if (!summary_of(f, runs, outliers, times_given, s.summary)) {
      return false;
    }
    report.series.push_back(std::move(s));
    return true;
  }

  // The blocks of a series, each {"process": P, "runs": N, "median": M};
  // their agreement with the times is checked once both are read.
  bool read_blocks(std::vector<Block>& blocks) {
    if (!expect(Kind::kArray, "\"blocks\" is not an array")) return false;
    in_.begin_array();
    std::optional<bool> more;
    while ((more = in_.element()) && *more) {
      // Added to the complaints inside the block, after the prefix that names the result.
      const std::string block = "block " + std::to_string(blocks.size() + 1) + ": ";
      if (!expect(Kind::kObject, block + "it is not an object")) return false;
      // Tested before the block is read, so kMostRuns blocks are accepted and the next one is
      // refused.
      if (blocks.size() == kMostRuns) {
        return refuse("\"blocks\" holds more than " + std::to_string(kMostRuns) + " blocks");
      }
      in_.begin_object();
      std::optional<std::size_t> process, runs;
      std::optional<double> median, reference;
      std::string name;
      std::optional<bool> member_more;
      while ((member_more = in_.member(name)) && *member_more) {
        if (name == "process") {
          if (!(process = count_member(name, 1, kMostRuns))) return false;
        } else if (name == "runs") {
          if (!(runs = count_member(name, 1, kMostRuns))) return false;
        } else if (name == "median" || name == "reference") {
          // Both members are times and share the range check, but only the median is required
          // below.
          std::optional<double>& into = name == "median" ? median : reference;
          if (!(into = number_member(name))) return false;
          if (!is_time(*into)) return not_a_time(block + "\"" + name + "\"", *into);
        } else if (!in_.skip()) {
          return refuse();
        }
      }
      if (!member_more) return refuse();
      if (!process || !runs || !median)
        return refuse(block + "it needs \"process\", \"runs\" and \"median\"");
      // A block without a reference time gets NaN, which cannot be taken for a measured time.
      blocks.push_back(
          {*process, *runs, *median, reference.value_or(std::numeric_limits<double>::quiet_NaN())});
    }
    return more ? true : refuse();
  }

  // The blocks divide the times among them, in order, and each one's
  // median is that of its runs; a process has at most one block.
  bool blocks_agree(Series& s) {
    // Blocks are optional, and a series without them has nothing to compare.
    if (s.blocks.empty()) return true;
    std::size_t total = 0;
    std::vector<std::size_t> processes;
    for (const Block& b : s.blocks) {
      total += b.runs;
      processes.push_back(b.process);
    }
    // Must come before blocks_of, which cuts the times up by these counts. Blocks of 3 and 2 runs
    // need exactly 5 times.
    if (total != s.times.size()) {
      return refuse("the blocks hold " + std::to_string(total) + " runs but \"times\" holds " +
                    std::to_string(s.times.size()));
    }
    // Sorting puts equal process numbers side by side for adjacent_find. It works on a copy,
    // because the order of the blocks themselves says which times belong to which.
    std::sort(processes.begin(), processes.end());
    if (std::adjacent_find(processes.begin(), processes.end()) != processes.end())
      return refuse("two blocks of one process");
    std::vector<std::size_t> runs;
    for (const Block& b : s.blocks) runs.push_back(b.runs);
    std::vector<std::size_t> order;
    for (const Block& b : s.blocks) order.push_back(b.process);
    const std::vector<Block> computed = blocks_of(s.times, runs, order);
    for (std::size_t i = 0; i < computed.size(); ++i) {
      const double given = s.blocks[i].median, own = computed[i].median;
      // The tolerance is relative to the computed median: for 0.01 s a difference of up to 1e-11 s
      // passes. The median is above zero, as its times are.
      if (std::fabs(given - own) > kMedianTolerance * own) {
        return refuse("block " + std::to_string(i + 1) + ": \"median\" is " + json::number(given) +
                      " but its runs' median is " + json::number(own));
      }
      // The computed median replaces the written one, so that figures made from the blocks agree
      // with the times to the last digit.
      s.blocks[i].median = own;
    }
    return true;
  }

  // A block's median as written may differ from its runs' in the last
  // digits only.
  static constexpr double kMedianTolerance = 1e-9;

  // A series given by its summary alone: the figures must be there, be
  // times, and agree with each other.
  bool summary_of(const Figures& f, std::optional<std::size_t> runs,
                  std::optional<std::size_t> outliers, bool times_given, Summary& m) {
    // The deviation is asked for by its flag, not its value, so null is enough. The quartiles and
    // the median absolute deviation may be left out.
    if (!f.mean || !f.stddev_given || !f.median || !f.min || !f.max) {
      return refuse(std::string(times_given ? "an empty \"times\" and " : "") +
                    "neither \"times\" nor mean, stddev, median, min and max");
    }
    // Figures stand for runs: a series given by them alone names how many.
    if (!runs) return refuse("figures without their \"runs\"");
    // An explicit 0 passed count_member, whose lowest is 0, and is refused here because figures
    // need at least one run.
    if (*runs == 0) return refuse("\"runs\" is 0, and a series of no runs has no figures");
    const std::pair<const char*, const std::optional<double>*> times[] = {
        {"mean", &f.mean}, {"median", &f.median}, {"min", &f.min},
        {"max", &f.max},   {"q1", &f.q1},         {"q3", &f.q3}};
    for (const auto& [name, value] : times) {
      // The first star reaches the optional, the second its number, so a quartile left out is
      // passed over.
      if (*value && !is_time(**value)) return not_a_time(std::string("\"") + name + "\"", **value);
    }
    for (const auto& [name, value] : {std::pair{"stddev", &f.stddev}, std::pair{"mad", &f.mad}}) {
      // A deviation may be 0, as for equal runs, so it has its own range and is not tested as a
      // time.
      if (*value && !(**value >= 0 && **value <= kLongestTime_s)) {
        return refuse(std::string("\"") + name + "\" is " + json::number(**value) +
                      ": not a deviation in seconds from 0 to " + json::number(kLongestTime_s));
      }
    }
    m.runs = runs.value_or(0);
    m.mean = *f.mean;
    // A null deviation becomes NaN. The median absolute deviation below then falls to 0 unless the
    // export gives its own.
    m.stddev = f.stddev ? *f.stddev : std::numeric_limits<double>::quiet_NaN();
    m.median = *f.median;
    m.min = *f.min;
    m.max = *f.max;
    // A missing quartile takes the median's value, which satisfies the order checked below
    // whenever min <= median <= max holds.
    m.q1 = f.q1.value_or(m.median);
    m.q3 = f.q3.value_or(m.median);
    // Without its own median absolute deviation a series' robust deviation
    // is taken to be its standard deviation.
    m.mad = f.mad ? *f.mad : f.stddev ? *f.stddev / kMadScale : 0.0;
    m.outliers = outliers.value_or(0);
    // Tested after the defaults are in place, so one chain covers figures given and filled in. A
    // min of 2 with a median of 1.5 fails it.
    if (!(m.min <= m.q1 && m.q1 <= m.median && m.median <= m.q3 && m.q3 <= m.max &&
          m.min <= m.mean && m.mean <= m.max)) {
      return refuse(
          "the summary contradicts itself: it needs min <= q1 <= median <= q3 <= max and min <= "
          "mean <= max");
    }
    // A missing count of outliers was set to 0 and passes.
    if (m.outliers > m.runs) {
      return refuse("\"outliers\" is " + std::to_string(m.outliers) + ", more than its " +
                    std::to_string(m.runs) + " runs");
    }
    return true;
  }

  json::Reader in_;
  bool builds_allowed_ = false;
  // Set by the schema alone, and only when builds are allowed.
  bool of_builds_ = false;
  std::vector<std::pair<std::string, Report>> builds_;
  // The prefix for messages, empty at the top level and otherwise ending in a colon and a space.
  std::string where_;
  // The first error with its prefix; empty as long as nothing has failed.
  std::string error_;
};

}  // namespace

// Accepts a single report only: the export of a session is refused by its schema. error is written
// on failure and otherwise left as it was.
std::optional<Report> report_from_json(std::string_view text, std::string& error) {
  ExportReader reader(text, false);
  std::optional<Report> report = reader.read();
  if (!report) error = reader.error();
  return report;
}

// Accepts a single report or a session of builds and answers both as a list of reports. A single
// report comes without a label, so labels stays empty for it.
std::optional<SavedExport> saved_export_from_json(std::string_view text, std::string& error) {
  ExportReader reader(text, true);
  std::optional<Report> report = reader.read();
  if (!report) {
    error = reader.error();
    return std::nullopt;
  }
  SavedExport out;
  if (!reader.of_builds()) {
    out.reports.push_back(std::move(*report));
    return out;
  }
  std::vector<std::pair<std::string, Report>>& builds = reader.builds();
  // read() moved the first build's report out of the list to answer it, so it goes back before the
  // list is emptied in order.
  builds.front().second = std::move(*report);
  // A label and its report are added together, so labels[i] belongs to reports[i]. Both are moved,
  // since the reader ends with this function.
  for (auto& [label, r] : builds) {
    out.labels.push_back(std::move(label));
    out.reports.push_back(std::move(r));
  }
  return out;
}

}  // namespace zembench::report
