#pragma once
// The six benchmarks as the report names them, and the parsing of a list
// of their menu letters.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembench::report {

enum class Benchmark { kInteger, kReal, kTrigonometric, kTextOutput, kPixelGraphics, kFileWriting };

struct BenchmarkInfo {
  Benchmark id;
  char letter;        // the menu letter
  const char* title;  // what it measures, for headings
};

inline constexpr std::array<BenchmarkInfo, 6> kBenchmarks{{
    {Benchmark::kInteger, 'I', "integer arithmetic, 10000 passes"},
    {Benchmark::kReal, 'R', "real arithmetic, 10000 passes"},
    {Benchmark::kTrigonometric, 'T', "transcendental functions, 1000 passes"},
    {Benchmark::kTextOutput, 'X', "text output, 1000 lines"},
    {Benchmark::kPixelGraphics, 'G', "pixel graphics, 10000 pixels"},
    {Benchmark::kFileWriting, 'F', "file writing, 1000 records"},
}};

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
