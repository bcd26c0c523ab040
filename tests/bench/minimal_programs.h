#pragma once
// The minimal programs that the kernels are measured against: for each
// kernel, the plainest C++ that makes the same operations, with no
// emulation around them.  The same arithmetic on the same types (the
// operand read from a volatile object and the sum stored to one in every
// pass, and in edition 1 the test of the exception flags after every
// floating-point store), the same system calls with the same sizes
// (edition 2's console a one-byte write per byte, its file in pieces of
// 128 bytes, the same directory passes for the case-blind names), and the
// same stores into a text screen of cells or a mode-6 picture.  Each is
// compiled apart from the benchmarks that call it, so that nothing of it
// is folded into the caller.
#include <array>
#include <cstdint>
#include <string_view>

namespace zembench::minimal {

// The passes of the computation benchmarks alone; each answers its sum.
std::int16_t integer_passes();
float real_passes_single();
float real_passes_single_checked();  // the flag test after each stored sum
double real_passes_double();
float trig_passes_single();
float trig_passes_single_checked();
double trig_passes_double();

// An 80 x 25 text screen of cells (character, attribute 7), with a print
// position on rows 0 to 23: a line end on row 23 moves rows 1 to 23 up and
// blanks row 23.
class TextScreen {
 public:
  TextScreen();
  void put(std::string_view text);
  void line_end();
  const std::uint8_t* cells() const { return cells_.data(); }

 private:
  std::array<std::uint8_t, 80 * 25 * 2> cells_{};
  int row_ = 0, column_ = 0;
};

// Edition 2's console text: one write request a byte, with a CR written
// before each LF.
void console_text(int fd, std::string_view text);

// The directory passes of the file kernels: one case-blind look for a name
// (a pass over the names, and a stat of each entry that answers to it), and
// the stat of a name just before its removal.
void look_up(int dir_fd, std::string_view name);
void check_identity(int dir_fd, const char* name);

// The system calls of the file kernels.  With case_blind the directory
// passes of the case-blind names are made too.
void edition1_file(int dir_fd, bool case_blind);
void edition2_file(int dir_fd, bool case_blind);

// Whole programs, one for each kernel: what the kernel does between the
// two clock reads of its measured interval, with its start and finish
// lines.  Edition 1's go to a text screen and read the real time of day
// first and last; edition 2's write their console to console_fd.  The
// computation programs answer their sums; the others answer a value that
// depends on all their work.
std::int16_t integer_program_1(TextScreen& screen);
std::int16_t integer_program_2(int console_fd);
float real_program_1(TextScreen& screen);
double real_program_2(int console_fd);
float trig_program_1(TextScreen& screen);
double trig_program_2(int console_fd);
int text_program_1(TextScreen& screen);
int text_program_2(int console_fd);
int graphics_program_1(TextScreen& screen, std::uint8_t* video_buffer);
int graphics_program_2(int console_fd, std::uint8_t* video_buffer);
// Edition 2's drawing with each pixel stored in place instead of asked for.
int graphics_stores_2(int console_fd, std::uint8_t* video_buffer);
int file_program_1(TextScreen& screen, int dir_fd);
int file_program_2(int console_fd, int dir_fd);

// The size of the colour video buffer that the graphics programs draw in.
inline constexpr std::size_t kVideoBuffer_bytes = 0x8000;

}  // namespace zembench::minimal
