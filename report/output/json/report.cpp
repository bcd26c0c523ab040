/*
 * Builds the JSON of a report by joining strings, with no tree in between. to_json writes the
 * schema, then the context, the results and the ratios between editions; context_json and
 * results_json take an indentation so that they can be nested at another depth. Texts pass through
 * json::quote and floating-point figures through json::number, which turns a value that is not
 * finite into null. Commas are placed by hand, so whoever adds or removes the last member of an
 * object must also move the flag that suppresses its comma.
 */
#include "report/output/json/json.h"

#include <cmath>

#include "report/output/json/value.h"
#include "report/stats/blocks.h"
#include "report/stats/series_figures.h"

namespace zembench::report {

// Neither argument is escaped here: name must need no escaping, and json_value must already be
// JSON, such as the result of json::quote. For example, member("runs", "12") gives "runs": 12
// followed by a comma and a space.
std::string member(const char* name, const std::string& json_value, bool last) {
  return std::string("\"") + name + "\": " + json_value + (last ? "" : ", ");
}

namespace {

// The blocks of a series, one object per block, and the figures over its
// processes, with its two speeds when it has them:
//   "processes": {"count": 40, "median": ..., "mean": ..., "stddev": ...,
//                 "min": ..., "max": ..., "two_speeds": null},
//   "blocks": [{"process": 1, "runs": 12, "median": ..., "reference": ...},
//              ...],
std::string blocks_json(const Series& s, const std::string& in) {
  const Summary m = process_summary(s);
  std::string out = "\"processes\": {";
  out += member("count", std::to_string(s.blocks.size()));
  out += member("median", json::number(m.median));
  out += member("mean", json::number(m.mean));
  out += member("stddev", json::number(m.stddev));
  out += member("min", json::number(m.min));
  out += member("max", json::number(m.max));
  std::string speeds = "null";
  // The speeds are sought among the medians of the blocks, not among the single times. Without two
  // of them the member stays in the object as null.
  if (const std::optional<TwoSpeeds> t = two_speeds(block_medians(s))) {
    speeds = "{" + member("fast", json::number(t->fast)) + member("slow", json::number(t->slow)) +
             member("slow_processes", std::to_string(t->slow_processes), true) + "}";
  }
  // in is a newline and the indentation of wrapped blocks. Dropping its last space puts "blocks"
  // in the column of the other rows of the result: in to_json, in has six spaces and the rows have
  // five.
  out += member("two_speeds", speeds, true) + "}," + in.substr(0, in.size() - 1);
  out += "\"blocks\": [";
  for (std::size_t i = 0; i < s.blocks.size(); ++i) {
    const Block& b = s.blocks[i];
    // Three blocks share a line: blocks 0, 1 and 2 stand on the first, and block 3 starts the next
    // with a comma and in.
    out += (i == 0 ? "" : i % 3 == 0 ? "," + in : ", ") + std::string("{");
    out += member("process", std::to_string(b.process));
    out += member("runs", std::to_string(b.runs));
    // A block without a finite reference has no such member at all, which makes the median its
    // last one. Both lines must test the same condition, or a comma is missing or left over.
    out += member("median", json::number(b.median), !std::isfinite(b.reference));
    if (std::isfinite(b.reference)) out += member("reference", json::number(b.reference), true);
    out += "}";
  }
  // The closing comma is right because "times" follows the blocks in each result.
  return out + "],";
}

// The median of the processes' ratios of their two blocks, with its 95 %
// interval (null when the pairs are too few for one).
std::string paired_ratio_members(const PairedRatio& r) {
  return member("ratio", json::number(r.ratio)) +
         member("ci_low", r.has_interval ? json::number(r.low) : "null") +
         member("ci_high", r.has_interval ? json::number(r.high) : "null") +
         member("pairs", std::to_string(r.pairs), true);
}

}  // namespace

std::string context_json(const Context& c, const std::string& indent) {
  const std::string in = "\n" + indent + "  ";
  const MachineState& m = c.machine_state;
  auto text_or_null = [](const std::string& t) {
    return t.empty() ? std::string("null") : json::quote(t);
  };
  std::string out = "{" + in;
  out += member("version", json::quote(c.version)) + in;
  out += member("machine", json::quote(c.machine)) + in;
  out += member("cpu", json::quote(c.cpu)) + in;
  out += member("compiler", json::quote(c.compiler)) + in;
  out += member("flags", json::quote(c.flags)) + in;
  out += member("build_type", json::quote(c.build_type)) + in;
  // commit, built and host are left out when empty, while the other texts are written even as "".
  // Leaving one out cannot spoil the commas, because machine_state always closes the object.
  if (!c.commit.empty()) out += member("commit", json::quote(c.commit)) + in;
  if (!c.built.empty()) out += member("built", json::quote(c.built)) + in;
  out += member("date", json::quote(c.date)) + in;
  if (!c.host.empty()) out += member("host", json::quote(c.host)) + in;
  out += member("measured", json::quote(c.measured)) + in;
  out += member("unit", json::quote("s")) + in;
  out += member("warmup", std::to_string(c.warmup)) + in;
  out += "\"machine_state\": {";
  out += member("load_start", json::number(m.load_start));
  out += member("load_end", json::number(m.load_end));
  out += member("busy_start", json::number(m.busy_start));
  out += member("busy_end", json::number(m.busy_end));
  // A count of zero or less means it is not known and becomes null; the load and busy figures get
  // the same from json::number when they are not finite.
  out +=
      member("cpus_online", m.cpus_online > 0 ? std::to_string(m.cpus_online) : "null") + in + "  ";
  out += member("governor", text_or_null(m.governor));
  out += member("boost", text_or_null(m.boost));
  out += member("pinned", m.pinned ? "true" : "false");
  out += member("cpus", text_or_null(m.cpus), true);
  out += "}\n" + indent + "}";
  return out;
}

std::string results_json(const Report& report, const std::string& indent) {
  const std::string in = "\n" + indent + "  ";
  std::string out = "[";
  for (std::size_t i = 0; i < report.series.size(); ++i) {
    const Series& s = report.series[i];
    const Summary& m = s.summary;
    out += (i == 0 ? "" : ",") + in + "{";
    out += member("command", json::quote(command_name(s.benchmark, s.edition)));
    out += member("kernel", json::quote(std::string(1, info(s.benchmark).letter)));
    out += member("benchmark", json::quote(info(s.benchmark).title));
    out += member("edition", std::to_string(s.edition));
    out += in + " ";
    out += member("runs", std::to_string(m.runs));
    out += member("mean", json::number(m.mean));
    out += member("stddev", json::number(m.stddev));
    out += member("median", json::number(m.median));
    out += member("min", json::number(m.min));
    out += member("max", json::number(m.max));
    out += in + " ";
    out += member("q1", json::number(m.q1));
    out += member("q3", json::number(m.q3));
    out += member("mad", json::number(m.mad));
    out += member("outliers", std::to_string(m.outliers));
    // A series without blocks gets neither "processes" nor "blocks", so a reader has to treat both
    // as optional.
    if (!s.blocks.empty()) out += in + " " + blocks_json(s, in + "  ");
    out += in + " \"times\": [";
    for (std::size_t t = 0; t < s.times.size(); ++t) {
      if (t != 0) out += ", ";
      out += json::number(s.times[t]);
    }
    out += "]}";
  }
  // With no series the result is a plain [] on one line; otherwise the bracket closes on a line of
  // its own.
  out += report.series.empty() ? "]" : "\n" + indent + "]";
  return out;
}

std::string to_json(const Report& report) {
  std::string out = "{\n";
  out += "  " + member("schema", json::quote(kJsonSchema)) + "\n";
  out += "  \"context\": " + context_json(report.context, "  ") + ",\n";
  out += "  \"results\": " + results_json(report, "  ") + ",\n";
  out += "  \"ratios\": [";
  // A flag rather than an index decides the comma: a benchmark without a ratio is skipped, and if
  // that were the first one, an index would leave a comma before the first object.
  bool first = true;
  for (Benchmark b : benchmarks_of(report)) {
    std::optional<Ratio> r = edition_ratio(report, b);
    if (!r) continue;
    out += first ? "\n    {" : ",\n    {";
    first = false;
    out += member("kernel", json::quote(std::string(1, info(b).letter)));
    out += member("command", json::quote(command_name(b, 2) + " / " + command_name(b, 1)));
    // Both find() results are dereferenced unchecked, which relies on edition_ratio having given a
    // value only when both editions are in the report. A paired ratio carries an interval and its
    // number of pairs; the plain one carries an uncertainty instead, so the members present tell
    // the two forms apart.
    if (const std::optional<PairedRatio> paired =
            paired_ratio(*report.find(b, 1), *report.find(b, 2))) {
      out += paired_ratio_members(*paired);
    } else {
      out += member("ratio", json::number(r->value));
      out += member("uncertainty", json::number(r->uncertainty), true);
    }
    out += "}";
  }
  out += first ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}
}  // namespace zembench::report
