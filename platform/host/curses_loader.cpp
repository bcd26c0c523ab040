#define ZEMBENCH_CURSES_LOADER_DEFINITIONS
#include "platform/host/host_curses.h"

#include <dlfcn.h>

#include <type_traits>

namespace zembench {
namespace loaded_curses {

#define ZEMBENCH_DEFINE_CURSES_FUNCTION(name) decltype(&::name) name = nullptr;
ZEMBENCH_CURSES_FUNCTIONS(ZEMBENCH_DEFINE_CURSES_FUNCTION)
#undef ZEMBENCH_DEFINE_CURSES_FUNCTION

WINDOW** stdscr_variable = nullptr;
WINDOW** curscr_variable = nullptr;
int* lines_variable = nullptr;
int* columns_variable = nullptr;
int (*setupterm)(const char*, int, int*) = nullptr;
::term* (*set_curterm)(::term*) = nullptr;
int (*del_curterm)(::term*) = nullptr;
::term** cur_term_variable = nullptr;

}  // namespace loaded_curses

namespace {

std::string& failure() {
  static std::string text;
  return text;
}

// Every symbol from the library (its terminfo library, which it depends
// on, included); false when one is missing.
bool load_symbols(void* library) {
  bool complete = true;
  auto take = [&](auto& target, const char* name) {
    void* const symbol = ::dlsym(library, name);
    if (symbol == nullptr && complete) {
      failure() = std::string("no ") + name + " in " + ZEMBENCH_CURSES_LIBRARY;
    }
    complete = complete && symbol != nullptr;
    target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(symbol);
  };
  namespace c = loaded_curses;
#define ZEMBENCH_TAKE_CURSES_FUNCTION(name) take(c::name, #name);
  ZEMBENCH_CURSES_FUNCTIONS(ZEMBENCH_TAKE_CURSES_FUNCTION)
#undef ZEMBENCH_TAKE_CURSES_FUNCTION
  take(c::stdscr_variable, "stdscr");
  take(c::curscr_variable, "curscr");
  take(c::lines_variable, "LINES");
  take(c::columns_variable, "COLS");
  take(c::setupterm, "setupterm");
  take(c::set_curterm, "set_curterm");
  take(c::del_curterm, "del_curterm");
  take(c::cur_term_variable, "cur_term");
  return complete;
}

}  // namespace

bool load_curses() {
  // The library by its fixed name, from the system's library path, as the
  // dynamic loader finds a linked library; it stays loaded.
  static const bool loaded = [] {
    void* const library = ::dlopen(ZEMBENCH_CURSES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* const reason = ::dlerror();
      failure() = std::string("cannot load curses: ") +
                  (reason != nullptr ? reason : ZEMBENCH_CURSES_LIBRARY);
      return false;
    }
    return load_symbols(library);
  }();
  return loaded;
}

std::string curses_load_failure() { return failure(); }

}  // namespace zembench
