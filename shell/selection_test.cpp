/*
 * Checks the steps that turn typed input into a menu choice, by walking tables of inputs and
 * expected answers. For edition 1 these are classifying a key, cutting the item out of a line and
 * matching it with a menu letter; for edition 2, upper-casing a byte and looking it up. Each step
 * is tested alone, without feeding its result to the next.
 */
#include "shell/selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zembench {
namespace {

using basic::KeyAction;

// A key is written as character code, scan code and, where given, the end-of-input flag.
struct KeyCase {
  Key key;
  KeyAction action;
  const char* what;
};

// The rows sit on both sides of the printable range: 31 and 127 are ignored, blank and 126 are
// appended. K has character code 4Bh, which must not be taken for the left arrow, since scan codes
// count only when the character code is 0 or E0h.
const KeyCase kKeyCases[] = {
    {{' ', 0x39}, KeyAction::kAppend, "blank"},
    {{'a', 0x1E}, KeyAction::kAppend, "letter"},
    {{'~', 0x29}, KeyAction::kAppend, "tilde, 126"},
    {{'"', 0x28}, KeyAction::kAppend, "double quote"},
    {{'K', 0x25}, KeyAction::kAppend, "K shares its code 4Bh with the left arrow's scan code"},
    {{8, scan::kBackspace}, KeyAction::kEraseLast, "Backspace"},
    {{0, scan::kLeft}, KeyAction::kEraseLast, "left arrow"},
    {{0xE0, scan::kLeft}, KeyAction::kEraseLast, "left arrow of the cursor block"},
    {{27, scan::kEsc}, KeyAction::kEraseLine, "Esc"},
    {{13, scan::kEnter}, KeyAction::kEnter, "Enter"},
    {{3, 0x2E}, KeyAction::kIgnore, "Ctrl+C"},
    {{0, 0x00}, KeyAction::kIgnore, "Ctrl+Break"},
    {{10, 0x1C}, KeyAction::kIgnore, "Ctrl+Enter gives line feed"},
    {{9, 0x0F}, KeyAction::kIgnore, "Tab"},
    {{31, 0x0C}, KeyAction::kIgnore, "code 31"},
    {{127, 0x0E}, KeyAction::kIgnore, "Ctrl+Backspace, 127"},
    {{0x94, 0x00}, KeyAction::kIgnore, "o umlaut, 94h"},
    {{0xFF, 0x00}, KeyAction::kIgnore, "code 255"},
    {{0xE0, 0x00}, KeyAction::kIgnore, "code E0h typed as a character"},
    {{0, scan::kF1}, KeyAction::kIgnore, "F1"},
    {{0, scan::kRight}, KeyAction::kIgnore, "right arrow"},
    {{0xE0, scan::kDelete}, KeyAction::kIgnore, "Delete"},
    {{0, scan::kHome}, KeyAction::kIgnore, "Home"},
    {{0, 0, true}, KeyAction::kEndOfInput, "end of input"},
    {{'a', 0x1E, true}, KeyAction::kEndOfInput, "end of input wins over a code"},
};

TEST(ClassifyKey, EveryKeyRule) {
  for (const KeyCase& c : kKeyCases) {
    EXPECT_EQ(basic::classify_key(c.key), c.action) << c.what;
  }
}

struct ItemCase {
  std::string line;
  std::string item;
};

// A quote is special only as the first character after the leading blanks: "I,x" in quotes keeps
// its comma, while I"x" keeps its quotes. A blank before the comma stays, so i ,x gives an item of
// two characters.
const ItemCase kItemCases[] = {
    {"", ""},       {"I", "I"},           {"   I", "I"},     {"\t\n I", "I"},    {"I ", "I "},
    {"II", "II"},   {"i,x", "i"},         {"i ,x", "i "},    {",i", ""},         {"  ", ""},
    {"\"I\"", "I"}, {"\"I", "I"},         {"  \"I\"x", "I"}, {"\"I,x\"", "I,x"}, {"\" I\"", " I"},
    {"\"\"", ""},   {"I\"x\"", "I\"x\""}, {"a b,c", "a b"},
};

TEST(SelectionItem, FirstItemOfTheLine) {
  for (const ItemCase& c : kItemCases) {
    EXPECT_EQ(std::string(basic::selection_item(c.line)), c.item) << "line [" << c.line << "]";
  }
}

struct MatchCase {
  std::string selection;
  std::optional<MenuChoice> choice;
};

// The last row passes a length of 2 because the plain literal would end at the zero byte and
// become a valid "I".
const MatchCase kMatchCases[] = {
    {"I", MenuChoice::kInteger},
    {"i", MenuChoice::kInteger},
    {"R", MenuChoice::kReal},
    {"r", MenuChoice::kReal},
    {"T", MenuChoice::kTrigonometric},
    {"t", MenuChoice::kTrigonometric},
    {"X", MenuChoice::kTextOutput},
    {"x", MenuChoice::kTextOutput},
    {"G", MenuChoice::kPixelGraphics},
    {"g", MenuChoice::kPixelGraphics},
    {"F", MenuChoice::kFileWriting},
    {"f", MenuChoice::kFileWriting},
    {"A", MenuChoice::kQuit},
    {"a", MenuChoice::kQuit},
    {"", std::nullopt},
    {"I ", std::nullopt},
    {" I", std::nullopt},
    {"II", std::nullopt},
    {"1", std::nullopt},
    {"ab", std::nullopt},
    {"e", std::nullopt},
    {std::string("I\0", 2), std::nullopt},
};

TEST(ChoiceForSelection, ExactCaseSensitiveEquality) {
  for (const MatchCase& c : kMatchCases) {
    EXPECT_EQ(basic::choice_for_selection(c.selection), c.choice) << "[" << c.selection << "]";
  }
}

TEST(UpperCase, OnlyTheLettersAToZChange) {
  // The neighbours of the letter ranges, ` and { around a to z, @ and [ around A to Z, catch a
  // bound that is off by one.
  const std::pair<char, char> cases[] = {
      {'a', 'A'}, {'m', 'M'},       {'z', 'Z'},       {'A', 'A'},       {'Z', 'Z'},
      {'`', '`'}, {'{', '{'},       {'@', '@'},       {'[', '['},       {'1', '1'},
      {' ', ' '}, {'\x84', '\x84'}, {'\x94', '\x94'}, {'\xE1', '\xE1'}, {'\xFF', '\xFF'},
  };
  for (const auto& [in, out] : cases) {
    // Going through unsigned char shows byte 94h as 148, not as a negative number where char is
    // signed.
    EXPECT_EQ(crt::upper_case(in), out)
        << "byte " << static_cast<int>(static_cast<unsigned char>(in));
  }
}

TEST(ChoiceForCharacter, TheSevenMenuLetters) {
  // The lower-case i finds no entry because this lookup, unlike choice_for_selection, expects a
  // character already upper-cased.
  const std::pair<char, std::optional<MenuChoice>> cases[] = {
      {'I', MenuChoice::kInteger},
      {'R', MenuChoice::kReal},
      {'T', MenuChoice::kTrigonometric},
      {'X', MenuChoice::kTextOutput},
      {'G', MenuChoice::kPixelGraphics},
      {'F', MenuChoice::kFileWriting},
      {'A', MenuChoice::kQuit},
      {'i', std::nullopt},
      {'1', std::nullopt},
      {'?', std::nullopt},
      {'\x94', std::nullopt},
      {'\0', std::nullopt},
  };
  for (const auto& [c, choice] : cases) {
    EXPECT_EQ(crt::choice_for_character(c), choice) << "byte " << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace zembench
