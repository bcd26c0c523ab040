/*
 * Collects the description of a run: the build's values from macros and the build stamp, the
 * processor from /proc/cpuinfo, and the system, host and local time from the operating system. A
 * lookup that fails does not stop the run; its field keeps a default or gets a substitute text.
 */
#include "report/measure/build_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "report/stamp/build_stamp.h"

// The build passes these in (report/CMakeLists.txt).
#ifndef ZEMBENCH_REPORT_COMPILER
#define ZEMBENCH_REPORT_COMPILER "unknown"
#endif
#ifndef ZEMBENCH_REPORT_FLAGS
#define ZEMBENCH_REPORT_FLAGS ""
#endif
#ifndef ZEMBENCH_REPORT_BUILD_TYPE
#define ZEMBENCH_REPORT_BUILD_TYPE ""
#endif
#ifndef ZEMBENCH_VERSION
#define ZEMBENCH_VERSION "0"
#endif

namespace zembench::report {

std::string measured_text(const std::optional<std::string>& dir) {
  return std::string(
             "each edition's own stopwatch interval (edition 1: the kernel's first to last BIOS "
             "clock reading; edition 2: around the kernel call), start line to finish line, on "
             "the monotonic clock in nanoseconds; emulated display without presenter, edition "
             "2's console to the null device one byte per write request, test files in ") +
         (dir ? "'" + *dir + "'" : std::string("a fresh temporary directory")) +
         "; the report's checks follow each run, outside the interval, in which the "
         "bytes written are only kept in memory";
}

std::string cpu_model_from(std::string_view cpuinfo) {
  std::size_t pos = 0;
  while (pos < cpuinfo.size()) {
    std::size_t end = cpuinfo.find('\n', pos);
    // A last line without a newline runs to the end of the text; pos then passes the size and the
    // loop ends.
    if (end == std::string_view::npos) end = cpuinfo.size();
    std::string_view line = cpuinfo.substr(pos, end - pos);
    pos = end + 1;
    // rfind with position 0 tests only the start of the line, so the words further along do not
    // count.
    if (line.rfind("model name", 0) != 0) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() &&
           (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
      value.remove_suffix(1);
    }
    // The first line with a colon decides, even if its value is empty. "model name\t: Foo CPU \r"
    // gives "Foo CPU".
    return std::string(value);
  }
  return {};
}

Context current_context(int warmup, const std::optional<std::string>& dir) {
  Context c;
  c.version = ZEMBENCH_VERSION;
  c.compiler = ZEMBENCH_REPORT_COMPILER;
  c.flags = ZEMBENCH_REPORT_FLAGS;
  c.build_type = ZEMBENCH_REPORT_BUILD_TYPE;
  c.commit = build_commit();
  c.built = build_time();
  c.measured = measured_text(dir);
  c.warmup = warmup;

  std::ifstream cpuinfo("/proc/cpuinfo");
  std::stringstream text;
  text << cpuinfo.rdbuf();
  c.cpu = cpu_model_from(text.str());
  // Covers both a file that cannot be read, which leaves the text empty, and one without a model
  // name.
  if (c.cpu.empty()) c.cpu = "unknown processor";

  utsname u{};
  if (uname(&u) == 0) c.machine = std::string(u.machine) + " " + u.sysname + " " + u.release;
  char host[256] = {};
  // The last byte is held back and stays zero, so that a name cut to fit still ends properly.
  if (gethostname(host, sizeof host - 1) == 0) c.host = host;

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char date[64] = {};
  // The date stays empty if the time cannot be converted. %z adds the offset from UTC, such as
  // +0200, which keeps the local time unambiguous.
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S%z", &local);
  c.date = date;
  return c;
}

}  // namespace zembench::report
