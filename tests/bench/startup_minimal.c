/* The bare program that the programs' start-up is measured against: what
 * a program of either edition does from its start to its exit when the
 * input ends at the menu prompt, and nothing else.  It writes the same
 * bytes in the same write requests (edition 1 a line a request, in the
 * transcript's UTF-8; edition 2 a byte a request, in code page 437 with CR
 * LF line ends), reads its standard input once, finds it ended and exits
 * with status 0.  EDITION (1 or 2) chooses the edition. */
#include <string.h>
#include <unistd.h>

#if EDITION == 1
static const char* const kLines[] = {
    "ZEM-Benchmarks in Turbo-BASIC\n", "\n",
    " (I)nteger-Rechnung\n",           " (R)eal-Rechnung\n",
    " (T)rigonometrisches\n",          " Te(X)tausgabe\n",
    " (G)rafikausgabe\n",              " Test(F)ile schreiben\n",
    " (A)ufh\xc3\xb6ren\n",            "\n",
    "Kennbuchstaben des Benchmarks eingeben: \n",
};
#elif EDITION == 2
static const char kBytes[] =
    "\r\n ZEM-Benchmarks in Turbo-C\r\n\r\n (I)nteger-Rechnung\r\n (R)eal-Rechnung\r\n"
    " (T)rigonometrisches\r\n Te(X)tausgabe\r\n (G)rafikausgabe\r\n Test(F)ile schreiben\r\n"
    " (A)ufh\x94ren\r\n\r\n Kennbuchstaben des Benchmarks eingeben:  \r\n";
#else
#error "EDITION must be 1 or 2"
#endif

int main(void) {
  char input[512];
#if EDITION == 1
  for (size_t i = 0; i < sizeof kLines / sizeof kLines[0]; ++i) {
    if (write(1, kLines[i], strlen(kLines[i])) < 0) return 1;
  }
#else
  for (size_t i = 0; i + 1 < sizeof kBytes; ++i) {
    if (write(1, &kBytes[i], 1) < 0) return 1;
  }
#endif
  if (read(0, input, sizeof input) < 0) return 1;
  return 0;
}
