/*
 * Checks the terminal type helpers against tables of inputs and expected answers. The fallback
 * lists, the message text, the delay removal and the alternate screen rule have fixed answers. The
 * known-type and cursor tests depend on the terminfo collection of the machine that runs them,
 * which must have entries for vt100 and dumb.
 */
#include "platform/host/terminal_types.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zembench {
namespace {

struct TypeCase {
  const char* type;
  std::vector<std::string> tried;
};

TEST(CompatibleTerminalTypes, TheFamilyFirstThenTheCommonOnes) {
  // A type is not offered as its own replacement: xterm-256color leaves only xterm and vt100.
  // screen.xterm-new goes by how it starts, so the screen entries come before the xterm ones.
  const TypeCase cases[] = {
      {"xterm-kitty", {"xterm-256color", "xterm", "vt100"}},
      {"xterm-256color", {"xterm", "vt100"}},
      {"tmux-direct",
       {"tmux-256color", "screen-256color", "screen", "xterm-256color", "xterm", "vt100"}},
      {"screen.xterm-new", {"screen-256color", "screen", "xterm-256color", "xterm", "vt100"}},
      {"alacritty", {"xterm-256color", "xterm", "vt100"}},
      {"", {"xterm-256color", "xterm", "vt100"}},
  };
  for (const TypeCase& c : cases) EXPECT_EQ(compatible_terminal_types(c.type), c.tried) << c.type;
}

TEST(PrintableTerminalType, ControlCharactersAndHighBytesAreEscaped) {
  // The length 3 keeps the NUL inside the string; built from the literal alone, it would end after
  // the a.
  const std::pair<std::string, std::string> cases[] = {
      {"xterm-kitty", "xterm-kitty"},
      {"x\x1b[2Jy", "x\\x1B[2Jy"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\xc3\xb6", "\\x7F\\xC3\\xB6"},
  };
  for (const auto& [type, shown] : cases) EXPECT_EQ(printable_terminal_type(type), shown) << shown;
}

TEST(WithoutDelays, TheDelaysGoAndEverythingElseStays) {
  // Only a complete delay goes: without digits or without the closing bracket the text stays.
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"a$<5*/>b$<1.5>c", "abc"},
      {"$<", "$<"},
      {"$<x>", "$<x>"},
      {"$<>", "$<>"},
      {"$<12", "$<12"},
      {"\x1b[?1049l", "\x1b[?1049l"},
  };
  for (const auto& [sequence, written] : cases) EXPECT_EQ(without_delays(sequence), written);
}

TEST(DrawingStaysAfterExit, WithoutAnAlternateScreenOrInsideGnuScreen) {
  struct Case {
    bool has_exit_ca_mode;
    const char* sty;
    bool stays;
  };
  // An empty STY counts as unset.
  const Case cases[] = {
      {true, nullptr, false},           {true, "", false},
      {false, nullptr, true},           {true, "1234.pts-0.host", true},
      {false, "1234.pts-0.host", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawing_stays_after_exit(c.has_exit_ca_mode, c.sty), c.stays)
        << c.has_exit_ca_mode << " " << (c.sty != nullptr ? c.sty : "(unset)");
  }
}

TEST(TerminalTypeKnown, AnsweredFromTheTerminfoCollection) {
  EXPECT_TRUE(terminal_type_known("vt100"));
  EXPECT_TRUE(terminal_type_known("dumb"));
  EXPECT_FALSE(terminal_type_known("zembench-no-such-terminal"));
}

TEST(TerminalTypePlacesCursor, OnlyAKnownTypeWithoutCursorAddressingCannot) {
  // xterm-256color passes with or without an entry, because an unknown type is taken to place its
  // cursor; dumb needs its entry to answer false.
  const std::pair<const char*, bool> cases[] = {
      {"vt100", true}, {"xterm-256color", true},
      {"dumb", false}, {"zembench-no-such-terminal", true},
      {"", true},
  };
  for (const auto& [type, places] : cases) {
    EXPECT_EQ(terminal_type_places_cursor(type), places) << "'" << type << "'";
  }
}

}  // namespace
}  // namespace zembench
