#pragma once
// The worker's side of the worker protocol (report/worker/protocol.h).
#include <string>

namespace zembench::report {

// The worker's side: serves requests on descriptors 0 and 1 with the test
// files in dir.  Answers the exit status.
int serve_worker(int protocol_asked, const std::string& dir);

}  // namespace zembench::report
