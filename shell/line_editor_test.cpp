/*
 * Checks the line editor at two levels: single keys given straight to handle, and a complete
 * read_line fed from the fake keyboard. After each step the tests compare the collected line with
 * the fake screen and the printer's position, since an edit has to change all three together. The
 * positions follow from a prompt of 40 characters on rows of 80 columns.
 */
#include "shell/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/printer.h"
#include "platform/fake/fake_pc.h"
#include "runtime/runtime_test_support.h"
#include "shell/basic_shell.h"

namespace zembench {
namespace {

constexpr std::string_view kPrompt = "Kennbuchstaben des Benchmarks eingeben: ";
// The prompt's row alone, as text without its trailing blank.
constexpr std::string_view kPromptShown = "Kennbuchstaben des Benchmarks eingeben:";
constexpr Key kBackspace{8, scan::kBackspace};
constexpr Key kEsc{27, scan::kEsc};
constexpr Key kEnter{13, scan::kEnter};

class LineEditorTest : public ::testing::Test {
 protected:
  // Puts the prompt on the screen first, so typing starts at row 0, column 40.
  LineEditorTest() { printer.write_console_bytes(kPrompt); }

  void type(std::string_view text) {
    // Scan code 0 will do, because printable keys are recognised by their character alone.
    for (char c : text) editor.handle(Key{static_cast<std::uint8_t>(c), 0});
  }
  void expect_position(int row, int column) {
    EXPECT_EQ(printer.row(), row);
    EXPECT_EQ(printer.column(), column);
  }

  // The order of these members matters: the references point into edition, and editor is built on
  // basic.
  test::Edition1 edition;
  FakePc& fake = edition.fake;
  basic::StatementPrinter& printer = edition.printer;
  basic::Basic& basic = edition.basic;
  basic::LineEditor editor{basic};
};

TEST_F(LineEditorTest, PrintableKeysAreAppendedAndEchoed) {
  type("i, \"x\"~");
  EXPECT_EQ(editor.line(), "i, \"x\"~");
  EXPECT_EQ(fake.screen_text()[0], std::string(kPrompt) + "i, \"x\"~");
  // 40 prompt columns plus 7 typed characters.
  expect_position(0, 47);
}

TEST_F(LineEditorTest, AFullLineTakesNoMoreButStillErases) {
  type(std::string(300, 'x'));
  EXPECT_EQ(editor.line(), std::string(255, 'x'));
  // 40 prompt characters and 255 typed ones fill three rows and 55 cells.
  std::vector<std::string> rows = fake.screen_text();
  EXPECT_EQ(rows[0], std::string(kPrompt) + std::string(40, 'x'));
  EXPECT_EQ(rows[1], std::string(80, 'x'));
  EXPECT_EQ(rows[2], std::string(80, 'x'));
  EXPECT_EQ(rows[3], std::string(55, 'x'));
  EXPECT_EQ(rows[4], "");
  // 40 + 255 = 295 = 3 * 80 + 55, so the position is row 3, column 55.
  expect_position(3, 55);

  editor.handle(kBackspace);
  EXPECT_EQ(editor.line(), std::string(254, 'x'));
  EXPECT_EQ(fake.screen_text()[3], std::string(54, 'x'));
  // The erased character left room for exactly one more: y is taken, z is dropped.
  type("yz");
  EXPECT_EQ(editor.line(), std::string(254, 'x') + "y");
  EXPECT_EQ(fake.screen_text()[3], std::string(54, 'x') + "y");
}

TEST_F(LineEditorTest, EraseKeysTakeBackTheLastCharacter) {
  // The left arrow arrives with character code 00h or E0h, depending on the key used; both must
  // erase. Each round ends with an empty line, so the next key starts from the same state.
  const Key erase_keys[] = {kBackspace, {0x00, scan::kLeft}, {0xE0, scan::kLeft}};
  for (const Key& key : erase_keys) {
    type("ab");
    editor.handle(key);
    EXPECT_EQ(editor.line(), "a");
    EXPECT_EQ(fake.screen_text()[0], std::string(kPrompt) + "a");
    expect_position(0, 41);
    editor.handle(key);
    EXPECT_EQ(editor.line(), "");
    expect_position(0, 40);
  }
}

TEST_F(LineEditorTest, ErasingCrossesBackOverARowEnd) {
  // 40 + 41 = 81 characters fill row 0 and put one in row 1. The first erase stops at column 0 of
  // row 1; only the second steps back to column 79 of row 0.
  type(std::string(41, 'q'));
  expect_position(1, 1);
  editor.handle(kBackspace);
  EXPECT_EQ(fake.screen_text()[1], "");
  expect_position(1, 0);
  editor.handle(kBackspace);
  EXPECT_EQ(fake.screen_text()[0], std::string(kPrompt) + std::string(39, 'q'));
  expect_position(0, 79);
}

TEST_F(LineEditorTest, EscEmptiesTheLine) {
  type("abc def");
  editor.handle(kEsc);
  EXPECT_EQ(editor.line(), "");
  // The screen text comes without trailing blanks, so the prompt's last blank is missing here
  // although the column is still 40.
  EXPECT_EQ(fake.screen_text()[0], kPromptShown);
  expect_position(0, 40);
}

TEST_F(LineEditorTest, EraseKeysOnAnEmptyLineDoNothing) {
  const std::vector<std::string> before = fake.screen_rows();
  const Key keys[] = {kBackspace, kEsc, {0x00, scan::kLeft}};
  for (const Key& key : keys) {
    EXPECT_FALSE(editor.handle(key));
    expect_position(0, 40);
  }
  EXPECT_EQ(fake.screen_rows(), before);
}

TEST_F(LineEditorTest, OtherKeysAreIgnored) {
  type("i");
  const std::vector<std::string> before = fake.screen_rows();
  // Control codes, 127, codes above the ASCII range, and extended keys other than the left arrow.
  // Code 10 does not count as Enter, nor 127 as Backspace.
  const Key keys[] = {
      {3, 0x2E},     {0, 0},    {9, 0x0F},      {10, 0x1C},        {127, 0x0E},
      {0x94, 0},     {0xFF, 0}, {0, scan::kF1}, {0, scan::kRight}, {0xE0, scan::kDelete},
      {0, scan::kUp}};
  for (const Key& key : keys) EXPECT_FALSE(editor.handle(key)) << int{key.ascii};
  EXPECT_EQ(editor.line(), "i");
  EXPECT_EQ(fake.screen_rows(), before);
  expect_position(0, 41);
}

TEST_F(LineEditorTest, EnterAndTheEndOfInputCompleteTheLine) {
  type("g");
  EXPECT_TRUE(editor.handle(kEnter));
  EXPECT_FALSE(editor.end_of_input());
  EXPECT_EQ(editor.line(), "g");

  // A new editor, since the first one already holds a finished line; the third member of Key marks
  // the end of the keyboard's input.
  basic::LineEditor other(basic);
  EXPECT_TRUE(other.handle(Key{0, 0, true}));
  EXPECT_TRUE(other.end_of_input());
}

TEST(ReadLine, ShowsAndPlacesTheCursorWhileTypingAndHidesItAfter) {
  test::Edition1 edition;
  FakePc& fake = edition.fake;
  basic::StatementPrinter& printer = edition.printer;
  basic::Basic& basic = edition.basic;
  // Moves the prompt to row 1, so that a cursor row wrongly left at 0 would show.
  printer.end_print_line();
  fake.keyboard.type("ab\r");
  // Calls made during set-up are left out of the comparison.
  const std::size_t before = fake.video_calls().size();

  const basic::LineRead read = basic::read_line(basic, kPrompt);
  EXPECT_EQ(read.line, "ab");
  EXPECT_FALSE(read.end_of_input);
  EXPECT_EQ(fake.screen_text()[1], std::string(kPrompt) + "ab");
  EXPECT_EQ(printer.row(), 2);
  EXPECT_EQ(printer.column(), 0);

  struct Expected {
    std::uint8_t function;
    int ch_or_row;
    int cl_or_column;
  };
  // The shape is switched on, then the cursor is placed behind the prompt, behind a and behind b.
  // Enter ends the loop without another placement, and the last call sets the off bit.
  const Expected expected[] = {
      {0x01, 6, 7}, {0x02, 1, 40}, {0x02, 1, 41}, {0x02, 1, 42}, {0x01, 6 | 0x20, 7},
  };
  std::vector<Regs> cursor_calls;
  for (std::size_t i = before; i < fake.video_calls().size(); ++i) {
    const Regs& r = fake.video_calls()[i];
    // Other video requests, such as the mode query for the page, are passed over.
    if (r.ah() == 0x01 || r.ah() == 0x02) cursor_calls.push_back(r);
  }
  ASSERT_EQ(cursor_calls.size(), std::size(expected));
  for (std::size_t i = 0; i < cursor_calls.size(); ++i) {
    const Regs& r = cursor_calls[i];
    EXPECT_EQ(r.ah(), expected[i].function) << i;
    if (r.ah() == 0x01) {
      EXPECT_EQ(r.ch(), expected[i].ch_or_row) << i;
      EXPECT_EQ(r.cl(), expected[i].cl_or_column) << i;
    } else {
      EXPECT_EQ(r.bh(), 0) << i;
      EXPECT_EQ(r.dh(), expected[i].ch_or_row) << i;
      EXPECT_EQ(r.dl(), expected[i].cl_or_column) << i;
    }
  }
  EXPECT_TRUE(fake.video.cursor().hidden());
}

}  // namespace
}  // namespace zembench
