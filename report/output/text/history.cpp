/*
 * Renders a history of builds as plain text, in the order heading, numbered list of builds, one
 * group of rows per series, and a closing note. The numbers given in the list are the ones the
 * rows use, so "3 / 2" is build 3 against build 2. The history must hold at least one report,
 * because the series are taken from the first one. Whether two neighbouring builds share a session
 * decides both the mark at the end of a row and which paragraphs the note gets.
 */
#include "report/output/text/text.h"

#include "report/model/utf8.h"
#include "report/output/texts.h"

namespace zembench::report {
namespace {

// With the indent of two, these columns take 2 + 10 + 24 + 16 + 12 = 64, so the "one session" that
// may follow ends at column 75 as long as no cell overflows.
constexpr std::size_t kStep = 10, kRatio = 24, kVerdict = 16, kMark = 12;

std::string step_line(const std::string& label, const SeriesComparison* s, bool mark,
                      bool one_session) {
  std::string line = "  " + padded(label, kStep, Align::kLeft, 1);
  // A step in which the series has no comparison ends here, with neither a verdict nor a session
  // mark.
  if (s == nullptr) return line + "no raw times\n";
  line += padded(interval_text(s->ratio, s->ci_low, s->ci_high, s->has_interval), kRatio,
                 Align::kLeft, 1);
  line += padded(verdict_word(s->verdict), kVerdict, Align::kLeft, 1);
  // The cell is padded even when it is empty, so that "one session" starts in the same column on
  // every row. Rows without it lose the trailing blanks below.
  line += padded(mark && changed(s->verdict) ? "<- changed" : "", kMark, Align::kLeft, 1);
  if (one_session) line += "one session";
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

}  // namespace

std::string history_text(const History& h) {
  const std::size_t n = h.reports.size();
  std::size_t exports = 1;
  // An export begins wherever the session differs from the build before, so builds of one session
  // have to stand next to each other. Sessions 0, 1, 1 give 1 + 1 = 2 exports for 3 builds, and
  // the heading then speaks of builds, not exports.
  for (std::size_t i = 1; i < n; ++i) exports += h.sessions[i] != h.sessions[i - 1];
  std::string out = exports == n ? "History of " + std::to_string(n) + " exports, oldest first:\n"
                                 : "History of " + std::to_string(n) + " builds from " +
                                       std::to_string(exports) +
                                       (exports == 1 ? " export" : " exports") +
                                       ", oldest first:\n";
  for (std::size_t i = 0; i < n; ++i) {
    const Context& c = h.reports[i].context;
    std::string id = build_identity(c);
    if (id.empty()) id = "no commit named";
    const std::string name = i < h.labels.size() ? h.labels[i] : "export " + std::to_string(i + 1);
    out += wrapped_field(std::to_string(i + 1),
                         name + ": " + id + (c.date.empty() ? "" : ", measured " + c.date));
  }
  const std::string last = std::to_string(n);
  bool within = false;
  for (std::size_t i = 0; i + 1 < n; ++i) within = within || in_one_session(h, i, i + 1);
  for (const Series& s : h.reports.front().series) {
    out += "\n" + command_name(s.benchmark, s.edition) + "\n";
    for (std::size_t i = 0; i < h.steps.size(); ++i) {
      out += step_line(std::to_string(i + 2) + " / " + std::to_string(i + 1),
                       find_series(h.steps[i], s.benchmark, s.edition), true,
                       in_one_session(h, i, i + 1));
    }
    // With a single step, last against first would repeat the row "2 / 1". The row is passed no
    // mark, so "<- changed" appears on steps alone.
    if (h.steps.size() > 1) {
      out += step_line(last + " / 1", find_series(h.overall, s.benchmark, s.edition), false,
                       in_one_session(h, 0, n - 1));
    }
  }
  // The first step that crosses sessions speaks for all such steps: its method and its kind of
  // units word the note. It stays null when every step lies within one session, and the note then
  // says nothing of saved exports.
  const Comparison* saved = nullptr;
  for (std::size_t i = 0; i < h.steps.size() && saved == nullptr; ++i) {
    if (!in_one_session(h, i, i + 1)) saved = &h.steps[i];
  }
  std::string note = "Each step is the later build against the one before; \"changed\" marks a "
                     "step called faster or slower.  ";
  if (within) {
    note += "A step marked \"one session\" is between two builds of one export of several builds: "
            "their blocks are paired round by round within that session, as the session paired "
            "them (the median of the pairs' ratios with its binomial interval, the sign test), "
            "and since both builds shared the session's drift, no allowance for it is needed.  ";
  }
  if (saved != nullptr && saved->processes_as_units) {
    note += "The other steps are compared as '--compare' compares two saved exports (" +
            saved->method +
            ").  Every two exports come from different sessions, and what the machine did "
            "between them is not in an interval: a verdict needs the interval wholly beyond " +
            percent_text(kSessionAllowance) +
            " (the most one build moved between two sessions on the test machine), widened by any "
            "shift of the reference loop or difference of the machine's busy shares, "
            "and a smaller difference shows as \"drift?\".  So a "
            "history calls only changes larger than that drift; a change of a few percent, or a "
            "slow creep over many steps, it cannot tell from the machine.  Measure the builds "
            "in question in one session with '--against' to tell smaller differences apart.";
  } else if (saved != nullptr) {
    note += "The other steps are compared as '--compare' compares two saved exports (" +
            saved->method +
            ").  These exports were measured run by run, without blocks: drift between the "
            "sessions is not in the intervals at all, and a verdict may be the machine's, not the "
            "build's.  Measure the builds in question in one session with '--against'.";
  }
  // The note is written with two blanks between sentences, but wrapped_field drops empty words, so
  // one is printed.
  out += "\n" + wrapped_field("", note);
  return out;
}

}  // namespace zembench::report
