#pragma once
// A worker of the protocol in a few lines of shell, for the tests of the
// sessions over workers: its hello and context, then times of a
// microsecond for every run asked for, until "quit".  before runs before
// the hello, after when it is asked to end.
#include <string>

namespace zembench::report {

inline std::string fake_worker(const std::string& before, const std::string& after) {
  return "#!/bin/sh\n" + before +
         "\necho 'zembench-report-worker 2'; echo 'context {\"compiler\": \"fake\"}'\n"
         "while read cmd k e w n; do\n"
         "  [ \"$cmd\" = run ] || break\n"
         "  printf 'times %s %s' $k $e; i=0\n"
         "  while [ $i -lt $n ]; do printf ' 0.000001'; i=$((i+1)); done; echo\n"
         "done\n" +
         after + "\n";
}

}  // namespace zembench::report
