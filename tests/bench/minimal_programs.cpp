#include "tests/bench/minimal_programs.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "kernels/numeric.h"

namespace zembench::minimal {

namespace {

using numeric::Extended;

constexpr int kArithmeticPasses = 10000;
constexpr int kFunctionPasses = 1000;
constexpr int kTextLines = 1000;
constexpr int kRecords = 1000;

// After a stored sum: with Checked, a test of the trapped exception flags
// as edition 1 makes it.
template <bool Checked = true>
inline void flag_test() {
  if constexpr (Checked) {
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) std::abort();
  }
}

template <class Stored, bool Checked>
Stored real_passes() {
  volatile Stored x = static_cast<Stored>(9.9);
  volatile Stored y = 0;
  for (int pass = 0; pass < kArithmeticPasses; ++pass) {
    const Extended operand = x;
    Extended t = operand * operand;
    t = t - operand;
    t = t / operand;
    y = static_cast<Stored>(t + y);
    flag_test<Checked>();
  }
  return y;
}

template <bool Checked>
float trig_single() {
  volatile float x = 9.9f;
  volatile float y = 0;
  for (int pass = 0; pass < kFunctionPasses; ++pass) {
    const Extended d = std::sin(std::atan(std::cos(std::log(static_cast<Extended>(x)))));
    y = static_cast<float>(d + y);
    flag_test<Checked>();
  }
  return y;
}

// The time of day, read as edition 1 reads it first and last.
float seconds_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<float>(static_cast<double>(now.tv_sec % 86400) + now.tv_nsec * 1e-9);
}

// Edition 1's number text: the sign position, the digits, a blank.
std::string_view number_text(long double value, std::array<char, 48>& buffer) {
  int n = 0;
  if (value == std::floor(value) && std::fabs(value) < 0x1p52L) {
    buffer[0] = value < 0 ? '-' : ' ';
    char* end = std::to_chars(buffer.data() + 1, buffer.data() + buffer.size() - 1,
                              static_cast<long long>(std::fabs(value)))
                    .ptr;
    *end++ = ' ';
    n = static_cast<int>(end - buffer.data());
  } else {
    n = std::snprintf(buffer.data(), buffer.size(), "% .16Lg ", value);
  }
  return {buffer.data(), static_cast<std::size_t>(n)};
}

// The finish line of edition 1's computation kernels: "Finish", the blanks
// to the next print zone and the sum.
void finish_with_sum(TextScreen& screen, long double sum, bool zone) {
  std::array<char, 48> buffer;
  screen.put("Finish");
  if (zone) screen.put("        ");
  screen.put(number_text(sum, buffer));
  screen.line_end();
}

template <class Sum>
void finish_with_sum(int console_fd, const char* format, Sum sum) {
  std::array<char, 48> buffer;
  const int n = std::snprintf(buffer.data(), buffer.size(), format, sum);
  console_text(console_fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
}

// Edition 1's frame around a kernel's work: the clock, "start", the work,
// the finish, the clock; the two times are kept where the program keeps
// them.
volatile float start_time, finish_time;

template <class Work>
auto framed_1(TextScreen& screen, Work work) {
  start_time = seconds_now();
  flag_test();
  screen.put("start");
  screen.line_end();
  auto result = work();
  finish_time = seconds_now();
  flag_test();
  return result;
}

void blank_text(std::uint8_t* buffer) {
  for (std::size_t i = 0; i < kVideoBuffer_bytes; i += 2) {
    buffer[i] = ' ';
    buffer[i + 1] = 7;
  }
}

}  // namespace

std::int16_t integer_passes() {
  volatile std::int16_t operand = 3;
  volatile std::int16_t sum = 0;
  for (int pass = 0; pass < kArithmeticPasses; ++pass) {
    const std::int16_t a = operand;
    sum = static_cast<std::int16_t>(sum + static_cast<std::int16_t>(a * a - a) / a);
  }
  return sum;
}

float real_passes_single() { return real_passes<float, false>(); }
float real_passes_single_checked() { return real_passes<float, true>(); }
double real_passes_double() { return real_passes<double, false>(); }
float trig_passes_single() { return trig_single<false>(); }
float trig_passes_single_checked() { return trig_single<true>(); }

double trig_passes_double() {
  volatile double x = 9.9;
  volatile double y = 0;
  for (int pass = 0; pass < kFunctionPasses; ++pass) {
    const double c = std::atan(std::cos(std::log(static_cast<double>(x))));
    const Extended d = std::sin(static_cast<Extended>(c));
    y = static_cast<double>(d + y);
  }
  return y;
}

TextScreen::TextScreen() {
  for (std::size_t i = 0; i < cells_.size(); i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 7;
  }
}

void TextScreen::put(std::string_view text) {
  std::uint8_t* cell = cells_.data() + (row_ * 80 + column_) * 2;
  for (char c : text) {
    *cell++ = static_cast<std::uint8_t>(c);
    *cell++ = 7;
  }
  column_ += static_cast<int>(text.size());
}

void TextScreen::line_end() {
  column_ = 0;
  if (row_ < 23) {
    ++row_;
    return;
  }
  std::memmove(cells_.data(), cells_.data() + 160, 23 * 160);
  for (std::size_t i = 23 * 160; i < 24 * 160; i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 7;
  }
}

void console_text(int fd, std::string_view text) {
  static const char cr = '\r';
  for (const char& c : text) {
    if (c == '\n' && ::write(fd, &cr, 1) != 1) std::abort();
    if (::write(fd, &c, 1) != 1) std::abort();
  }
}

void look_up(int dir_fd, std::string_view name) {
  const std::string wanted(name);
  const int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) std::abort();
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) std::abort();
  struct stat st;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, wanted.c_str()) != 0) continue;
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) std::abort();
  }
  closedir(dir);
}

void check_identity(int dir_fd, const char* name) {
  struct stat st;
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) std::abort();
}

// Edition 1's: a new file (after a look for its name in any case), the
// file pointer to the end and back, 1000 records as a write of 20 bytes
// and one of 2, close, the search, the delete.
void edition1_file(int dir_fd, bool case_blind) {
  if (case_blind) look_up(dir_fd, "TEST.$$$");
  const int fd =
      openat(dir_fd, "TEST.$$$", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) std::abort();
  lseek(fd, 0, SEEK_END);
  lseek(fd, 0, SEEK_SET);
  for (int i = 0; i < kRecords; ++i) {
    if (::write(fd, "1234567890qwertyuiop", 20) != 20 || ::write(fd, "\r\n", 2) != 2) std::abort();
  }
  ::close(fd);
  if (case_blind) {
    look_up(dir_fd, "TEST.$$$");  // the search
    look_up(dir_fd, "TEST.$$$");  // the delete
    check_identity(dir_fd, "TEST.$$$");
  }
  unlinkat(dir_fd, "TEST.$$$", 0);
}

// Edition 2's: the attributes of the name, a new file, 156 writes of 128
// bytes and one of 32, close, the delete.
void edition2_file(int dir_fd, bool case_blind) {
  static const std::string block = [] {
    std::string s;
    while (s.size() < 512) s += "1234567890qwertzuiop";
    return s;
  }();
  if (case_blind) {
    look_up(dir_fd, "Test");  // the attributes
    look_up(dir_fd, "Test");  // the create
  }
  const int fd = openat(dir_fd, "Test", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) std::abort();
  for (int i = 0; i < 156; ++i) {
    if (::write(fd, block.data() + (i % 4) * 128, 128) != 128) std::abort();
  }
  if (::write(fd, block.data(), 32) != 32) std::abort();
  ::close(fd);
  if (case_blind) {
    look_up(dir_fd, "Test");
    check_identity(dir_fd, "Test");
  }
  unlinkat(dir_fd, "Test", 0);
}

std::int16_t integer_program_1(TextScreen& screen) {
  return framed_1(screen, [&] {
    const std::int16_t sum = integer_passes();
    finish_with_sum(screen, sum, false);
    return sum;
  });
}

std::int16_t integer_program_2(int console_fd) {
  console_text(console_fd, "Start\n");
  const std::int16_t sum = integer_passes();
  finish_with_sum(console_fd, "Finish %d", static_cast<int>(sum));
  return sum;
}

float real_program_1(TextScreen& screen) {
  return framed_1(screen, [&] {
    const float sum = real_passes_single_checked();
    finish_with_sum(screen, sum, true);
    flag_test();
    return sum;
  });
}

double real_program_2(int console_fd) {
  console_text(console_fd, "Start\n");
  const double sum = real_passes_double();
  finish_with_sum(console_fd, "Finish %lf", sum);
  return sum;
}

float trig_program_1(TextScreen& screen) {
  return framed_1(screen, [&] {
    const float sum = trig_passes_single_checked();
    finish_with_sum(screen, sum, true);
    flag_test();
    return sum;
  });
}

double trig_program_2(int console_fd) {
  console_text(console_fd, "Start\n");
  const double sum = trig_passes_double();
  finish_with_sum(console_fd, "Finish %lf", sum);
  return sum;
}

int text_program_1(TextScreen& screen) {
  return framed_1(screen, [&] {
    std::array<char, 8> buffer;
    buffer[0] = ' ';
    for (std::int16_t line = 1; line <= kTextLines; ++line) {
      screen.put("1234567890qwertyuiop");
      char* end = std::to_chars(buffer.data() + 1, buffer.data() + buffer.size(), line).ptr;
      *end++ = ' ';
      screen.put(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
      screen.line_end();
    }
    screen.put("Finish");
    screen.line_end();
    return static_cast<int>(screen.cells()[0]);
  });
}

int text_program_2(int console_fd) {
  console_text(console_fd, "Start\n");
  std::array<char, 48> buffer;
  int bytes = 0;
  for (std::int16_t line = 1; line <= kTextLines; ++line) {
    const int n = std::snprintf(buffer.data(), buffer.size(), "1234567890qwertzuiop%d\n", line);
    console_text(console_fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    bytes += n;
  }
  console_text(console_fd, "Finish\n");
  return bytes;
}

// Edition 1 converts each point's coordinates to integers, stores the pixel
// by a read-modify-write of the buffer and tests the flags after the store.
int graphics_program_1(TextScreen& screen, std::uint8_t* video_buffer) {
  return framed_1(screen, [&] {
    std::memset(video_buffer, 0, kVideoBuffer_bytes);
    static std::int16_t column, row;
    for (column = 1; column <= 100; ++column) {
      for (row = 1; row <= 100; ++row) {
        const auto x = static_cast<int>(std::lrint(static_cast<long double>(column)));
        const auto y = static_cast<int>(std::lrint(static_cast<long double>(row)));
        std::uint8_t& cell = video_buffer[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 3)];
        cell = static_cast<std::uint8_t>(cell | (0x80 >> (x & 7)));
        flag_test();
      }
    }
    const int drawn = video_buffer[0x2000];
    blank_text(video_buffer);
    screen.put("Finish");
    screen.line_end();
    return drawn;
  });
}

// The request of a pixel write (function 0Ch) and the service that answers
// it.  Edition 2 asks the BIOS for every pixel: a software interrupt, a call
// into the firmware with the request in the registers.  Here the call goes
// through a pointer that the compiler cannot see through, to a service that
// checks the function and the coordinates and stores the pixel.
struct PixelRequest {
  std::uint8_t function, colour, page;
  std::uint16_t column, row;
};

void pixel_service(std::uint8_t* buffer, const PixelRequest& request) {
  if (request.function != 0x0C || request.column >= 640 || request.row >= 200) return;
  const unsigned x = request.column, y = request.row;
  std::uint8_t& cell = buffer[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 3)];
  const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
  cell = static_cast<std::uint8_t>((request.colour & 1) != 0 ? (cell | mask) : (cell & ~mask));
}

void (*volatile pixel_call)(std::uint8_t*, const PixelRequest&) = pixel_service;

// Edition 2's drawing: the mode set clears the buffer, every pixel is one
// request with the counters in 8-bit registers, the text mode blanks it.
int graphics_program_2(int console_fd, std::uint8_t* video_buffer) {
  console_text(console_fd, "Start\n");
  std::memset(video_buffer, 0, kVideoBuffer_bytes);
  PixelRequest request{0x0C, 1, 0, 1, 1};
  for (request.column = 1; request.column <= 100; ++request.column) {
    for (request.row = 1; request.row <= 100; ++request.row) pixel_call(video_buffer, request);
  }
  const int drawn = video_buffer[0x2000];
  blank_text(video_buffer);
  console_text(console_fd, "Finish\n");
  return drawn;
}

// The same with the pixels stored in place, without a request for each.
int graphics_stores_2(int console_fd, std::uint8_t* video_buffer) {
  console_text(console_fd, "Start\n");
  std::memset(video_buffer, 0, kVideoBuffer_bytes);
  for (std::uint8_t x = 1; x <= 100; ++x) {
    for (std::uint8_t y = 1; y <= 100; ++y) {
      std::uint8_t& cell = video_buffer[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 3)];
      cell = static_cast<std::uint8_t>(cell | (0x80 >> (x & 7)));
    }
  }
  const int drawn = video_buffer[0x2000];
  blank_text(video_buffer);
  console_text(console_fd, "Finish\n");
  return drawn;
}

int file_program_1(TextScreen& screen, int dir_fd) {
  return framed_1(screen, [&] {
    edition1_file(dir_fd, true);
    screen.put("Finish");
    screen.line_end();
    return 0;
  });
}

int file_program_2(int console_fd, int dir_fd) {
  console_text(console_fd, "Start\n");
  edition2_file(dir_fd, true);
  console_text(console_fd, "Finish\n");
  return 0;
}

}  // namespace zembench::minimal
