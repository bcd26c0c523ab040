#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/host/inherited_signals.h"
#include "report/app.h"
#include "report/standard_output.h"

int main(int argc, char** argv) {
  zembench::reset_inherited_signals();
  zembench::report::occupy_standard_descriptors();
  // A reader of standard output that has gone shows as EPIPE, so that the
  // report can remove its temporary files before it ends as SIGPIPE would
  // have ended it.
  signal(SIGPIPE, SIG_IGN);
  int status = 1;
  try {
    status = zembench::report::report_main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembench-report: %s\n", e.what());
  }
  if (zembench::report::reader_gone()) zembench::report::end_as_by_sigpipe();
  return status;
}
