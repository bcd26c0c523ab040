#pragma once
// How long the picture of mode 6 stays in the terminal after the program has
// left the mode, so that a person can see it: the presenters keep the text
// that follows back for that long, without the program waiting for it
// while it runs (the rest of the hold is slept out when the program next
// waits for a key or for input).
#include <cstdint>

namespace zembench {

inline constexpr std::int64_t kPictureHold_ns = 500'000'000;
// Milliseconds, 0 for no hold; a value that is not a number of milliseconds
// up to 10 s keeps the default.
inline constexpr const char* kPictureHoldVariable = "ZEMBENCH_PICTURE_MS";
std::int64_t picture_hold_ns(const char* variable_value);

// Sleeps for a time (a real sleep, in which an ending signal ends the
// process), or lets a test's clock move.
using SleepFunction = void (*)(std::int64_t duration_ns);
void sleep_ns(std::int64_t duration_ns);
// The same, but a change of the terminal's size (or a continue after a
// stop) ends the sleep early, so that the caller can draw again.
void sleep_unless_resized_ns(std::int64_t duration_ns);

}  // namespace zembench
