#pragma once
// The seven entries of the menu, in the order both editions show them: the
// letter that selects an entry, the menu line (code page 437, "ö" is byte
// 94h) and what the entry does.
#include <array>
#include <cstddef>
#include <string_view>

namespace zembench {

enum class MenuChoice {
  kInteger,
  kReal,
  kTrigonometric,
  kTextOutput,
  kPixelGraphics,
  kFileWriting,
  kQuit,
};

// The six benchmarks come first; their position in the menu is their slot in
// each edition's kernel table.
inline constexpr std::size_t kBenchmarkCount = 6;

struct MenuEntry {
  char letter;
  std::string_view line;
  MenuChoice choice;
};

inline constexpr std::array<MenuEntry, 7> kMenuEntries = {{
    {'I', " (I)nteger-Rechnung", MenuChoice::kInteger},
    {'R', " (R)eal-Rechnung", MenuChoice::kReal},
    {'T', " (T)rigonometrisches", MenuChoice::kTrigonometric},
    {'X', " Te(X)tausgabe", MenuChoice::kTextOutput},
    {'G', " (G)rafikausgabe", MenuChoice::kPixelGraphics},
    {'F', " Test(F)ile schreiben", MenuChoice::kFileWriting},
    {'A', " (A)ufh\x94ren", MenuChoice::kQuit},
}};

constexpr std::size_t kernel_slot(MenuChoice choice) { return static_cast<std::size_t>(choice); }

}  // namespace zembench
