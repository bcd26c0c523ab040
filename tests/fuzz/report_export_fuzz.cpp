// Random text through the reader of zembench-report's JSON exports.  What
// it takes must hold only figures a report can hold (times from a
// picosecond to a day, counts in range), must survive being written and
// read again unchanged, and its context must print without a control
// character or a byte that is not UTF-8.  The reader of a history, which
// takes the export of a session of several builds too, must hold every
// build's report to the same figures.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "report/model/utf8.h"
#include "report/output/json/json.h"
#include "report/output/json/value.h"
#include "report/output/reader/export_reader.h"

namespace {

using namespace zembench::report;

void require(bool condition) {
  if (!condition) std::abort();
}

bool is_time(double v) { return v >= kShortestTime_s && v <= kLongestTime_s; }

void check_printable(const std::string& text) {
  const std::string shown = printable(text);
  for (std::size_t i = 0; i < shown.size();) {
    const std::size_t length = utf8_length(shown, i);
    require(length != 0);
    const auto c = static_cast<unsigned char>(shown[i]);
    require(length > 1 || (c >= 0x20 && c != 0x7F));
    require(!(length == 2 && c == 0xC2 && static_cast<unsigned char>(shown[i + 1]) < 0xA0));
    i += length;
  }
}

void check_report(const Report& report) {
  require(report.series.size() <= 12);
  for (const Series& s : report.series) {
    require(s.times.size() <= kMostRuns && s.summary.runs <= kMostRuns);
    for (double t : s.times) require(is_time(t));
    require(is_time(s.summary.median) && is_time(s.summary.min) && is_time(s.summary.max));
    require(s.summary.outliers <= s.summary.runs);
    for (const Block& b : s.blocks) require(is_time(b.median));
  }
  const Context& c = report.context;
  for (const std::string* t :
       {&c.version, &c.machine, &c.cpu, &c.compiler, &c.flags, &c.build_type, &c.date, &c.host,
        &c.measured, &c.machine_state.governor, &c.machine_state.boost, &c.machine_state.cpus}) {
    check_printable(*t);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)zembench::report::json::parse(text, error);
  std::optional<SavedExport> saved = saved_export_from_json(text, error);
  if (saved) {
    require(!saved->reports.empty());
    require(saved->labels.empty() || saved->labels.size() == saved->reports.size());
    for (const Report& r : saved->reports) check_report(r);
  } else {
    require(!error.empty());
  }
  std::optional<Report> report = report_from_json(text, error);
  if (!report) {
    require(!error.empty());
    return 0;
  }
  // What the report reader takes, the history's reader takes as one report.
  require(saved && saved->reports.size() == 1 && saved->labels.empty());
  check_report(*report);
  const Context& c = report->context;
  // Written and read again, the report is the same.
  std::optional<Report> again = report_from_json(to_json(*report), error);
  require(again.has_value());
  require(again->context.compiler == c.compiler && again->context.cpu == c.cpu &&
          again->context.warmup == c.warmup);
  require(again->series.size() == report->series.size());
  for (std::size_t i = 0; i < report->series.size(); ++i) {
    require(again->series[i].times == report->series[i].times);
    require(again->series[i].summary.median == report->series[i].summary.median);
    require(again->series[i].summary.runs == report->series[i].summary.runs);
  }
  return 0;
}
