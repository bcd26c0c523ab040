#pragma once
// The row a person types in while edition 1 writes a transcript (standard
// output a pipe or a file, or a terminal that cannot place its cursor):
// the prompt and the letters typed so far are shown on the terminal before
// the program waits for a key, the way a terminal in line mode shows an
// input line.  The terminal is told only to append, to step back with
// backspace and to overwrite with blanks.
#include <string>
#include <string_view>

#include "platform/emu/text_page.h"
#include "platform/host/undo_stack.h"

namespace zembench {

// What turns a terminal line that shows the cells `shown` (code page 437
// bytes, one column each) into one that shows `now`: backspaces to the end
// of what both share, the glyphs of the rest of `now` in UTF-8 (or as
// `append` writes them), and blanks over what is left of `shown`, with
// backspaces back to the end of `now`.
std::string typed_row_update(std::string_view shown, std::string_view now,
                             const GlyphAppender& append = append_glyph_utf8);

// Puts the terminal behind `fd` into character mode without echo: each key
// reaches the program at once and the program's own echo is the only one.
// Ctrl+C, Ctrl+Z and Ctrl+\ arrive as keys, as they do on the full screen.
// The old mode goes back when the stack runs.  Answers whether the terminal
// took the mode.
bool take_terminal_keys(int fd, UndoStack& undo);
// Sets that character mode again, after a stop in which a shell may have
// put the terminal back into its line mode.
void retake_terminal_keys(int fd);

// Waits a moment until a reader has taken what was written into the pipe
// behind `fd` (`zembench1 | tee log`), so that the row shown on the
// terminal comes after the lines the reader shows; a reader that does not
// read is waited for only that moment.  Nothing for other files.
void let_pipe_reader_catch_up(int fd);

}  // namespace zembench
