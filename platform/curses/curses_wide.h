#pragma once
// The wide-character curses interface (get_wch, cchar_t), with its
// functions as functions: the macro forms (move, clear, erase, timeout)
// would capture names of the C++ library.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#include <curses.h>
