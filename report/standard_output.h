#pragma once
// Standard output of the report, whose failures end the program: a reader
// that has gone ends it quietly as SIGPIPE would, any other failure (a
// full device, an I/O error, a closed descriptor) is said once on standard
// error.
#include <string>
#include <string_view>

namespace zembench::report {

// Puts /dev/null, opened for reading only, on each of descriptors 0, 1
// and 2 that the program was started with closed, so that no file the
// report opens lands there; a write to such a standard output then fails
// as it would on the closed descriptor.  Called first thing in main.
void occupy_standard_descriptors();

// Writes the text whole (NUL bytes included) and flushes it.  On a failure
// the answer is false: when the reader has gone (EPIPE) quietly, so that
// the caller ends at once and main() then ends as by SIGPIPE; otherwise
// standard error has said "zembench-report: standard output:" and the
// cause, once for the whole program.
bool put_out(std::string_view text);

// From now on put_out writes the report's text to standard error, as when
// an export goes to standard output.
void text_to_standard_error();
// Whether the text goes to a terminal, for colours.
bool text_on_terminal();

// Writes an export to standard output, whole, as put_out writes.
bool put_export(std::string_view text);

// Whether standard output's reader has gone, as put_out found.
bool reader_gone();

// Ends the program killed by SIGPIPE, also where SIGPIPE was ignored or
// caught, as a program that writes to a pipe without a reader ends.
[[noreturn]] void end_as_by_sigpipe();

// A message on standard error, after the program's name.
void complain(const std::string& message);

}  // namespace zembench::report
