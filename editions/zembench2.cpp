// zembench2: the benchmark suite as a C program of the 1980s would run it,
// on the emulated PC of the Linux host.
#include "editions/edition_main.h"
#include "shell/crt_shell.h"

namespace {

constexpr zembench::ProgramTexts kTexts = {
    "zembench2",
    "Six PC micro-benchmarks behind a German menu, in the manner of a C program.",
    "Type a benchmark's letter and press Enter; the elapsed time is shown in\n"
    "seconds (\"Sekunden\") and the menu comes back.  Several letters on one line\n"
    "run one after the other.  The time is read from the PC clock in hundredths of\n"
    "a second, so on a present-day machine most benchmarks show 0.00;\n"
    "zembench-report measures them to the nanosecond.\n"
    "\n"
    "  I  integer arithmetic      R  real arithmetic      T  trigonometric functions\n"
    "  X  text output             G  pixel graphics       F  file writing (Test)\n"
    "  A  quit\n"
    "\n"
    "Standard input and output are used as they are given: on a terminal the\n"
    "code page 437 text is shown as its glyphs; to pipes and files the bytes go\n"
    "unchanged, with CR LF line ends.  The end of standard input quits.\n"
    "\n"
    "Environment: ZEMBENCH_PICTURE_MS is how long the graphics picture stays\n"
    "(500 ms; 0 none).\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n",
    ZEMBENCH_VERSION,
    ZEMBENCH_COMPILER,
};

}  // namespace

int main(int argc, char** argv) {
  // Edition 2 prints through the DOS console handles: its output is the
  // process's standard output as it stands.
  return zembench::edition_main(argc, argv, kTexts, zembench::DisplayPolicy::kConsoleStreams,
                                // It prints no lines of its own into video memory: nothing
                                // watches the printer's line ends.
                                [](zembench::Pc& pc, zembench::PrintedLines&) {
                                  zembench::crt::run_edition2(pc);
                                });
}
