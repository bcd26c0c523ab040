#pragma once
// The curses the host calls: the wide-character interface, and, where the
// build loads curses when a terminal is first driven, its functions through
// the loaded library (curses_loader.h); where the build links curses there
// is nothing to load.
#include "platform/curses/curses_wide.h"

#if ZEMBENCH_LOAD_CURSES
#include "platform/host/curses_loader.h"
#else
#include <string>
namespace zembench {
// Curses is linked: nothing to load.
inline bool load_curses() { return true; }
inline std::string curses_load_failure() { return {}; }
}  // namespace zembench
#endif
