#pragma once
// UTF-8 as the report meets it in text from outside (an export's context,
// a file name): the length of one well-formed character, and the text made
// safe for a terminal.
#include <cstddef>
#include <string>
#include <string_view>

#include "report/model/results.h"

namespace zembench::report {

// The length in bytes of the well-formed UTF-8 character at text[at]
// (1 to 4), or 0 when the bytes there are not one: a stray continuation
// byte, a truncated or overlong sequence, a surrogate, a value above
// U+10FFFF.
std::size_t utf8_length(std::string_view text, std::size_t at);

// The columns a text takes on a terminal or in a chart, counted as its
// characters (every byte that does not continue a UTF-8 sequence): "µs"
// takes two.
std::size_t display_width(std::string_view text);
// The bytes of text that its first `columns` characters take, with the
// continuation bytes of the last one; the whole text when it is narrower.
std::size_t bytes_of_columns(std::string_view text, std::size_t columns);

// The text with what a terminal would act on written as visible escapes:
// C0 controls, DEL and the C1 controls as \xNN (\u0085 style for C1,
// since they are two bytes in UTF-8), NUL included, and bytes that are
// not UTF-8 as \xNN.  Line ends and tabs are escaped too: the text is one
// field of a line.  Text without such characters comes back unchanged.
std::string printable(std::string_view text);

// Every text of a context made printable, for a context read from outside.
void make_printable(Context& context);

}  // namespace zembench::report
