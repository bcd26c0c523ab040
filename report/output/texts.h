#pragma once
// Texts that every writer of a comparison shares, whatever its format.
#include <string>

#include "report/model/results.h"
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

}  // namespace zembench::report
