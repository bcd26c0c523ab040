#pragma once
// The six benchmarks as the report names them, and the parsing of a list
// of their menu letters.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/benchmark_list.h"

namespace zembench::report {

// The benchmarks and their letters are the programs' own (catalog/benchmark_list.h);
// the report adds a title to each.
using zembench::Benchmark;

struct BenchmarkInfo {
  Benchmark id;
  char letter;        // the menu letter
  const char* title;  // what it measures, for headings
};

inline constexpr std::array<BenchmarkInfo, kBenchmarkCount> kBenchmarks{{
    {Benchmark::kInteger, letter_of(Benchmark::kInteger), "integer arithmetic, 10000 passes"},
    {Benchmark::kReal, letter_of(Benchmark::kReal), "real arithmetic, 10000 passes"},
    {Benchmark::kTrigonometric, letter_of(Benchmark::kTrigonometric),
     "transcendental functions, 1000 passes"},
    {Benchmark::kTextOutput, letter_of(Benchmark::kTextOutput), "text output, 1000 lines"},
    {Benchmark::kPixelGraphics, letter_of(Benchmark::kPixelGraphics),
     "pixel graphics, 10000 pixels"},
    {Benchmark::kFileWriting, letter_of(Benchmark::kFileWriting), "file writing, 1000 records"},
}};

// info() finds a benchmark by its position.
constexpr bool in_benchmark_order() {
  for (std::size_t i = 0; i < kBenchmarks.size(); ++i) {
    if (kernel_slot(kBenchmarks[i].id) != i) return false;
  }
  return true;
}
static_assert(in_benchmark_order());

const BenchmarkInfo& info(Benchmark b);
std::optional<Benchmark> benchmark_for_letter(char letter);  // either case

// "IRT", "xg": the benchmarks in the order given.  An unknown letter, a
// repeated one or an empty list is an error, described in error.
std::optional<std::vector<Benchmark>> parse_benchmark_letters(std::string_view letters,
                                                              std::string& error);

// The command name of one benchmark in one edition, "I edition 1": how the
// exports and the comparison identify a series.
std::string command_name(Benchmark b, int edition);

}  // namespace zembench::report
