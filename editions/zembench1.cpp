// zembench1: the benchmark suite as a compiled BASIC program of the 1980s
// would run it, on the emulated PC of the Linux host.
#include "editions/edition_main.h"
#include "shell/basic_shell.h"

namespace {

constexpr zembench::ProgramTexts kTexts = {
    "zembench1",
    "Six PC micro-benchmarks behind a German menu, in the manner of a compiled BASIC program.",
    "Pick a benchmark by its letter and press Enter; the elapsed time is shown in\n"
    "seconds (\"Sekunden\"), and the menu comes back.  The time is counted in the\n"
    "PC clock's ticks of about 55 ms, so on a present-day machine most benchmarks\n"
    "show 0; zembench-report measures them to the nanosecond.\n"
    "\n"
    "  I  integer arithmetic      R  real arithmetic      T  trigonometric functions\n"
    "  X  text output             G  pixel graphics       F  file writing (test.$$$)\n"
    "  A  quit\n"
    "\n"
    "On a terminal the program shows its 25-row text screen; with standard output\n"
    "redirected it writes each finished screen line.  With standard input\n"
    "redirected the keys are the bytes of the input, and its end quits.\n"
    "\n"
    "Environment: CGASNOW=Y or T makes screen writes wait for the retrace, F never;\n"
    "ZEMBENCH_PICTURE_MS is how long the graphics picture stays (500 ms; 0 none).\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n",
    ZEMBENCH_VERSION,
    ZEMBENCH_COMPILER,
};

}  // namespace

int main(int argc, char** argv) {
  // Edition 1 writes its screen through video memory: it owns the display.
  return zembench::edition_main(argc, argv, kTexts, zembench::DisplayPolicy::kFullScreen,
                                [](zembench::Pc& pc, zembench::PrintedLines& lines) {
                                  zembench::basic::run_edition1(pc, lines);
                                });
}
