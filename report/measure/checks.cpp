/*
 * Compares what a benchmark run left behind with what a correct run must leave, and words each
 * mismatch as a sentence. check_edition1 and check_edition2 collect these sentences in a vector
 * that stays empty for a correct run; the small helpers append to the same vector, so the order of
 * the calls is the order of the problems. The expected values come from functions that the checks
 * share with other callers, and the costly ones are built once and handed out by reference. The
 * pixel count works on a raw mode-6 buffer and is separate from the check that judges its result.
 */
#include "report/measure/checks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/display.h"

namespace zembench::report {
namespace {

// Both ends are included, so the square is 100 by 100 pixels and does not touch row or column 0.
constexpr int kSquareFirst = 1, kSquareLast = 100;
constexpr int kTextLines = 1000;
// The two texts differ in one letter, y against z at index 15, and both are 20 bytes long; the
// file sizes and line columns below depend on that length.
constexpr std::string_view kEdition1Text = "1234567890qwertyuiop";
constexpr std::string_view kEdition2Text = "1234567890qwertzuiop";
constexpr std::uint8_t kEdition1TextModeAfterGraphics = 2;
constexpr std::uint8_t kEdition2TextModeAfterGraphics = 3;
constexpr int kFileRecords = 1000;
constexpr std::string_view kLineEnd = "\r\n";

// "once", "twice", "3 times": how often something happened.
std::string times_text(int n) {
  return n == 1 ? "once" : n == 2 ? "twice" : std::to_string(n) + " times";
}

// A row outside the screen reads as empty. A print row of 0, for example, makes the finish row -1,
// which then shows up as a wrong line instead of an access outside the vector.
std::string row_or_empty(const std::vector<std::string>& screen, int row) {
  if (row < 0 || row >= static_cast<int>(screen.size())) return {};
  return screen[static_cast<std::size_t>(row)];
}

void expect_row(std::vector<std::string>& problems, const Edition1Observation& seen, int row,
                const std::string& expected, const char* what) {
  const std::string got = row_or_empty(seen.screen, row);
  if (got != expected) {
    problems.push_back(std::string(what) + " on screen row " + std::to_string(row) + " is " +
                       quoted(got) + ", expected " + quoted(expected));
  }
}

void check_pixels(std::vector<std::string>& problems, const PixelObservation& seen) {
  // The counts in seen.last describe the latest exit from mode 6. Without exactly one exit they
  // are no sound basis for a judgement, so the check stops here with one message.
  if (seen.mode6_exits != 1) {
    problems.push_back("the display left graphics mode 6 " + times_text(seen.mode6_exits) +
                       ", expected once");
    return;
  }
  // Both numbers are needed: a pixel set beside the square while one inside is missing still gives
  // a total of 10000, and a surplus pixel leaves nothing missing.
  if (seen.last.set_pixels != kSquarePixels || seen.last.missing_in_square != 0) {
    problems.push_back("the graphics screen held " + std::to_string(seen.last.set_pixels) +
                       " set pixels with " + std::to_string(seen.last.missing_in_square) +
                       " of the square missing, expected exactly the 10000 pixels of the square");
  }
}

// The first byte in which the test file differs, with the record it lies
// in (edition 1's records end in CR LF; edition 2's texts are 20 bytes).
std::string content_difference(std::string_view got, const std::string& want, int edition) {
  // The caller passes contents of equal size that are known to differ, so the position found lies
  // inside both strings and may be used as an index below.
  const auto diff = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
  const auto at = static_cast<std::size_t>(diff.first - want.begin());
  const std::size_t record =
      edition == 1 ? kEdition1Text.size() + kLineEnd.size() : kEdition2Text.size();
  // Integer division rounds down to the start of the record. Byte 12355 of edition 1 gives 12355 /
  // 22 = 561, so the record starts at 12342 and is reported as number 562.
  const std::size_t first = at / record * record;
  auto part = [&](std::string_view s) { return first < s.size() ? s.substr(first, record) : ""; };
  // Large enough for a 20-digit position: the text is then 45 characters plus the terminating
  // zero. The casts through unsigned char keep bytes from 80h up from being sign-extended into
  // eight hex digits.
  char bytes[48];
  std::snprintf(bytes, sizeof bytes, "byte %zu (%02Xh, expected %02Xh)", at,
                static_cast<unsigned>(static_cast<unsigned char>(got[at])),
                static_cast<unsigned>(static_cast<unsigned char>(want[at])));
  return "the test file differs from its expected content at " + std::string(bytes) +
         ", in record " + std::to_string(first / record + 1) + ": " + quoted(part(got)) +
         ", expected " + quoted(part(want));
}

// Deletion, size and content form one chain, because the content can only be judged once a size
// was seen and is right; at most one of them is reported. The number of files created and a file
// left behind are tested independently of that chain.
void check_file(std::vector<std::string>& problems, const FileObservation& seen, int edition) {
  const std::uint64_t want = expected_file_size(edition);
  if (seen.creates_seen != 1) {
    problems.push_back("the kernel created " + std::to_string(seen.creates_seen) +
                       " files, expected one test file");
  }
  if (seen.deletes_seen != 1 || !seen.size_before_delete) {
    problems.push_back("the test file was deleted " + times_text(seen.deletes_seen) +
                       " with a size seen, expected once");
  } else if (*seen.size_before_delete != want) {
    problems.push_back("the test file held " + std::to_string(*seen.size_before_delete) +
                       " bytes before its deletion, expected " + std::to_string(want));
  } else if (const std::string& content = expected_file_content(edition);
             seen.content.size() != content.size() ||
             std::memcmp(seen.content.data(), content.data(), content.size()) != 0) {
    // The sizes are compared before memcmp runs, which keeps it within both buffers. If they
    // differ here, the file had the right size but fewer of its bytes are available for
    // comparison.
    problems.push_back(seen.content.size() != content.size()
                           ? "only " + std::to_string(seen.content.size()) +
                                 " of the test file's " + std::to_string(want) + " bytes were seen"
                           : content_difference(seen.content, content, edition));
  }
  if (seen.left_behind) problems.push_back("the test file is left behind after the run");
}

// A kernel other than the file benchmark makes no file at all.
void check_no_file(std::vector<std::string>& problems, const FileObservation& seen) {
  if (seen.creates_seen != 0) {
    problems.push_back("the kernel created " + std::to_string(seen.creates_seen) +
                       (seen.creates_seen == 1 ? " file" : " files") + ", expected none" +
                       (seen.left_behind ? ", and left it behind" : ""));
  }
}

void check_mode(std::vector<std::string>& problems, std::uint8_t got, std::uint8_t want) {
  if (got != want) {
    problems.push_back("the video mode after the run is " + std::to_string(got) + ", expected " +
                       std::to_string(want));
  }
}

// The set bits of a buffer, eight bytes at a time.
template <typename Word>
int set_bits(std::span<const std::uint8_t> bytes) {
  int count = 0;
  std::size_t i = 0;
  // Whole words are taken while one still fits, and the rest is counted byte by byte: 19 bytes
  // make two 8-byte words and three single bytes. memcpy is used because the span need not be
  // aligned for Word.
  for (; i + sizeof(Word) <= bytes.size(); i += sizeof(Word)) {
    Word word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    count += std::popcount(word);
  }
  for (; i < bytes.size(); ++i) count += std::popcount(bytes[i]);
  return count;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The processor's own population count instruction, where it has one: a
// build for the baseline x86-64 would otherwise count bits in software.
[[gnu::target("popcnt")]] int set_bits_by_instruction(std::span<const std::uint8_t> bytes) {
  // The target attribute covers this function's own code, so the instruction is used where the
  // compiler inlines the template here.
  return set_bits<std::uint64_t>(bytes);
}

int count_set_bits(std::span<const std::uint8_t> bytes) {
  // The processor is asked once and the answer kept. The test must come before the call, since the
  // instruction would raise an illegal-instruction fault on a processor without it.
  static const bool has_instruction = __builtin_cpu_supports("popcnt");
  return has_instruction ? set_bits_by_instruction(bytes) : set_bits<std::uint64_t>(bytes);
}
#else
int count_set_bits(std::span<const std::uint8_t> bytes) { return set_bits<std::uint64_t>(bytes); }
#endif

// The pixels x = 1 to 100 of one row: the masks of the row's bytes 0 to 12.
constexpr std::size_t kSquareRowBytes = kSquareLast / 8 + 1;
// Built by the compiler from pixel_mask. Byte 0 gets pixels 1 to 7 (7Fh, without pixel 0), bytes 1
// to 11 are full, and byte 12 gets pixels 96 to 100 (F8h).
constexpr std::array<std::uint8_t, kSquareRowBytes> square_row_masks() {
  std::array<std::uint8_t, kSquareRowBytes> masks{};
  for (int x = kSquareFirst; x <= kSquareLast; ++x)
    masks[static_cast<std::size_t>(x / 8)] |= pixel_mask(x);
  return masks;
}

}  // namespace

// Quotes and backslashes are escaped too, so a shown "\r" is distinguishable from a backslash
// followed by r. The unsigned copy matters where char is signed: byte 94h would otherwise be
// negative and print with extra digits.
std::string quoted(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The total covers the whole buffer, and the missing pixels are found by holding each row's 13
// bytes against the masks. pixel_offset supplies the start of each row, because the rows do not
// follow each other in memory.
PixelCount count_square_pixels(std::span<const std::uint8_t> buffer) {
  static constexpr std::array<std::uint8_t, kSquareRowBytes> kMasks = square_row_masks();
  PixelCount count;
  count.set_pixels = count_set_bits(buffer);
  for (int y = kSquareFirst; y <= kSquareLast; ++y) {
    const std::size_t row = pixel_offset(0, y);
    for (std::size_t i = 0; i < kMasks.size(); ++i) {
      // Bytes beyond a short buffer count as blank, so their pixels are reported as missing.
      const std::uint8_t held = row + i < buffer.size() ? buffer[row + i] : 0;
      // ~held is an int with its high bits set; the mask clears these, and the cast gives popcount
      // the unsigned type it requires.
      count.missing_in_square += std::popcount(static_cast<std::uint8_t>(kMasks[i] & ~held));
    }
  }
  return count;
}

std::string expected_edition1_finish(Benchmark b) {
  switch (b) {
    case Benchmark::kInteger: return "Finish 20000";
    // "Finish", blanks to the second print zone at column 14, the sign
    // position, the digits.
    case Benchmark::kReal: return "Finish         88991.140625";
    case Benchmark::kTrigonometric: return "Finish        -551.2425537109375";
    default: return "Finish";
  }
}

std::string expected_edition1_text_line(int n) {
  return std::string(kEdition1Text) + " " + std::to_string(n);
}

namespace {

std::vector<int> line_columns_of(Benchmark b) {
  constexpr int kStart = 5;  // "start"
  std::vector<int> columns{kStart};
  switch (b) {
    case Benchmark::kInteger: columns.push_back(13); break;  // "Finish 20000 "
    case Benchmark::kReal: columns.push_back(28); break;     // zone 14 + " 88991.140625 "
    case Benchmark::kTrigonometric:
      columns.push_back(33);
      break;  // zone 14 + "-551.2425537109375 "
    case Benchmark::kTextOutput:
      for (int n = 1; n <= kTextLines; ++n) {
        columns.push_back(static_cast<int>(expected_edition1_text_line(n).size()) + 1);
      }
      columns.push_back(6);
      break;
    default: columns.push_back(6); break;  // "Finish"
  }
  return columns;
}

}  // namespace

const std::vector<int>& expected_edition1_line_columns(Benchmark b) {
  // Made once per benchmark: the text benchmark's thousand columns would
  // otherwise cost each of its runs' checks about as much as a third of
  // the run.
  static const std::array<std::vector<int>, kBenchmarkCount> kColumns = [] {
    // Filling and lookup both go through kernel_slot. A benchmark that is absent from
    // kBenchmarkLetters would keep an empty list.
    std::array<std::vector<int>, kBenchmarkCount> all;
    for (const BenchmarkLetter& each : kBenchmarkLetters)
      all[kernel_slot(each.id)] = line_columns_of(each.id);
    return all;
  }();
  return kColumns.at(kernel_slot(b));
}

// The three benchmarks that print a number end without a line end, the others with CR LF. Unlike
// edition 1, the text lines have no blank before their number.
std::string expected_edition2_console(Benchmark b) {
  std::string out = "Start\r\n";
  switch (b) {
    case Benchmark::kInteger: return out + "Finish 20000";
    case Benchmark::kReal: return out + "Finish 89000.000000";
    case Benchmark::kTrigonometric: return out + "Finish -551.243530";
    case Benchmark::kTextOutput:
      for (int n = 1; n <= kTextLines; ++n) {
        out += std::string(kEdition2Text) + std::to_string(n) + "\r\n";
      }
      return out + "Finish\r\n";
    default: return out + "Finish\r\n";
  }
}

// 1000 records of 22 or 20 bytes. These literals must change together with kFileRecords, the texts
// and the line end.
std::uint64_t expected_file_size(int edition) { return edition == 1 ? 22000 : 20000; }

const std::string& expected_file_content(int edition) {
  static const std::array<std::string, 2> kContent = [] {
    std::array<std::string, 2> content;
    for (int n = 0; n < kFileRecords; ++n) {
      content[0] += std::string(kEdition1Text) + std::string(kLineEnd);
      content[1] += kEdition2Text;
    }
    return content;
  }();
  // The strings live until the program ends, so views into them stay valid. Any edition other than
  // 1 selects the second one.
  return kContent[edition == 1 ? 0 : 1];
}

std::vector<std::string> check_edition1(Benchmark b, const Edition1Observation& seen) {
  std::vector<std::string> problems;
  if (seen.clock_reads != 2) {
    problems.push_back("the kernel read the BIOS clock " + times_text(seen.clock_reads) +
                       ", expected twice (first and last)");
  }
  // The printer stands on the row after the finish line.
  const int finish_row = seen.print_row - 1;
  expect_row(problems, seen, finish_row, expected_edition1_finish(b), "the finish line");
  if (b == Benchmark::kTextOutput) {
    // The window shows the last numbered lines above the finish line.
    for (int row = finish_row - 1, n = kTextLines; row >= 0 && problems.empty(); --row, --n) {
      expect_row(problems, seen, row, expected_edition1_text_line(n), "a text line");
    }
  } else if (b != Benchmark::kPixelGraphics) {
    expect_row(problems, seen, finish_row - 1, "start", "the start line");
  }
  // The columns also cover lines that have scrolled off the screen.
  const std::vector<int>& columns = expected_edition1_line_columns(b);
  if (seen.line_columns.size() != columns.size()) {
    problems.push_back("the kernel printed " + std::to_string(seen.line_columns.size()) +
                       " lines, expected " + std::to_string(columns.size()));
  } else {
    // The sizes are equal at this point, so the form of mismatch without a second end iterator
    // stays in range.
    const auto diff = std::mismatch(columns.begin(), columns.end(), seen.line_columns.begin());
    if (diff.first != columns.end()) {
      const auto line = diff.first - columns.begin() + 1;
      problems.push_back("line " + std::to_string(line) +
                         " of the kernel's output ended in column " + std::to_string(*diff.second) +
                         ", expected " + std::to_string(*diff.first));
    }
  }
  if (b == Benchmark::kPixelGraphics) {
    check_pixels(problems, seen.pixels);
    check_mode(problems, seen.video_mode, kEdition1TextModeAfterGraphics);
  }
  if (b == Benchmark::kFileWriting) {
    check_file(problems, seen.file, 1);
  } else {
    check_no_file(problems, seen.file);
  }
  return problems;
}

std::vector<std::string> check_edition2(Benchmark b, const Edition2Observation& seen) {
  std::vector<std::string> problems;
  const std::string want = expected_edition2_console(b);
  if (seen.console != want) {
    const auto diff =
        std::mismatch(want.begin(), want.end(), seen.console.begin(), seen.console.end());
    // If the output merely has surplus bytes, this equals the expected size. The search for the
    // line's start begins one byte earlier, so that a differing LF still belongs to the line it
    // ends; in the first line rfind gives npos, and npos + 1 wraps to 0.
    const std::size_t at = static_cast<std::size_t>(diff.first - want.begin());
    // Show the line in which the outputs part.
    const std::size_t line_start = at == 0 ? 0 : want.rfind('\n', at - 1) + 1;
    // Both outputs agree up to the difference, so one line start serves for both. An output that
    // stops right there yields an empty string, and a line's own LF is included.
    auto line_of = [&](const std::string& s) {
      if (line_start >= s.size()) return std::string();
      const std::size_t end = s.find('\n', line_start);
      return s.substr(line_start,
                      end == std::string::npos ? std::string::npos : end + 1 - line_start);
    };
    // Counts LF bytes, so an unfinished last line is not counted: "Start\r\nFinish 20000" is 19
    // bytes in 1 line.
    const auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    problems.push_back("the console output differs from byte " + std::to_string(at) +
                       " on: " + quoted(line_of(seen.console)) + ", expected " +
                       quoted(line_of(want)) + " (" + std::to_string(seen.console.size()) +
                       " bytes in " + std::to_string(lines(seen.console)) + " lines, expected " +
                       std::to_string(want.size()) + " bytes in " + std::to_string(lines(want)) +
                       " lines)");
  }
  if (b == Benchmark::kPixelGraphics) {
    check_pixels(problems, seen.pixels);
    check_mode(problems, seen.video_mode, kEdition2TextModeAfterGraphics);
  }
  if (b == Benchmark::kFileWriting) {
    check_file(problems, seen.file, 2);
  } else {
    check_no_file(problems, seen.file);
  }
  return problems;
}

}  // namespace zembench::report
