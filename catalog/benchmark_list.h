#pragma once
// The six benchmarks, in the order both editions' menus list them, with the
// letter that chooses each.  A benchmark's position is its slot in each
// edition's kernel table (kernels/kernels.h).
#include <array>
#include <cstddef>

namespace zembench {

enum class Benchmark { kInteger, kReal, kTrigonometric, kTextOutput, kPixelGraphics, kFileWriting };

inline constexpr std::size_t kBenchmarkCount = 6;

struct BenchmarkLetter {
  Benchmark id;
  char letter;  // the menu letter, upper case
};

inline constexpr std::array<BenchmarkLetter, kBenchmarkCount> kBenchmarkLetters{{
    {Benchmark::kInteger, 'I'},
    {Benchmark::kReal, 'R'},
    {Benchmark::kTrigonometric, 'T'},
    {Benchmark::kTextOutput, 'X'},
    {Benchmark::kPixelGraphics, 'G'},
    {Benchmark::kFileWriting, 'F'},
}};

constexpr std::size_t kernel_slot(Benchmark b) { return static_cast<std::size_t>(b); }
constexpr char letter_of(Benchmark b) { return kBenchmarkLetters[kernel_slot(b)].letter; }

}  // namespace zembench
