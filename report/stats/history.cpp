/*
 * Checks that a list of reports can be followed as one history, then compares each report after
 * the first with its predecessor and with the first. Pairs from one session go to compare_pairs as
 * log ratios of their blocks, round by round; other pairs go to compare_saved. The checks all come
 * before the first comparison, and the inputs are moved into the History only once they have
 * passed.
 */
#include "report/stats/history.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace zembench::report {
namespace {

// Sorted, so that two reports listing the same series in a different order compare equal.
std::vector<std::pair<Benchmark, int>> keys_of(const Report& r) {
  std::vector<std::pair<Benchmark, int>> keys;
  for (const Series& s : r.series) keys.emplace_back(s.benchmark, s.edition);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// One series without blocks makes the whole report count as run by run; a report with no series at
// all counts as in blocks.
bool in_blocks(const Report& r) {
  return std::all_of(r.series.begin(), r.series.end(),
                     [](const Series& s) { return !s.blocks.empty(); });
}

// Two builds of one session of several builds: the k-th block of a series
// in each came from round k, so that their blocks pair as the session
// paired them with its baseline.
Comparison compare_in_session(const Report& older, const Report& newer, double threshold) {
  std::vector<PairedBlocks> pairs;
  for (const Series& o : older.series) {
    const Series* n = newer.find(o.benchmark, o.edition);
    if (n == nullptr) continue;
    PairedBlocks p;
    p.benchmark = o.benchmark;
    p.edition = o.edition;
    // What slows both blocks of a round alike cancels in the quotient: 1.133 ms over 1.1 ms gives
    // 1.03, as 1.03 over 1 does.
    for (std::size_t k = 0; k < o.blocks.size() && k < n->blocks.size(); ++k)
      p.log_ratios.push_back(std::log(n->blocks[k].median / o.blocks[k].median));
    pairs.push_back(std::move(p));
  }
  return compare_pairs(older, newer, pairs,
                       "two builds of one session, each build's block of a series paired with "
                       "the other's of the same round",
                       threshold);
}

Comparison compare_two(const History& h, std::size_t older, std::size_t newer, double threshold) {
  if (in_one_session(h, older, newer))
    return compare_in_session(h.reports[older], h.reports[newer], threshold);
  return compare_saved(h.reports[older], h.reports[newer], threshold);
}

// Whether the reports of each session hold as many blocks of every series
// as each other, one per round.
bool rounds_agree(const std::vector<Report>& reports, const std::vector<std::size_t>& sessions,
                  std::size_t& bad) {
  for (std::size_t i = 1; i < reports.size(); ++i) {
    // The search always succeeds, at i at the latest. With sessions {0, 1, 1, 1}, reports 2 and 3
    // are held against report 1, which is held against itself and passes.
    const auto first = std::find(sessions.begin(), sessions.end(), sessions[i]);
    const Report& other = reports[static_cast<std::size_t>(first - sessions.begin())];
    for (const Series& s : reports[i].series) {
      const Series* o = other.find(s.benchmark, s.edition);
      if (o == nullptr || o->blocks.size() != s.blocks.size()) {
        bad = i;
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// The "within" verdicts and drift do not count as a change.
bool changed(Verdict v) { return v == Verdict::kFaster || v == Verdict::kSlower; }

std::optional<History> make_history(std::vector<Report> reports, double threshold,
                                    std::string& error, std::vector<std::size_t> sessions,
                                    std::vector<std::string> labels) {
  // A refusal names a report by its number, and by its label where it has
  // one.
  auto name = [&](std::size_t i) {
    return "export " + std::to_string(i + 1) + (i < labels.size() ? " ('" + labels[i] + "')" : "");
  };
  if (reports.size() < 2) {
    error = "a history needs two exports or more";
    return std::nullopt;
  }
  if (sessions.empty()) {
    // Distinct numbers 0, 1, 2 and so on, so that no two reports are paired by rounds.
    sessions.resize(reports.size());
    std::iota(sessions.begin(), sessions.end(), std::size_t{0});
  }
  for (std::size_t i = 1; i < reports.size(); ++i) {
    if (in_blocks(reports[i]) != in_blocks(reports[0])) {
      error = name(i) + " is " +
              (in_blocks(reports[i]) ? "measured in blocks over processes" : "measured run by run") +
              " and " + name(0) +
              " is not: a history compares exports of one family (schema 3 and sessions of "
              "several builds, with blocks, or schemas 1 and 2)";
      return std::nullopt;
    }
    if (keys_of(reports[i]) != keys_of(reports[0])) {
      error = name(i) + " holds other series than " + name(0) +
              ": a history follows the same series in every export";
      return std::nullopt;
    }
  }
  std::size_t bad = 0;
  // The sizes are compared first because rounds_agree looks up sessions by report index.
  if (sessions.size() != reports.size() || !rounds_agree(reports, sessions, bad)) {
    error = name(bad) + " does not hold one block per round like the other builds of its session";
    return std::nullopt;
  }
  History h;
  // From here on, name() must not be called: it reads labels, which is moved away below.
  h.reports = std::move(reports);
  h.sessions = std::move(sessions);
  h.labels = std::move(labels);
  for (std::size_t i = 1; i < h.reports.size(); ++i) {
    h.steps.push_back(compare_two(h, i - 1, i, threshold));
    // For i = 1 both comparisons are of reports 0 and 1, so the step is copied. Three reports give
    // the steps 0-1 and 1-2, and from the oldest 0-1 and 0-2.
    h.from_oldest.push_back(i == 1 ? h.steps.front() : compare_two(h, 0, i, threshold));
  }
  // Never empty here, as fewer than two reports were refused above.
  h.overall = h.from_oldest.back();
  return h;
}

}  // namespace zembench::report
