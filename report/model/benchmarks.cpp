/*
 * Finds benchmarks by value or by menu letter and turns a list of letters into benchmarks in the
 * order given, stopping with an error message at the first bad letter.
 */
#include "report/model/benchmarks.h"

#include <algorithm>

namespace zembench::report {

const BenchmarkInfo& info(Benchmark b) { return kBenchmarks[static_cast<std::size_t>(b)]; }

std::optional<Benchmark> benchmark_for_letter(char letter) {
  // Folds a to z by range, independent of the locale; other characters stay as they are.
  const char upper =
      (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (const BenchmarkInfo& i : kBenchmarks) {
    if (i.letter == upper) return i.id;
  }
  return std::nullopt;
}

std::optional<std::vector<Benchmark>> parse_benchmark_letters(std::string_view letters,
                                                              std::string& error) {
  if (letters.empty()) {
    error = "the list of benchmarks is empty (choose from IRTXGF)";
    return std::nullopt;
  }
  std::vector<Benchmark> chosen;
  for (char c : letters) {
    std::optional<Benchmark> b = benchmark_for_letter(c);
    if (!b) {
      error = std::string("unknown benchmark letter '") + c + "' (choose from IRTXGF)";
      return std::nullopt;
    }
    // Compares benchmarks, not characters, so "Ii" is a repeat as well, and the message names the
    // second letter, 'i'.
    if (std::find(chosen.begin(), chosen.end(), *b) != chosen.end()) {
      error = std::string("benchmark letter '") + c + "' is given twice";
      return std::nullopt;
    }
    chosen.push_back(*b);
  }
  return chosen;
}

std::string command_name(Benchmark b, int edition) {
  return std::string(1, info(b).letter) + " edition " + std::to_string(edition);
}

}  // namespace zembench::report
