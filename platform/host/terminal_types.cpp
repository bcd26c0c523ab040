/*
 * Answers questions about terminal types, some from the text of the name or sequence alone and
 * some from the terminfo collection. The lookups go through four small wrappers with two versions,
 * one for a curses library loaded at run time and one for a linked one, so that entry_facts() is
 * written once. It swaps curses' current terminal for the moment of the lookup, so it must put the
 * old one back before it returns.
 */
#include "platform/host/terminal_types.h"

#include <algorithm>

#include "platform/host/host_curses.h"
#if ZEMBENCH_LOAD_CURSES
namespace zembench {
namespace {
// The terminfo calls through the loaded library (term.h would declare them
// over the names that stand for the loaded functions).
using Terminal = ::term;
Terminal*& current_terminal() { return *loaded_curses::cur_term_variable; }
// With a status pointer given, setupterm() reports a failure to the caller; with a null one it
// would print a message and end the program.
int setup_terminal(const char* type, int* status) {
  return loaded_curses::setupterm(type, -1, status);
}
void set_terminal(Terminal* terminal) { loaded_curses::set_curterm(terminal); }
void delete_terminal(Terminal* terminal) { loaded_curses::del_curterm(terminal); }
}  // namespace
}  // namespace zembench
#else
// term.h defines the capability names as macros; nothing may follow it.
#include <term.h>
namespace zembench {
namespace {
using Terminal = TERMINAL;
Terminal*& current_terminal() { return cur_term; }
int setup_terminal(const char* type, int* status) { return ::setupterm(type, -1, status); }
void set_terminal(Terminal* terminal) { ::set_curterm(terminal); }
void delete_terminal(Terminal* terminal) { ::del_curterm(terminal); }
}  // namespace
}  // namespace zembench
#endif

namespace zembench {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  // substr() stops at the end of the text, so a text shorter than the prefix simply compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::vector<std::string> compatible_terminal_types(std::string_view type) {
  std::vector<std::string> types;
  if (starts_with(type, "tmux")) {
    types = {"tmux-256color", "screen-256color", "screen"};
  } else if (starts_with(type, "screen")) {
    types = {"screen-256color", "screen"};
  } else if (starts_with(type, "rxvt")) {
    types = {"rxvt-unicode-256color", "rxvt-unicode", "rxvt"};
  }
  for (const char* common : {"xterm-256color", "xterm", "vt100"}) {
    if (std::find(types.begin(), types.end(), common) == types.end()) types.push_back(common);
  }
  // The asked type is no alternative to itself: "xterm" leaves "xterm-256color" and "vt100".
  types.erase(std::remove(types.begin(), types.end(), std::string(type)), types.end());
  return types;
}

std::string without_delays(std::string_view sequence) {
  std::string out;
  std::size_t at = 0;
  while (at < sequence.size()) {
    if (sequence.substr(at, 2) == "$<") {
      const std::size_t end = sequence.find('>', at + 2);
      // An unclosed "$<" gives an empty inside, which fails the test below and is kept as text.
      const std::string_view inside = end == std::string_view::npos
                                          ? std::string_view()
                                          : sequence.substr(at + 2, end - at - 2);
      const bool delay =
          !inside.empty() && inside.find_first_not_of("0123456789.*/") == std::string_view::npos;
      if (delay) {
        // In "a$<50>b" at is 1 and end is 5, so copying goes on at 6 with "b".
        at = end + 1;
        continue;
      }
    }
    // Copies one character only, so a delay that begins inside a false start is still found:
    // "$<$<5>" becomes "$<".
    out += sequence[at++];
  }
  return out;
}

bool drawing_stays_after_exit(bool has_exit_ca_mode, const char* sty) {
  return !has_exit_ca_mode || (sty != nullptr && *sty != '\0');
}

namespace {

// Looks the type up without disturbing a curses session: whether it has an
// entry, and whether that entry places the cursor.
struct EntryFacts {
  bool found = false;
  bool places_cursor = false;
};
EntryFacts entry_facts(const std::string& type) {
  EntryFacts facts;
  // Without the library nothing counts as found, so terminal_type_places_cursor() answers true.
  if (!load_curses()) return facts;
  Terminal* const before = current_terminal();
  int status = 0;
  facts.found = setup_terminal(type.c_str(), &status) == OK && status == 1;
  if (facts.found) {
    // tigetstr() reads the current terminal, so it must run before the old one is restored. It
    // answers null for an absent capability and -1 for a name that is no string capability.
    const char* const placement = ::tigetstr("cup");
    facts.places_cursor = placement != nullptr && placement != reinterpret_cast<char*>(-1);
  }
  // Frees only a terminal that the lookup set up; before still belongs to the curses session.
  if (current_terminal() != before && current_terminal() != nullptr) {
    delete_terminal(current_terminal());
  }
  set_terminal(before);
  return facts;
}

}  // namespace

bool terminal_type_known(const std::string& type) { return entry_facts(type).found; }

bool terminal_type_places_cursor(const std::string& type) {
  const EntryFacts facts = entry_facts(type);
  // Only an entry that was found and lacks "cup" proves that the cursor cannot be placed.
  return !facts.found || facts.places_cursor;
}

std::string printable_terminal_type(std::string_view type) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char ch : type) {
    // A negative char would make byte >> 4 index before kHex.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += ch;
    } else {
      shown += "\\x";
      // The high half comes first: 0x1B gives 1 and 11, written as "1B".
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    }
  }
  return shown;
}

}  // namespace zembench
