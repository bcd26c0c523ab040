// Random key sequences through edition 1's line editor and selection rules
// on the test double.  After every key: the line holds at most 255
// characters, the print position stands right behind the echoed line, and
// the two cells a key can change (the last one of the line and the one
// behind it) show the line's end; after the last key the whole screen holds
// nothing but the prompt and the line.  Each pair of input
// bytes is one key (character code, scan code); a scan byte of FFh marks the
// end of the keyboard's input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "console/printer.h"
#include "platform/display.h"
#include "platform/fake/fake_pc.h"
#include "runtime/runtime_test_support.h"
#include "shell/basic_shell.h"
#include "shell/line_editor.h"
#include "shell/selection.h"

namespace {

constexpr std::string_view kPrompt = "Kennbuchstaben des Benchmarks eingeben: ";
constexpr int kColumns = 80;

void require(bool condition) {
  if (!condition) std::abort();
}

// What one key can change: the print position, the cell of the line's last
// character (an echo) and the one behind it (an erase).
void check_line_end(const zembench::FakePc& fake, const zembench::basic::StatementPrinter& printer,
                    const std::string& line) {
  const auto end = static_cast<int>(kPrompt.size() + line.size());
  require(printer.row() == end / kColumns);
  require(printer.column() == end % kColumns);
  const char last = line.empty() ? kPrompt.back() : line.back();
  require(fake.video.char_at((end - 1) / kColumns, (end - 1) % kColumns) ==
          static_cast<std::uint8_t>(last));
  require(fake.video.char_at(end / kColumns, end % kColumns) == ' ');
}

// The prompt and the line starting in the top-left corner, and blanks in
// every other cell of the text page (character bytes, attributes between).
void check_screen(const zembench::FakePc& fake, const zembench::basic::StatementPrinter& printer,
                  const std::string& line) {
  const std::string expected = std::string(kPrompt) + line;
  const std::span<const std::uint8_t> page = fake.video.text_page();
  constexpr std::size_t kBytesPerCell = 2;
  require(page.size() >= static_cast<std::size_t>(kColumns * zembench::kTextRows) * kBytesPerCell);
  for (std::size_t cell = 0; cell < static_cast<std::size_t>(kColumns * zembench::kTextRows);
       ++cell) {
    const char shown = static_cast<char>(page[cell * kBytesPerCell]);
    require(shown == (cell < expected.size() ? expected[cell] : ' '));
  }
  check_line_end(fake, printer, line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembench;
  test::Edition1 edition;
  FakePc& fake = edition.fake;
  basic::StatementPrinter& printer = edition.printer;
  basic::Basic& basic = edition.basic;
  printer.write_console_bytes(kPrompt);

  basic::LineEditor editor(basic);
  bool done = false;
  for (std::size_t i = 0; i + 1 < size && !done; i += 2) {
    const Key key{data[i], data[i + 1], data[i + 1] == 0xFF};
    done = editor.handle(key);
    require(editor.line().size() <= basic::kMaxLineLength);
    for (char c : editor.line()) require(c >= 32 && c <= 126);
    check_line_end(fake, printer, editor.line());
  }
  check_screen(fake, printer, editor.line());

  const std::string_view item = basic::selection_item(editor.line());
  require(item.size() <= editor.line().size());
  if (!item.empty()) {
    const std::string_view line = editor.line();
    require(item.data() >= line.data() && item.data() + item.size() <= line.data() + line.size());
  }
  const auto choice = basic::choice_for_selection(item);
  require(!choice || item.size() == 1);
  return 0;
}
