/*
 * Pins the exact bytes typed_row_update gives for rows that grow, stay, shrink or change, with the
 * default UTF-8 glyphs.
 */
#include "platform/host/typed_row.h"

#include <gtest/gtest.h>

#include <string>

namespace zembench {
namespace {

struct UpdateCase {
  const char* name;
  std::string shown, now, update;
};

TEST(TypedRowUpdate, AppendsStepsBackAndBlanksOut) {
  // The last case shows one code page 437 cell becoming two bytes of UTF-8.
  const UpdateCase cases[] = {
      {"the prompt", "", "Wahl: ", "Wahl: "},
      {"a typed letter", "Wahl: ", "Wahl: i", "i"},
      {"nothing new", "Wahl: i", "Wahl: i", ""},
      {"a letter taken back", "Wahl: ix", "Wahl: i", "\b \b"},
      {"a letter replaced", "Wahl: x", "Wahl: i", "\bi"},
      {"the row wiped", "ab", "", "\b\b  \b\b"},
      {"a glyph", "", "\x94", "\xc3\xb6"},
  };
  for (const UpdateCase& c : cases) {
    EXPECT_EQ(typed_row_update(c.shown, c.now), c.update) << c.name;
  }
}

}  // namespace
}  // namespace zembench
