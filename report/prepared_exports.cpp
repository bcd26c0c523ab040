#include "report/prepared_exports.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "report/exit_status.h"
#include "report/model/utf8.h"
#include "report/output/csv/csv.h"
#include "report/output/files/export_files.h"
#include "report/output/json/json.h"
#include "report/output/markdown/markdown.h"
#include "report/output/svg/svg.h"
#include "report/standard_output.h"
#include "report/stop_signals.h"

namespace zembench::report {
namespace {

// The path that names standard output for an export.
constexpr const char* kStandardOutputPath = "-";

}  // namespace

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
  std::vector<std::string> inputs = o.compare_files;
  inputs.insert(inputs.end(), o.history_files.begin(), o.history_files.end());
  if (!error.empty() || !outputs_are_apart(outputs, inputs, error)) {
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

namespace {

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
  // A format a subject has no writer for (nullptr) is one the options
  // refused for it.
  auto save = [&](int index, std::optional<OutputFile>& file, std::string (*make)(const Subject&)) {
    if (make == nullptr) return;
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

}  // namespace

int export_report(PreparedExports& files, const Report& r) {
  return export_all<Report>(files, r, to_json, to_csv, to_markdown, to_svg);
}

int export_comparison(PreparedExports& files, const Comparison& c) {
  return export_all<Comparison>(files, c, comparison_to_json, comparison_to_csv,
                                comparison_to_markdown, comparison_to_svg);
}

int export_builds(PreparedExports& files, const BuildsComparison& c) {
  return export_all<BuildsComparison>(files, c, builds_to_json, builds_to_csv, builds_to_markdown,
                                      builds_to_svg);
}

int export_history(PreparedExports& files, const History& h) {
  return export_all<History>(files, h, nullptr, nullptr, nullptr, history_svg);
}

}  // namespace zembench::report
