#pragma once
// Edition 2's program: the menu loop on the standard streams and the end of
// the program.
#include <array>
#include <string_view>

#include "kernels/kernels.h"
#include "platform/pc.h"
#include "runtime/crt_runtime.h"
#include "shell/menu.h"

namespace zembench::crt {

// The menu as one text, from its leading line end to the prompt with its two
// trailing blanks, where the cursor waits.
inline constexpr std::string_view kMenuText =
    "\n ZEM-Benchmarks in Turbo-C\n\n"
    " (I)nteger-Rechnung\n"
    " (R)eal-Rechnung\n"
    " (T)rigonometrisches\n"
    " Te(X)tausgabe\n"
    " (G)rafikausgabe\n"
    " Test(F)ile schreiben\n"
    " (A)ufh\x94ren\n\n"
    " Kennbuchstaben des Benchmarks eingeben:  ";

// The menu loop.  Returns when A is read, or when standard input ends before
// a character could be read (the read then has nothing to give, and without
// this the loop would repeat the previous selection for ever).
void run_shell(CRuntime& rt, const KernelTable& kernels);

// The whole program: the loop, then pending output written and the process
// ended with status 0.
[[noreturn]] void run_edition2(Pc& pc, const KernelTable& kernels);
[[noreturn]] void run_edition2(Pc& pc);

}  // namespace zembench::crt
