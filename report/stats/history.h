#pragma once
// A history of saved exports of one set of series, in time order: each
// export against the one before, as two saved exports compare, and the
// newest against the oldest.  The builds of an export of a session of
// several builds are steps of their own; two builds of one session are
// compared within it, their blocks paired round by round.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/stats/comparison.h"

namespace zembench::report {

struct History {
  std::vector<Report> reports;  // oldest first
  // How the output names each report (its file, and its build in a session
  // of several), in the same order.
  std::vector<std::string> labels;
  // The session each report was measured in: equal for the builds of one
  // session of several builds, different for every other export.
  std::vector<std::size_t> sessions;
  std::vector<Comparison> steps;  // reports[i + 1] against reports[i]
  Comparison overall;             // the newest against the oldest
  // reports[k + 1] against reports[0]: each build's level against the
  // oldest, which the trend chart draws.
  std::vector<Comparison> from_oldest;
};

// The history of two or more reports.  sessions names the session of each
// report (empty: every report a session of its own); the reports of one
// session must hold one block per round of every series.  labels become the
// history's, and name the reports in a refusal.  Refused (empty,
// error saying why) when the reports are not of one family (some measured
// in blocks over processes, others run by run) or do not hold the same
// series.
std::optional<History> make_history(std::vector<Report> reports, double threshold,
                                    std::string& error, std::vector<std::size_t> sessions = {},
                                    std::vector<std::string> labels = {});

// Whether a step's verdict marks a change of the series.
bool changed(Verdict v);

// Whether the two reports of a comparison in the history were measured in
// one session.
inline bool in_one_session(const History& h, std::size_t older, std::size_t newer) {
  return h.sessions[older] == h.sessions[newer];
}

}  // namespace zembench::report
