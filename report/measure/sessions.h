#pragma once
// One edition's program state on its own machine, ready to run any of its
// six kernels again and again as its menu would, each run timed and checked.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "report/model/benchmarks.h"

namespace zembench::report {

struct RunResult {
  double seconds = 0;                 // the measured interval
  std::vector<std::string> problems;  // empty for a correct run
};

class Session {
 public:
  virtual ~Session() = default;
  virtual int edition() const = 0;
  virtual RunResult run(Benchmark b) = 0;
};

// A layer of DOS files put between a session's programs and its run
// directory, passing their calls on to the run directory's files, which it
// is given; the tests plant their faults there.
using FilesLayer = std::function<std::unique_ptr<DosFiles>(DosFiles& run_directory)>;

// The sessions on a run directory (an open directory descriptor, which
// stays the caller's).
std::unique_ptr<Session> make_edition1_session(int dir_fd, const FilesLayer& layer = {});
std::unique_ptr<Session> make_edition2_session(int dir_fd, const FilesLayer& layer = {});

// The names of the two test files, to see that none is in the way.
inline constexpr const char* kEdition1TestFile = "test.$$$";
inline constexpr const char* kEdition2TestFile = "Test";

}  // namespace zembench::report
