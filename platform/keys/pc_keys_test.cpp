#include "platform/keys/pc_keys.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zembench {
namespace {

// The main block of the US keyboard as its rows read, unshifted and
// shifted, with the scan code of each row's first key: the keys of a row
// have consecutive scan codes.
struct KeyboardRow {
  std::string_view plain, shifted;
  std::uint8_t first_scan;
};
constexpr KeyboardRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

TEST(PcKeys, EveryCharacterOfTheMainBlockHasItsKeysScanCode) {
  for (const KeyboardRow& row : kRows) {
    ASSERT_EQ(row.plain.size(), row.shifted.size());
    for (std::size_t at = 0; at < row.plain.size(); ++at) {
      const auto scan_code = static_cast<std::uint8_t>(row.first_scan + at);
      EXPECT_EQ(scan_code_for_character(static_cast<std::uint8_t>(row.plain[at])), scan_code)
          << row.plain[at];
      EXPECT_EQ(scan_code_for_character(static_cast<std::uint8_t>(row.shifted[at])), scan_code)
          << row.shifted[at];
    }
  }
}

TEST(PcKeys, CtrlWithALetterTypesItsControlCodeOnTheLettersKey) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const auto control = static_cast<std::uint8_t>(letter - 'a' + 1);
    // Backspace, Tab and Enter type these codes on keys of their own.
    if (control == 8 || control == 9 || control == 13) continue;
    EXPECT_EQ(scan_code_for_character(control),
              scan_code_for_character(static_cast<std::uint8_t>(letter)))
        << letter;
  }
}

struct KeyCase {
  std::uint8_t ascii;
  Key key;
};

// The keys outside the main block, and characters that no key types: the
// code page 437 letters (entered by their code on the numeric pad) and the
// control codes no Ctrl combination of a letter gives.
const KeyCase kOtherKeys[] = {
    {' ', {' ', 0x39}}, {9, {9, 0x0F}},       {13, kEnterKey},   {8, kBackspaceKey},
    {27, kEscKey},      {0x7F, {0x7F, 0x0E}}, {0, {0, 0}},       {0x1C, {0x1C, 0}},
    {0x1F, {0x1F, 0}},  {0x80, {0x80, 0}},    {0x94, {0x94, 0}}, {0xFF, {0xFF, 0}},
};

TEST(PcKeys, KeysOutsideTheMainBlock) {
  for (const KeyCase& c : kOtherKeys) {
    EXPECT_EQ(character_key(c.ascii), c.key) << int{c.ascii};
  }
}

}  // namespace
}  // namespace zembench
