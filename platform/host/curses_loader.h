#pragma once
// Curses loaded when a terminal is first driven, not when the program
// starts: through pipes and files the programs never touch it, and the
// dynamic loader then maps and relocates neither curses nor its terminfo
// library.  Each curses function the host calls is a pointer here, filled
// from the library by load_curses(), and the names in the code stand for
// these pointers (function-like macros below, which leave other uses of
// the names alone), so that the code reads as plain curses.
// Included by host_curses.h when the build loads curses
// (ZEMBENCH_LOAD_CURSES); a build that links curses calls it directly.

#include <string>

// A terminal description of terminfo (term.h's TERMINAL).
struct term;

namespace zembench {

// Loads curses once; answers whether its library and every function the
// host calls are there.  Until it has answered true no curses name may be
// used.
bool load_curses();
// Why it answered false: the library or the symbol that is missing.
std::string curses_load_failure();

namespace loaded_curses {

// The curses functions that the host calls, by their names in curses.h.
// clang-format off
#define ZEMBENCH_CURSES_FUNCTIONS(X)                                                   \
  X(clearok) X(curs_set) X(define_key) X(delscreen) X(delwin) X(endwin) X(getcchar)  \
  X(getcurx) X(getcury) X(is_term_resized) X(keypad) X(leaveok) X(meta)               \
  X(mvwadd_wchnstr) X(mvwaddnstr) X(mvwin_wch) X(newpad) X(newterm) X(nodelay)        \
  X(noecho) X(nonl) X(raw) X(reset_prog_mode) X(resize_term) X(set_escdelay)          \
  X(set_term) X(setcchar) X(tigetstr) X(tiparm) X(wattroff) X(wattron) X(wclrtoeol)   \
  X(werase) X(wget_wch) X(wmove) X(wrefresh)
// clang-format on
#define ZEMBENCH_DECLARE_CURSES_FUNCTION(name) extern decltype(&::name) name;
ZEMBENCH_CURSES_FUNCTIONS(ZEMBENCH_DECLARE_CURSES_FUNCTION)
#undef ZEMBENCH_DECLARE_CURSES_FUNCTION

// The library's variables.
extern WINDOW** stdscr_variable;
extern WINDOW** curscr_variable;
extern int* lines_variable;
extern int* columns_variable;

// The terminfo functions of term.h that the host calls to look a terminal
// type up, and the terminal they set.
extern int (*setupterm)(const char* type, int fd, int* status);
extern ::term* (*set_curterm)(::term* terminal);
extern int (*del_curterm)(::term* terminal);
extern ::term** cur_term_variable;

}  // namespace loaded_curses
}  // namespace zembench

#ifndef ZEMBENCH_CURSES_LOADER_DEFINITIONS
#define clearok(...) zembench::loaded_curses::clearok(__VA_ARGS__)
#define curs_set(...) zembench::loaded_curses::curs_set(__VA_ARGS__)
#define define_key(...) zembench::loaded_curses::define_key(__VA_ARGS__)
#define delscreen(...) zembench::loaded_curses::delscreen(__VA_ARGS__)
#define delwin(...) zembench::loaded_curses::delwin(__VA_ARGS__)
#define endwin(...) zembench::loaded_curses::endwin(__VA_ARGS__)
#define getcchar(...) zembench::loaded_curses::getcchar(__VA_ARGS__)
#define getcurx(...) zembench::loaded_curses::getcurx(__VA_ARGS__)
#define getcury(...) zembench::loaded_curses::getcury(__VA_ARGS__)
#define is_term_resized(...) zembench::loaded_curses::is_term_resized(__VA_ARGS__)
#define keypad(...) zembench::loaded_curses::keypad(__VA_ARGS__)
#define leaveok(...) zembench::loaded_curses::leaveok(__VA_ARGS__)
#define meta(...) zembench::loaded_curses::meta(__VA_ARGS__)
#define mvwadd_wchnstr(...) zembench::loaded_curses::mvwadd_wchnstr(__VA_ARGS__)
#define mvwaddnstr(...) zembench::loaded_curses::mvwaddnstr(__VA_ARGS__)
#define mvwin_wch(...) zembench::loaded_curses::mvwin_wch(__VA_ARGS__)
#define newterm(...) zembench::loaded_curses::newterm(__VA_ARGS__)
#define newpad(...) zembench::loaded_curses::newpad(__VA_ARGS__)
#define nodelay(...) zembench::loaded_curses::nodelay(__VA_ARGS__)
#define noecho(...) zembench::loaded_curses::noecho(__VA_ARGS__)
#define nonl(...) zembench::loaded_curses::nonl(__VA_ARGS__)
#define raw(...) zembench::loaded_curses::raw(__VA_ARGS__)
#define reset_prog_mode(...) zembench::loaded_curses::reset_prog_mode(__VA_ARGS__)
#define resize_term(...) zembench::loaded_curses::resize_term(__VA_ARGS__)
#define set_escdelay(...) zembench::loaded_curses::set_escdelay(__VA_ARGS__)
#define set_term(...) zembench::loaded_curses::set_term(__VA_ARGS__)
#define setcchar(...) zembench::loaded_curses::setcchar(__VA_ARGS__)
#define tigetstr(...) zembench::loaded_curses::tigetstr(__VA_ARGS__)
#define tiparm(...) zembench::loaded_curses::tiparm(__VA_ARGS__)
#define wattroff(...) zembench::loaded_curses::wattroff(__VA_ARGS__)
#define wattron(...) zembench::loaded_curses::wattron(__VA_ARGS__)
#define wclrtoeol(...) zembench::loaded_curses::wclrtoeol(__VA_ARGS__)
#define werase(...) zembench::loaded_curses::werase(__VA_ARGS__)
#define wget_wch(...) zembench::loaded_curses::wget_wch(__VA_ARGS__)
#define wmove(...) zembench::loaded_curses::wmove(__VA_ARGS__)
#define wrefresh(...) zembench::loaded_curses::wrefresh(__VA_ARGS__)
#define stdscr (*zembench::loaded_curses::stdscr_variable)
#define curscr (*zembench::loaded_curses::curscr_variable)
#define LINES (*zembench::loaded_curses::lines_variable)
#define COLS (*zembench::loaded_curses::columns_variable)
#endif
