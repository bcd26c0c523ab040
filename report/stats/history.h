#pragma once
// A history of saved exports of one set of series, in time order: each
// export against the one before, as two saved exports compare, and the
// newest against the oldest.
#include <optional>
#include <string>
#include <vector>

#include "report/stats/comparison.h"

namespace zembench::report {

struct History {
  std::vector<Report> reports;  // oldest first
  std::vector<Comparison> steps;  // reports[i + 1] against reports[i]
  Comparison overall;             // the newest against the oldest
};

// The history of two or more reports.  Refused (empty, error saying why)
// when the reports are not of one family (some measured in blocks over
// processes, others run by run) or do not hold the same series.
std::optional<History> make_history(std::vector<Report> reports, double threshold,
                                    std::string& error);

// Whether a step's verdict marks a change of the series.
bool changed(Verdict v);

}  // namespace zembench::report
