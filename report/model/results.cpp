/*
 * Looks up the series of a report and turns raw seconds and machine readings into text. A caller
 * picks a unit from one value with unit_for and passes it to in_unit, so that several figures can
 * share that unit. machine_warning works apart from these on a MachineState and joins up to two
 * reasons into one line.
 */
#include "report/model/results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zembench::report {

const Series* Report::find(Benchmark b, int edition) const {
  for (const Series& s : series) {
    if (s.benchmark == b && s.edition == edition) return &s;
  }
  return nullptr;
}

std::vector<Benchmark> benchmarks_of(const Report& report) {
  std::vector<Benchmark> out;
  for (const Series& s : report.series) {
    // The search through out keeps the order of first appearance, which a sorted set would lose.
    if (std::find(out.begin(), out.end(), s.benchmark) == out.end()) out.push_back(s.benchmark);
  }
  return out;
}

TimeUnit unit_for(double seconds) {
  const double a = std::fabs(seconds);
  // The size decides, not the sign: -2.5e-6 gives µs. Zero gives ns, and NaN fails each comparison
  // and ends at s.
  if (a < 1e-6) return {"ns", 1e-9};
  if (a < 1e-3) return {"µs", 1e-6};
  if (a < 1.0) return {"ms", 1e-3};
  return {"s", 1.0};
}

std::string in_unit(double seconds, TimeUnit unit, int decimals) {
  if (!std::isfinite(seconds)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, seconds / unit.seconds);
  return text;
}

namespace {

std::string load_text(double load) {
  if (!std::isfinite(load)) return "unknown";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", load);
  return text;
}

}  // namespace

std::string machine_warning(const MachineState& m) {
  std::string why;
  const double cpus = m.cpus_online > 0 ? m.cpus_online : 1;
  const double load = std::fmax(std::isfinite(m.load_start) ? m.load_start : 0,
                                std::isfinite(m.load_end) ? m.load_end : 0);
  // One known busy share is enough to leave the load out, however high it is. Without one, 8 CPUs
  // warn from a load above 0.5 x 8 = 4.
  if (std::isfinite(m.busy_start) || std::isfinite(m.busy_end)) {
    const double busy = std::fmax(std::isfinite(m.busy_start) ? m.busy_start : 0,
                                  std::isfinite(m.busy_end) ? m.busy_end : 0);
    if (busy > kBusyShareWarning) {
      char text[80];
      std::snprintf(text, sizeof text, "other work kept %.0f %% of the CPUs busy", busy * 100);
      why = text;
    }
  } else if (load > kBusyLoadPerCpu * cpus) {
    why = "the load (" + load_text(load) + ") is high";
  }
  const bool scaling = (!m.governor.empty() && m.governor != "performance") || m.boost == "on";
  if (scaling) {
    why += why.empty() ? "" : " and ";
    why += "the CPU frequency can change";
  }
  if (why.empty()) return {};
  return "warning: " + why + "; figures may drift";
}

}  // namespace zembench::report
