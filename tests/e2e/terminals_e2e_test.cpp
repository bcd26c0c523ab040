// Edition 1 in the terminals people have: a window of 80 x 24, a terminal
// type this machine has no description for, a dumb terminal, output to a
// pipe or a file while the keys come from the terminal, a locale without
// UTF-8, and the picture of the graphics benchmark.  Each runs in a tmux
// pane; the screen is read after each step.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace zembench::e2e {
namespace {

using Rows = std::vector<std::string>;

const std::string kPrompt = "Kennbuchstaben des Benchmarks eingeben: ";
// The prompt row as the terminal shows it, without its trailing blank.
const std::string kPromptShown = "Kennbuchstaben des Benchmarks eingeben:";
const char* const kTimeRow = R"([ -][0-9]*\.?[0-9]+(E[+-][0-9]{3})?  Sekunden)";

std::string zembench1() { return program_from_environment("ZEMBENCH1"); }

int row_index(const Rows& rows, const std::string& text) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == text) return static_cast<int>(i);
  }
  return -1;
}

bool row_is(const Rows& rows, std::size_t index, const std::string& text) {
  return rows.size() > index && rows[index] == text;
}

bool shows(const Rows& rows, const std::string& text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

bool cursor_comes_to(TmuxTerminal& terminal, int column, int row) {
  return wait_until(
      [&] {
        const CursorPosition c = terminal.cursor();
        return c.column == column && c.row == row;
      },
      5s);
}

// At the menu, G chosen: waits until the inside of the square shows
// (braille cells with all eight dots).
void choose_the_picture(TmuxTerminal& terminal) {
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return shows(r, kPromptShown); }))
      << terminal.dump();
  terminal.type("g");
  terminal.send_keys({"Enter"});
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return shows(r, "\u28ff"); }))
      << terminal.dump();
}

// The program in the pane's shell, then its exit status and the terminal's
// modes written to a file, and the pane stays.
std::string command(const std::string& run, const std::filesystem::path& stty_file) {
  return run + "; status=$?; stty -a > " + shell_quote(stty_file.string()) +
         "; echo \"[exit $status]\"; exec sleep 600";
}

bool line_mode_is_back(const std::filesystem::path& stty_file) {
  const std::string settings = file_text(stty_file);
  return std::regex_search(settings, std::regex(R"((^|[\s;])echo([\s;]|$))")) &&
         std::regex_search(settings, std::regex(R"((^|[\s;])icanon([\s;]|$))"));
}

// The time rows of a transcript replaced, so that two runs compare.
std::string without_times(const std::string& transcript) {
  return std::regex_replace(transcript, std::regex(std::string(kTimeRow) + "\n"), "<time>\n");
}

class Terminals : public ::testing::Test {
 protected:
  void SetUp() override {
    if (zembench1().empty()) GTEST_SKIP() << "ZEMBENCH1 names the program under test";
    RunOptions probe;
    probe.argv = {"tmux", "-V"};
    probe.timeout = 10s;
    if (!run_program(probe).exited) GTEST_SKIP() << "tmux is not available";
  }
  // A letter typed at the prompt on the row shows there with the cursor
  // behind it; then it is erased and the program quits.
  void type_at_the_prompt_and_quit(TmuxTerminal& terminal, int row) {
    terminal.type("i");
    EXPECT_TRUE(terminal.wait_for_screen([row](const Rows& r) {
      return row_is(r, static_cast<std::size_t>(row), kPrompt + "i");
    })) << terminal.dump();
    EXPECT_TRUE(cursor_comes_to(terminal, 41, row)) << terminal.dump();
    terminal.send_keys({"BSpace"});
    quit(terminal);
  }
  void quit(TmuxTerminal& terminal) {
    terminal.type("a");
    terminal.send_keys({"Enter"});
    EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return shows(r, "[exit 0]"); }))
        << terminal.dump();
  }
  TempDir dir_;
};

// 24 lines show the whole print window: the prompt after the start and
// after the 1000 lines of X, with the cursor behind it, and no message.
TEST_F(Terminals, EightyByTwentyFourShowsThePromptAndTheCursor) {
  TmuxTerminal terminal(command(shell_quote(zembench1()), dir_.path() / "stty"), 80, 24);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_is(r, 10, kPromptShown); }))
      << terminal.dump();
  EXPECT_TRUE(cursor_comes_to(terminal, 40, 10)) << terminal.dump();

  terminal.type("x");
  terminal.send_keys({"Enter"});
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return row_is(r, 23, kPromptShown) && shows(r, "Sekunden");
  })) << terminal.dump();
  const Rows rows = terminal.screen();
  EXPECT_EQ(rows[8], "1234567890qwertyuiop 1000") << terminal.dump();
  EXPECT_EQ(rows[9], "Finish") << terminal.dump();
  EXPECT_TRUE(row_matches(rows[11], kTimeRow)) << terminal.dump();
  EXPECT_EQ(rows[21], " (A)ufh\xC3\xB6ren") << terminal.dump();
  EXPECT_EQ(rows[22], "") << terminal.dump();
  EXPECT_FALSE(shows(rows, "too small")) << terminal.dump();
  EXPECT_TRUE(cursor_comes_to(terminal, 40, 23)) << terminal.dump();
  EXPECT_TRUE(terminal.cursor_visible());

  type_at_the_prompt_and_quit(terminal, 23);
}

// Ctrl+J sends LF, which the line editor ignores like the other control
// codes: only Enter completes the line.  Had it ended the line, the "r"
// typed after it would stand alone on the next prompt row.
TEST_F(Terminals, CtrlJDoesNotCompleteTheLine) {
  TmuxTerminal terminal(command(shell_quote(zembench1()), dir_.path() / "stty"));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_is(r, 10, kPromptShown); }))
      << terminal.dump();
  terminal.type("q");
  terminal.send_keys({"C-j"});
  terminal.type("r");
  EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_is(r, 10, kPrompt + "qr"); }))
      << terminal.dump();
  EXPECT_FALSE(shows(terminal.screen(), "start")) << terminal.dump();
  terminal.send_keys({"BSpace", "BSpace"});
  quit(terminal);
}

// A terminal type without a description here, or none: the program names
// the type it uses instead on standard error, once, and runs full-screen.
TEST_F(Terminals, AnUnknownTerminalTypeFallsBackToACompatibleOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"TERM=xterm-kitty",
       "zembench1: no terminal description for TERM=xterm-kitty here; using xterm-256color\n"},
      {"env -u TERM", "zembench1: TERM is not set; using xterm-256color\n"},
      {"TERM=", "zembench1: TERM is empty; using xterm-256color\n"},
  };
  for (const auto& [setting, message] : cases) {
    SCOPED_TRACE(setting);
    const std::filesystem::path err = dir_.path() / "err";
    TmuxTerminal terminal(command(
        std::string(setting) + " " + shell_quote(zembench1()) + " 2> " + shell_quote(err.string()),
        dir_.path() / "stty"));
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
      return row_is(r, 0, "ZEM-Benchmarks in Turbo-BASIC") && row_is(r, 10, kPromptShown);
    })) << terminal.dump();
    EXPECT_TRUE(cursor_comes_to(terminal, 40, 10)) << terminal.dump();
    EXPECT_TRUE(terminal.cursor_visible());
    quit(terminal);
    EXPECT_EQ(file_text(err), message);
    EXPECT_TRUE(line_mode_is_back(dir_.path() / "stty"));
  }
}

// Where no full screen is possible, the prompt still shows before the
// program waits, with what is typed behind it.
struct LineModeCase {
  const char* name;
  std::string run;        // "@" stands for the program
  bool transcript_shown;  // the transcript reaches the terminal too
};

// The case's command line, with edition 1 put in for "@".
std::string line_mode_command(const LineModeCase& c, const std::filesystem::path& stty_file) {
  std::string run = c.run;
  run.replace(run.find('@'), 1, shell_quote(zembench1()));
  return command(run, stty_file);
}

// The row the prompt appears on, once it does; -1 when it never does.
int wait_for_prompt_row(TmuxTerminal& terminal) {
  if (!terminal.wait_for_screen([](const Rows& r) { return row_index(r, kPromptShown) >= 0; })) {
    return -1;
  }
  return row_index(terminal.screen(), kPromptShown);
}

TEST_F(Terminals, WithoutFullScreenThePromptShowsBeforeTheFirstKey) {
  const std::string transcript = (dir_.path() / "transcript").string();
  const LineModeCase cases[] = {
      {"a dumb terminal", "TERM=dumb @", true},
      {"output to tee", "@ | tee " + shell_quote(transcript), true},
      {"output to a file", "@ > " + shell_quote(transcript), false},
  };
  for (const LineModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxTerminal terminal(line_mode_command(c, dir_.path() / "stty"));
    ASSERT_TRUE(terminal.started());
    const int prompt_row = wait_for_prompt_row(terminal);
    ASSERT_GE(prompt_row, 0) << terminal.dump();
    EXPECT_TRUE(cursor_comes_to(terminal, 40, prompt_row)) << terminal.dump();

    terminal.type("xi");
    EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) {
      return row_index(r, kPrompt + "xi") >= 0;
    })) << terminal.dump();
    terminal.send_keys({"BSpace", "BSpace"});
    terminal.type("i");
    EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) {
      return row_index(r, kPrompt + "i") >= 0;
    })) << terminal.dump();
    terminal.send_keys({"Enter"});
    // The next prompt: below the result, or in the place of the typed row
    // when the terminal shows nothing else.
    EXPECT_TRUE(terminal.wait_for_screen([&](const Rows& r) {
      const int at = row_index(r, kPromptShown);
      if (!c.transcript_shown) return at == prompt_row && row_index(r, kPrompt + "i") < 0;
      return at > prompt_row && shows(r, "Sekunden");
    })) << terminal.dump();
    quit(terminal);
    EXPECT_TRUE(line_mode_is_back(dir_.path() / "stty"));
  }
}

// Without the full screen the keys still come from the terminal: the left
// arrow erases a character as Backspace does, the other keys of the cursor
// block and the function keys are ignored, and Esc alone empties the line.
TEST_F(Terminals, WithoutFullScreenTheTerminalsKeysEditTheLine) {
  const std::string transcript = (dir_.path() / "transcript").string();
  const LineModeCase cases[] = {
      {"a dumb terminal", "TERM=dumb @", true},
      {"output to tee", "@ | tee " + shell_quote(transcript), true},
  };
  struct Step {
    std::vector<std::string> keys;  // tmux key names; a leading "-l" types literally
    std::string typed;
  };
  const Step steps[] = {
      {{"-l", "xyz"}, "xyz"},
      {{"Left"}, "xy"},
      {{"F1", "F5", "Right", "Up", "Home", "End", "DC", "PPage"}, "xy"},
      {{"-l", "ab"}, "xyab"},
      {{"Left", "Left"}, "xy"},
      {{"Escape"}, ""},
      {{"-l", "i"}, "i"},
      {{"Escape"}, ""},
  };
  for (const LineModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxTerminal terminal(line_mode_command(c, dir_.path() / "stty"));
    ASSERT_TRUE(terminal.started());
    const int prompt_row = wait_for_prompt_row(terminal);
    ASSERT_GE(prompt_row, 0) << terminal.dump();
    for (const Step& step : steps) {
      if (step.keys[0] == "-l") {
        terminal.type(step.keys[1]);
      } else {
        terminal.send_keys(step.keys);
      }
      const std::string row = step.typed.empty() ? kPromptShown : kPrompt + step.typed;
      EXPECT_TRUE(terminal.wait_for_screen([&](const Rows& r) {
        return row_is(r, static_cast<std::size_t>(prompt_row), row);
      })) << step.keys.back()
          << "\n"
          << terminal.dump();
      EXPECT_TRUE(cursor_comes_to(terminal, 40 + static_cast<int>(step.typed.size()), prompt_row))
          << step.keys.back() << "\n"
          << terminal.dump();
    }
    quit(terminal);
    EXPECT_TRUE(line_mode_is_back(dir_.path() / "stty"));
  }
}

// The transcript in the file is the one the same keys from a pipe give:
// nothing of the row shown on the terminal is in it.
TEST_F(Terminals, TheTranscriptKeepsItsBytesWhileThePromptShowsOnTheTerminal) {
  const std::filesystem::path transcript = dir_.path() / "transcript";
  TmuxTerminal terminal(command(shell_quote(zembench1()) + " > " + shell_quote(transcript.string()),
                                dir_.path() / "stty"));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_is(r, 0, kPromptShown); }))
      << terminal.dump();
  terminal.type("xy");
  terminal.send_keys({"BSpace", "BSpace"});
  terminal.type("i");
  terminal.send_keys({"Enter"});
  quit(terminal);

  RunOptions piped;
  piped.argv = {zembench1()};
  piped.input = "i\na\n";
  piped.cwd = dir_.path();
  const RunResult reference = run_program(piped);
  ASSERT_TRUE(reference.exited);
  const std::string written = file_text(transcript);
  EXPECT_EQ(without_times(written), without_times(reference.out));
  EXPECT_EQ(written.find('\b'), std::string::npos);
}

// In the C locale the menu's "ö" shows as "o", and every row keeps its
// columns: the prompt still ends in column 40.
TEST_F(Terminals, ALocaleWithoutUtf8KeepsEveryColumn) {
  // The full screen, and the transcript with its typed row at a dumb
  // terminal: the same rows in the same places.
  for (const char* terminal_type : {"", "TERM=dumb "}) {
    SCOPED_TRACE(terminal_type);
    TmuxTerminal terminal(
        command(std::string(terminal_type) + "LANG=C LC_ALL=C " + shell_quote(zembench1()),
                dir_.path() / "stty"));
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_is(r, 10, kPromptShown); }))
        << terminal.dump();
    const Rows rows = terminal.screen();
    EXPECT_EQ(rows[8], " (A)ufhoren") << terminal.dump();
    EXPECT_EQ(rows[2], " (I)nteger-Rechnung") << terminal.dump();
    EXPECT_TRUE(cursor_comes_to(terminal, 40, 10)) << terminal.dump();
    type_at_the_prompt_and_quit(terminal, 10);
  }
}

// Edition 2 writes its console to the terminal: in the C locale too each
// byte is one column, "o" for the menu's "ö".
TEST_F(Terminals, Edition2InALocaleWithoutUtf8KeepsEveryColumn) {
  const std::string zembench2 = program_from_environment("ZEMBENCH2");
  if (zembench2.empty()) GTEST_SKIP() << "ZEMBENCH2 names the program under test";
  TmuxTerminal terminal(command("LANG=C LC_ALL=C " + shell_quote(zembench2), dir_.path() / "stty"));
  ASSERT_TRUE(terminal.started());
  const std::string prompt = " Kennbuchstaben des Benchmarks eingeben:";
  ASSERT_TRUE(terminal.wait_for_screen([&](const Rows& r) { return row_is(r, 11, prompt); }))
      << terminal.dump();
  const Rows rows = terminal.screen();
  EXPECT_EQ(rows[9], " (A)ufhoren") << terminal.dump();
  EXPECT_EQ(rows[3], " (I)nteger-Rechnung") << terminal.dump();
  EXPECT_TRUE(cursor_comes_to(terminal, 42, 11)) << terminal.dump();
  quit(terminal);
}

std::string repeated(const std::string& glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

// The benchmark's square as the picture shows it: `rows` rows of `columns`
// cells from the top-left corner, the first, inner and last rows of the
// glyphs given, and nothing else on the screen.
bool shows_only_the_square(const Rows& r, int columns, int rows, const std::string& top,
                           const std::string& inner, const std::string& bottom) {
  for (int i = 0; i < static_cast<int>(r.size()); ++i) {
    const std::string& glyph = i == 0 ? top : i == rows - 1 ? bottom : inner;
    if (r[static_cast<std::size_t>(i)] != (i < rows ? repeated(glyph, columns) : "")) return false;
  }
  return true;
}

// A resize while the picture is held draws the picture again at the new
// size, and nothing of the old one stays: grown to 100 x 30, the square is
// 13 cells wide and 16 rows high (at 80 x 25 it was 11 by 13), the empty
// part of the picture is blank, and the text screen follows as ever.
TEST_F(Terminals, AResizeDuringThePictureHoldDrawsThePictureAgain) {
  for (const char* variable : {"ZEMBENCH1", "ZEMBENCH2"}) {
    SCOPED_TRACE(variable);
    const std::string program = program_from_environment(variable);
    ASSERT_FALSE(program.empty()) << variable;
    TmuxTerminal terminal(
        command("ZEMBENCH_PICTURE_MS=6000 " + shell_quote(program), dir_.path() / "stty"));
    ASSERT_TRUE(terminal.started());
    choose_the_picture(terminal);
    if (HasFatalFailure()) return;
    terminal.resize(100, 30);
    EXPECT_TRUE(terminal.wait_for_screen(
        [](const Rows& r) {
          return r.size() == 30 && shows_only_the_square(r, 13, 16, "\u28f6", "\u28ff", "\u2809");
        },
        3s))
        << terminal.dump();
    EXPECT_TRUE(terminal.wait_for_screen(
        [](const Rows& r) { return row_is(r, 0, "Finish") && shows(r, kPromptShown); }, 15s))
        << terminal.dump();
    quit(terminal);
  }
}

// Whether any row holds a braille pattern (U+2800 to U+28FF, E2 A0 80 to
// E2 A3 BF in UTF-8).
bool shows_braille(const Rows& rows) {
  for (const std::string& row : rows) {
    for (std::size_t i = 0; i + 2 < row.size(); ++i) {
      const auto lead = static_cast<unsigned char>(row[i]);
      const auto next = static_cast<unsigned char>(row[i + 1]);
      if (lead == 0xE2 && next >= 0xA0 && next <= 0xA3) return true;
    }
  }
  return false;
}

// The text screen after G: "Finish" on top, the time and the menu below,
// nothing of the picture anywhere, and the rows below the 25th empty.
bool shows_the_text_after_the_picture(const Rows& r) {
  if (!row_is(r, 0, "Finish") || !shows(r, kPromptShown) || shows_braille(r)) return false;
  for (std::size_t i = 25; i < r.size(); ++i) {
    if (!r[i].empty()) return false;
  }
  return true;
}

// The text rows of a screen with its times replaced, to compare two screens.
Rows text_rows(const Rows& r) {
  Rows rows(r.begin(), r.begin() + std::min<std::ptrdiff_t>(25, std::ssize(r)));
  for (std::string& row : rows) {
    if (row_matches(row, kTimeRow)) row = "<time>";
  }
  return rows;
}

// Edition 1 in a terminal larger than its screen: a picture, the text, the
// text again after a resize, a second picture (from a text screen that the
// text benchmark filled) and the text again.  Each text screen after a
// picture is the same, and nothing of a picture or of the text before it
// stays anywhere in the terminal.
TEST_F(Terminals, PictureTextResizeAndPictureAgainLeaveNothingBehind) {
  TmuxTerminal terminal(
      command("ZEMBENCH_PICTURE_MS=200 " + shell_quote(zembench1()), dir_.path() / "stty"), 100,
      30);
  ASSERT_TRUE(terminal.started());
  choose_the_picture(terminal);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(terminal.wait_for_screen(shows_the_text_after_the_picture, 15s)) << terminal.dump();
  const Rows after_first = text_rows(terminal.screen());

  terminal.resize(90, 28);
  ASSERT_TRUE(terminal.wait_for_screen(
      [&](const Rows& r) {
        return r.size() == 28 && shows_the_text_after_the_picture(r) && text_rows(r) == after_first;
      },
      5s))
      << terminal.dump();

  terminal.type("x");
  terminal.send_keys({"Enter"});
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return row_is(r, 8, "1234567890qwertyuiop 1000") && shows(r, kPromptShown);
  })) << terminal.dump();

  terminal.type("g");
  terminal.send_keys({"Enter"});
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) {
    return shows(r, "\u28ff") && !shows(r, "1234567890qwertyuiop") && !shows(r, kPromptShown);
  })) << terminal.dump();
  ASSERT_TRUE(terminal.wait_for_screen(
      [&](const Rows& r) {
        return shows_the_text_after_the_picture(r) && text_rows(r) == after_first;
      },
      15s))
      << terminal.dump();
  quit(terminal);
}

// What the dynamic loader wrote about the files it loaded (LD_DEBUG=files)
// into the logs whose names start with `prefix`, one per process.
std::string loader_log(const std::filesystem::path& prefix) {
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(prefix.parent_path())) {
    if (entry.path().filename().string().starts_with(prefix.filename().string())) {
      text += file_text(entry.path());
    }
  }
  return text;
}

// Through pipes neither program maps curses; edition 1 in a terminal does,
// where the build loads it rather than links it.  A static program maps no
// library at all.
TEST_F(Terminals, CursesIsMappedOnlyWhenATerminalIsDriven) {
  for (const char* variable : {"ZEMBENCH1", "ZEMBENCH2"}) {
    SCOPED_TRACE(variable);
    const std::string program = program_from_environment(variable);
    ASSERT_FALSE(program.empty()) << variable;
    if (!started_by_dynamic_loader(program)) GTEST_SKIP() << "the programs are static";
    RunOptions options;
    options.argv = {program};
    options.input = "a\r";
    options.env["LD_DEBUG"] = "files";
    options.env["LD_DEBUG_OUTPUT"] = (dir_.path() / (std::string(variable) + "-pipes")).string();
    const RunResult result = run_program(options);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << result.err;
    const std::string log = loader_log(dir_.path() / (std::string(variable) + "-pipes"));
    EXPECT_NE(log.find("libc.so.6"), std::string::npos) << "the loader wrote its log";
    EXPECT_EQ(log.find("libncursesw"), std::string::npos) << log;
    EXPECT_EQ(log.find("libtinfo"), std::string::npos) << log;
  }

  const std::filesystem::path prefix = dir_.path() / "terminal";
  TmuxTerminal terminal(command("LD_DEBUG=files LD_DEBUG_OUTPUT=" + shell_quote(prefix.string()) +
                                    " " + shell_quote(zembench1()),
                                dir_.path() / "stty"));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return shows(r, kPromptShown); }))
      << terminal.dump();
  quit(terminal);
  const std::string log = loader_log(prefix);
  if (log.find("libncursesw") == std::string::npos) GTEST_SKIP() << "curses is linked in";
  EXPECT_NE(log.find("dynamically loaded"), std::string::npos) << "loaded, not linked: " << log;
}

// The picture in a UTF-8 locale and in one without braille (LANG=C): the
// square of braille or of "#", and blanks around it, in both editions; the
// text cursor is hidden while the picture shows and back at the prompt.
TEST_F(Terminals, ThePictureShowsInEveryLocaleWithTheCursorHidden) {
  struct Case {
    const char* variable;
    const char* locale;
    std::string top, inner, bottom;
  };
  const Case cases[] = {
      {"ZEMBENCH1", "", "\u28ff", "\u28ff", "\u283f"},
      {"ZEMBENCH2", "", "\u28ff", "\u28ff", "\u283f"},
      {"ZEMBENCH1", "LANG=C LC_ALL=C ", "#", "#", "#"},
      {"ZEMBENCH2", "LANG=C LC_ALL=C ", "#", "#", "#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " " + c.locale);
    const std::string program = program_from_environment(c.variable);
    ASSERT_FALSE(program.empty()) << c.variable;
    TmuxTerminal terminal(
        command(std::string(c.locale) + "ZEMBENCH_PICTURE_MS=4000 " + shell_quote(program),
                dir_.path() / "stty"));
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return shows(r, kPromptShown); }))
        << terminal.dump();
    terminal.type("g");
    terminal.send_keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_screen([&](const Rows& r) {
      return shows_only_the_square(r, 11, 13, c.top, c.inner, c.bottom);
    })) << terminal.dump();
    EXPECT_FALSE(terminal.cursor_visible()) << "the cursor beside the picture";
    EXPECT_TRUE(terminal.wait_for_screen(
        [](const Rows& r) { return row_is(r, 0, "Finish") && shows(r, kPromptShown); }, 15s))
        << terminal.dump();
    EXPECT_TRUE(terminal.cursor_visible());
    quit(terminal);
  }
}

// A typed character that code page 437 lacks is a character to edition 2
// all the same: it runs nothing and the time of the empty cycle follows,
// with the menu again.
TEST_F(Terminals, Edition2AnswersACharacterCodePage437LacksWithAnEmptyCycle) {
  const std::string zembench2 = program_from_environment("ZEMBENCH2");
  if (zembench2.empty()) GTEST_SKIP() << "ZEMBENCH2 names the program under test";
  TmuxTerminal terminal(command(shell_quote(zembench2), dir_.path() / "stty"), 80, 40);
  ASSERT_TRUE(terminal.started());
  const std::string prompt = " Kennbuchstaben des Benchmarks eingeben:";
  ASSERT_TRUE(terminal.wait_for_screen([&](const Rows& r) { return row_is(r, 11, prompt); }))
      << terminal.dump();
  terminal.type("\u20ac");
  terminal.send_keys({"Enter"});
  EXPECT_TRUE(terminal.wait_for_screen([&](const Rows& r) {
    for (std::size_t i = 12; i + 1 < r.size(); ++i) {
      if (row_matches(r[i], R"( -?[0-9]+\.[0-9]{2} Sekunden)"))
        return shows(Rows(r.begin() + i, r.end()), "eingeben:");
    }
    return false;
  })) << terminal.dump();
  quit(terminal);
}

// A dumb terminal cannot be cleared or have its cursor placed: edition 2
// sends it its console bytes alone, as to a pipe, and no control sequence
// of the picture or of the mode sets.
TEST_F(Terminals, Edition2AtADumbTerminalSendsNoControlSequences) {
  const std::string zembench2 = program_from_environment("ZEMBENCH2");
  if (zembench2.empty()) GTEST_SKIP() << "ZEMBENCH2 names the program under test";
  const std::filesystem::path sent = dir_.path() / "sent";
  TmuxTerminal terminal(
      command("sleep 1; TERM=dumb " + shell_quote(zembench2), dir_.path() / "stty"));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.record_output(sent));
  const std::string prompt = " Kennbuchstaben des Benchmarks eingeben:";
  ASSERT_TRUE(terminal.wait_for_screen([&](const Rows& r) { return shows(r, prompt); }))
      << terminal.dump();
  terminal.type("g");
  terminal.send_keys({"Enter"});
  ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return shows(r, "Finish"); }))
      << terminal.dump();
  quit(terminal);
  const std::string bytes = file_text(sent);
  EXPECT_NE(bytes.find("Finish"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << bytes;
}

// The picture of G stays on the screen for the hold (2 s here), and the
// time printed after it does not contain the hold.
struct PictureCase {
  const char* name;
  const char* variable;
  const char* time_row;
};

TEST_F(Terminals, ThePictureStaysWithoutLengtheningTheMeasuredTime) {
  const PictureCase cases[] = {
      {"edition 1", "ZEMBENCH1", kTimeRow},
      {"edition 2", "ZEMBENCH2", R"( -?[0-9]+\.[0-9]{2} Sekunden)"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = program_from_environment(c.variable);
    ASSERT_FALSE(program.empty()) << c.variable;
    TmuxTerminal terminal(
        command("ZEMBENCH_PICTURE_MS=2000 " + shell_quote(program), dir_.path() / "stty"));
    ASSERT_TRUE(terminal.started());
    const auto chosen = std::chrono::steady_clock::now();
    choose_the_picture(terminal);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(terminal.wait_for_screen(
        [](const Rows& r) {
          return row_is(r, 0, "Finish") && shows(r, kPromptShown) && !shows(r, "\u28ff");
        },
        15s))
        << terminal.dump();
    const double seen_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count();
    const Rows rows = terminal.screen();
    ASSERT_TRUE(row_matches(rows[2], c.time_row)) << terminal.dump();
    const double seconds = std::stod(rows[2].substr(0, rows[2].find("Sekunden")));
    // Everything the program did from the key to the time row lies inside
    // what the test saw, the hold with it; so a time without the hold
    // leaves room for the whole hold beside it, however slow the machine,
    // while a time with it does not.  The slack covers edition 1's clock
    // tick.  How long G takes on a terminal is measured in the programs
    // benchmark.
    constexpr double kHold_seconds = 2.0, kTick_seconds = 0.1;
    EXPECT_LE(seconds + kHold_seconds, seen_seconds + kTick_seconds)
        << rows[2] << " of " << seen_seconds << " s seen";
    quit(terminal);
  }
}

// After G the mode set leaves an empty screen with the cursor at the top,
// and A ends the program there: the shell's next line comes at the top on
// a terminal with an alternate screen to go back to, on one without
// (vt100) and inside GNU screen, which ignores the alternate screen.
TEST_F(Terminals, AfterThePictureAndQuitTheShellGoesOnAtTheTop) {
  struct ExitCase {
    const char* name;
    std::string run;  // the pane's command; @ stands for the program
  };
  const std::filesystem::path screen_rc = dir_.path() / "screenrc";
  // Without autodetach, screen ends with its window when the tmux server
  // that holds it is killed, instead of staying detached for the sleep.
  std::ofstream(screen_rc) << "startup_message off\nautodetach off\n";
  std::vector<ExitCase> cases = {
      {"an alternate screen", "TERM=xterm-256color @; echo '[exit '$?']'; exec sleep 600"},
      {"no alternate screen", "TERM=vt100 @; echo '[exit '$?']'; exec sleep 600"},
  };
  RunOptions probe;
  probe.argv = {"screen", "-v"};
  probe.timeout = 10s;
  if (run_program(probe).exited) {
    cases.push_back({"GNU screen", "exec screen -c " + shell_quote(screen_rc.string()) +
                                       " sh -c \"@; echo '[exit '\\$?']'; exec sleep 600\""});
  }
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string run = c.run;
    run.replace(run.find('@'), 1, shell_quote(zembench1()));
    TmuxTerminal terminal(run);
    ASSERT_TRUE(terminal.started());
    choose_the_picture(terminal);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(terminal.wait_for_screen([](const Rows& r) { return row_is(r, 0, "Finish"); }))
        << terminal.dump();
    terminal.type("a");
    terminal.send_keys({"Enter"});
    EXPECT_TRUE(terminal.wait_for_screen([](const Rows& r) { return shows(r, "[exit 0]"); }))
        << terminal.dump();
    EXPECT_EQ(terminal.screen()[0], "[exit 0]") << terminal.dump();
  }
}

}  // namespace
}  // namespace zembench::e2e
