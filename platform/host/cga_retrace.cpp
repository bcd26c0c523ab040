/*
 * Each poll passes a signal safe point before it reads the monotonic clock.
 */
#include "platform/host/cga_retrace.h"

#include "platform/host/exit_guard.h"
#include "platform/host/host_clock.h"

namespace zembench {

bool CgaRetrace::in_retrace() {
  signal_safe_point();
  return cga_in_retrace(monotonic_ns());
}

}  // namespace zembench
