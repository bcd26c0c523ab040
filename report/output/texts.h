#pragma once
// What the writers of comparisons, sessions of several builds and
// histories share, whatever their format.
#include <cstddef>
#include <string>
#include <vector>

#include "report/model/results.h"
#include "report/stats/builds.h"
#include "report/stats/comparison.h"

namespace zembench::report {

// "faster", "slower", "no difference", "faster, within threshold" or
// "slower, within threshold", as the exports write a verdict.
const char* verdict_name(Verdict verdict);
// The verdict for a table's column or a chart, where the note says what
// the threshold is: "faster, within" for "faster, within threshold".
const char* verdict_word(Verdict verdict);

// Texts the writers share: "0.912 [0.905, 0.919]", or "0.912 (no
// interval)" when the runs are too few for one; a build as "GNU 12.2.0
// (Release), version 1.0.0, date"; the machine state in a few words.
std::string interval_text(double ratio, double low, double high, bool has_interval = true);
std::string build_text(const Context& context);
// The commit and build time as "commit abc1234+dirty, built
// 2026-01-01T12:00:00Z"; empty for an export that names neither.
std::string build_identity(const Context& context);
std::string machine_state_text(const MachineState& state);
// A figure without a unit, with the decimals given: 0.9123 as "0.912".
std::string fixed_text(double value, int decimals);
// A share of 1 as a percentage for the notes: 0.005 as "0.5 %".
std::string percent_text(double share);

// Between two saved sessions compared by their processes: their busy
// shares and, where these differ, the factor that moved the bounds of a
// verdict and the bounds themselves, as a clause of the note under a table.
std::string busy_bounds_text(const Comparison& c);

// A build of a session by its number, from 1 in the order given, as the
// tables name it; and the series of the session, in the order measured.
std::string number_of(std::size_t build);
const std::vector<Series>& session_series(const BuildsComparison& c);

// The compared series of a benchmark in one edition, or nullptr.
const SeriesComparison* find_series(const Comparison& c, Benchmark b, int edition);

}  // namespace zembench::report
