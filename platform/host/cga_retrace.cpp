#include "platform/host/cga_retrace.h"

#include "platform/host/host_clock.h"

namespace zembench {

bool CgaRetrace::in_retrace() { return cga_in_retrace(monotonic_ns()); }

}  // namespace zembench
