#pragma once
// The seven entries of the menu, in the order both editions show them: the
// letter that selects an entry, the menu line (code page 437, "ö" is byte
// 94h) and what the entry does.
#include <array>
#include <cstddef>
#include <string_view>

#include "catalog/benchmark_list.h"

namespace zembench {

// The six benchmarks come first, as catalog/benchmark_list.h lists them; their
// position in the menu is their slot in each edition's kernel table.
enum class MenuChoice {
  kInteger = static_cast<int>(Benchmark::kInteger),
  kReal = static_cast<int>(Benchmark::kReal),
  kTrigonometric = static_cast<int>(Benchmark::kTrigonometric),
  kTextOutput = static_cast<int>(Benchmark::kTextOutput),
  kPixelGraphics = static_cast<int>(Benchmark::kPixelGraphics),
  kFileWriting = static_cast<int>(Benchmark::kFileWriting),
  kQuit,
};
static_assert(static_cast<std::size_t>(MenuChoice::kQuit) == kBenchmarkCount);

struct MenuEntry {
  char letter;
  std::string_view line;
  MenuChoice choice;
};

inline constexpr std::array<MenuEntry, 7> kMenuEntries = {{
    {letter_of(Benchmark::kInteger), " (I)nteger-Rechnung", MenuChoice::kInteger},
    {letter_of(Benchmark::kReal), " (R)eal-Rechnung", MenuChoice::kReal},
    {letter_of(Benchmark::kTrigonometric), " (T)rigonometrisches", MenuChoice::kTrigonometric},
    {letter_of(Benchmark::kTextOutput), " Te(X)tausgabe", MenuChoice::kTextOutput},
    {letter_of(Benchmark::kPixelGraphics), " (G)rafikausgabe", MenuChoice::kPixelGraphics},
    {letter_of(Benchmark::kFileWriting), " Test(F)ile schreiben", MenuChoice::kFileWriting},
    {'A', " (A)ufh\x94ren", MenuChoice::kQuit},
}};

constexpr std::size_t kernel_slot(MenuChoice choice) { return static_cast<std::size_t>(choice); }

}  // namespace zembench
