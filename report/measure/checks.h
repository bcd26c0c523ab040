#pragma once
// What every run of a benchmark must leave behind, and the checks that
// compare a run's observations with it.  A run that fails a check yields
// no figure: the report stops with the problems found.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/model/benchmarks.h"

namespace zembench::report {

// The square of the graphics benchmark, as found in the mode-6 buffer.
struct PixelCount {
  int set_pixels = 0;         // set bits in the whole buffer
  int missing_in_square = 0;  // pixels of the square (1..100, 1..100) not set
};
PixelCount count_square_pixels(std::span<const std::uint8_t> mode6_buffer);

// What the report's display saw while the graphics benchmark ran: each
// time the adapter left mode 6 it counted the pixels.
struct PixelObservation {
  int mode6_exits = 0;
  PixelCount last{};
};

// What the report's DOS saw of the test file: how many files the run
// created, its size and content when its delete was asked for (what its
// writes stored, where its file pointer stood), and whether a file the run
// created is left afterwards.
struct FileObservation {
  int creates_seen = 0;
  int deletes_seen = 0;
  std::optional<std::uint64_t> size_before_delete;
  std::string_view content;  // at most the kept bytes of size_before_delete
  bool left_behind = false;
};

// Edition 1: the text screen after the run (25 rows, trailing blanks
// removed, code page 437 bytes), the printer's row, the column at each
// line advance, the video mode, and how often the kernel read the clock.
struct Edition1Observation {
  std::vector<std::string> screen;
  int print_row = 0;
  std::vector<int> line_columns;
  std::uint8_t video_mode = 3;
  int clock_reads = 0;
  PixelObservation pixels{};
  FileObservation file{};
};

// Edition 2: every byte the kernel wrote to standard output, and the
// video mode afterwards.
struct Edition2Observation {
  std::string console;
  std::uint8_t video_mode = 3;
  PixelObservation pixels{};
  FileObservation file{};
};

// The expected texts.
std::string expected_edition1_finish(Benchmark b);  // finish row, trailing blanks removed
std::string expected_edition1_text_line(int n);     // line n of the text benchmark, trimmed
const std::vector<int>& expected_edition1_line_columns(Benchmark b);
std::string expected_edition2_console(Benchmark b);
std::uint64_t expected_file_size(int edition);
// The test file's bytes: edition 1's 1000 records of the text and CR LF,
// edition 2's 1000 texts back to back.
const std::string& expected_file_content(int edition);
inline constexpr int kSquarePixels = 100 * 100;

// The problems found, empty for a correct run.
std::vector<std::string> check_edition1(Benchmark b, const Edition1Observation& seen);
std::vector<std::string> check_edition2(Benchmark b, const Edition2Observation& seen);

// Bytes shown for a message: printable ASCII as it is, CR, LF and the rest
// escaped.
std::string quoted(std::string_view bytes);

}  // namespace zembench::report
