/*
 * Writes and reads the lines of the worker protocol, and judges what a worker answers. Apart from
 * bound_context(), which cuts the strings of the context passed to it, the functions keep no state
 * and change only an error text. The writers end each line with a line end, and the readers split
 * at white space or parse JSON, so it does no harm if still there. A line that does not fit gives
 * an empty result. An answer passes two checks: times_of_answer() for its form, then
 * times_fit_block() for whether its times are possible.
 */
#include "report/worker/protocol.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "report/model/utf8.h"
#include "report/output/json/json.h"
#include "report/output/json/value.h"
#include "report/output/reader/export_reader.h"

namespace zembench::report {
namespace {

// A request's counts stay within what a report would run.
constexpr int kMostRequestedRuns = 1000000;
// The times a worker sends are rounded to the shortest text that reads
// back the same; a block's own time is allowed this much more for it.
constexpr double kBlockTimeSlack = 1e-6;

// Runs of white space count as one separator and an empty line gives no words, so callers test the
// count before they index.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The whole text must be the number: "12x" is refused because strtol stops at the x. Empty text
// needs its own test, since there the end pointer also stands on the terminator. errno is cleared
// first because strtol sets it on overflow but never resets it, and the range is checked as a
// long, before the cast could lose digits.
std::optional<int> whole(const std::string& text, int least, int most) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < least || v > most) return std::nullopt;
  return static_cast<int>(v);
}

std::string times_prefix(Benchmark b, int edition) {
  return std::string("times ") + info(b).letter + " " + std::to_string(edition);
}

// A time as the worker writes it: a JSON number (no hexadecimal, no
// "inf"), from the shortest to the longest time an export holds.
std::optional<double> time_of_word(const std::string& word) {
  std::string ignored;
  const std::optional<json::Value> v = json::parse(word, ignored);
  if (!v || v->number() == nullptr) return std::nullopt;
  const double t = *v->number();
  // Put as a negated range so that a NaN, which fails both comparisons, would be refused too.
  if (!(t >= kShortestTime_s && t <= kLongestTime_s)) return std::nullopt;
  return t;
}

}  // namespace

std::string hello_line(int version) {
  return std::string(kWorkerHello) + " " + std::to_string(version) + "\n";
}

// Says which version the worker named, not whether this build speaks it: that is left to the
// caller.
std::optional<int> version_of_hello(std::string_view line) {
  const std::vector<std::string> w = words(line);
  if (w.size() != 2 || w[0] != kWorkerHello) return std::nullopt;
  return whole(w[1], 0, 1 << 30);
}

// The context travels as the export writes it, on one line: JSON strings
// hold no raw line ends, so the export's line breaks can become spaces.
std::string context_line(const Context& c) {
  std::string json = context_json(c, "");
  for (char& ch : json) {
    if (ch == '\n') ch = ' ';
  }
  return "context " + json + "\n";
}

// Read back as the context of an export without results, by the export's
// own reader.
std::optional<Context> context_of_line(std::string_view line, std::string& error) {
  constexpr std::string_view kPrefix = "context ";
  if (line.substr(0, kPrefix.size()) != kPrefix) {
    error = "no context line";
    return std::nullopt;
  }
  const std::string document = std::string("{\"schema\": ") + json::quote(kJsonSchema) +
                               ", \"context\": " + std::string(line.substr(kPrefix.size())) +
                               ", \"results\": []}";
  // This parse serves the object check below, which has its own message; report_from_json() then
  // reads the same text from the start.
  std::optional<json::Value> parsed = json::parse(document, error);
  if (!parsed) return std::nullopt;
  const json::Value* context = parsed->find("context");
  if (context == nullptr || context->object() == nullptr) {
    error = "the context is not an object";
    return std::nullopt;
  }
  std::optional<Report> r = report_from_json(document, error);
  if (!r) return std::nullopt;
  return r->context;
}

std::string run_request(Benchmark b, int edition, int warmup, int runs) {
  return std::string("run ") + info(b).letter + " " + std::to_string(edition) + " " +
         std::to_string(warmup) + " " + std::to_string(runs) + "\n";
}

// The letter must be a single character, as only w[1][0] is looked up. Zero warm-up runs and zero
// runs are valid.
std::optional<RunRequest> run_request_of_line(std::string_view line) {
  const std::vector<std::string> w = words(line);
  if (w.size() != 5 || w[0] != "run" || w[1].size() != 1) return std::nullopt;
  const std::optional<Benchmark> b = benchmark_for_letter(w[1][0]);
  const std::optional<int> edition = whole(w[2], 1, 2);
  const std::optional<int> warmup = whole(w[3], 0, kMostRequestedRuns);
  const std::optional<int> runs = whole(w[4], 0, kMostRequestedRuns);
  if (!b || !edition || !warmup || !runs) return std::nullopt;
  return RunRequest{*b, *edition, *warmup, *runs};
}

bool is_quit(std::string_view line) {
  const std::vector<std::string> w = words(line);
  return w.size() == 1 && w[0] == "quit";
}

std::string times_answer(Benchmark b, int edition, const std::vector<double>& times) {
  std::string out = times_prefix(b, edition);
  for (double t : times) out += " " + json::number(t);
  return out + "\n";
}

std::optional<std::vector<double>> times_of_answer(std::string_view line, Benchmark b, int edition,
                                                   int runs, std::string& error) {
  // Tested before the split into words, so that the worker's message keeps its own spacing.
  if (line.rfind("error ", 0) == 0) {
    error = std::string(line.substr(6));
    return std::nullopt;
  }
  const std::vector<std::string> w = words(line);
  // The answer must repeat the letter and edition asked for, so times of one benchmark are not
  // taken for another's.
  if (w.size() < 3 || w[0] != "times" || w[1] != std::string(1, info(b).letter) ||
      w[2] != std::to_string(edition)) {
    error = "an answer for another request: '" + std::string(line.substr(0, 60)) + "'";
    return std::nullopt;
  }
  // For 10 runs the line has 13 words. The check above ensures at least three, so the subtraction
  // in the message cannot wrap.
  if (w.size() != 3 + static_cast<std::size_t>(runs)) {
    error = std::to_string(w.size() - 3) + " times for " + std::to_string(runs) + " runs";
    return std::nullopt;
  }
  std::vector<double> times;
  for (std::size_t i = 3; i < w.size(); ++i) {
    // The same form and range as a time read from an export.
    const std::optional<double> t = time_of_word(w[i]);
    if (!t) {
      error = "'" + w[i].substr(0, 30) + "' is not a time in seconds from " +
              json::number(kShortestTime_s) + " to " + json::number(kLongestTime_s) +
              " written as a JSON number";
      return std::nullopt;
    }
    times.push_back(*t);
  }
  return times;
}

// The slack is relative plus absolute: a block of 2 s allows a sum up to 2.000003 s, and a very
// short block still gets a microsecond.
bool times_fit_block(const std::vector<double>& times, double block_seconds, std::string& error) {
  double sum = 0;
  for (double t : times) sum += t;
  if (sum <= block_seconds * (1 + kBlockTimeSlack) + kBlockTimeSlack) return true;
  char text[160];
  std::snprintf(text, sizeof text,
                "its %zu times add up to %.6g s, but the whole block took %.6g s as this report "
                "timed it: they cannot be true",
                times.size(), sum, block_seconds);
  error = text;
  return false;
}

// Exactly 300 characters stay as they are; 301 become the first 300 and the ellipsis, and a second
// call changes nothing more.
void bound_context(Context& c) {
  for (std::string* field :
       {&c.version, &c.machine, &c.cpu, &c.compiler, &c.flags, &c.build_type, &c.date, &c.host,
        &c.measured, &c.machine_state.governor, &c.machine_state.boost, &c.machine_state.cpus}) {
    std::size_t at = 0, chars = 0;
    while (at < field->size() && chars < kLongestContextField_chars) {
      const std::size_t n = utf8_length(*field, at);
      // A length of 0 still moves on one byte, or the loop would stand still until the count ran
      // out and cut the text too early.
      at += n == 0 ? 1 : n;
      ++chars;
    }
    if (at < field->size()) {
      field->resize(at);
      *field += "…";
    }
  }
}

}  // namespace zembench::report
