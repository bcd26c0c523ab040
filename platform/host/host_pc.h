#pragma once
// The Linux host: the machine the two programs run on in a real terminal or
// in a script.  It owns the terminal state and gives it back on every way
// out (normal end, run-time error, signals, std::terminate).
#include <memory>

#include "platform/pc.h"

namespace zembench {

enum class Edition { k1, k2 };

class HostPc {
 public:
  // Builds the host for an edition on the process's standard handles:
  // edition 1 draws its screen full-screen when standard output is a
  // terminal and keeps a transcript otherwise; edition 2 uses standard input
  // and output as the process has them.
  static std::unique_ptr<HostPc> create(Edition edition);
  virtual ~HostPc() = default;
  virtual Pc& pc() = 0;
};

}  // namespace zembench
