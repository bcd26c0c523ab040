#pragma once
// Edition 2's C streams on DOS handles: standard output and input as text
// streams whose buffering is chosen at first use by asking DOS whether the
// handle is a character device, the text-mode write that stages CR LF
// translated bytes in 128-byte pieces, and the file stream of mode "w".
#include <cstdarg>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace zembench::crt {

inline constexpr std::size_t kStreamBuffer_bytes = 512;
inline constexpr std::size_t kStaging_bytes = 128;

enum class Buffering { kUndecided, kNone, kFull };

class DosStream {
 public:
  // A stream on a handle that is already open (0 or 1).
  DosStream(Dos& dos, DosHandle handle, bool for_output);
  // fopen(name, "w"): does not exist yet -> create; exists -> no stream.
  // Answers whether a stream was opened; error() tells why not.
  bool open_for_write(std::string_view name);
  ~DosStream();

  // printf-family output: the C library's own formatting, then the bytes
  // through the stream.
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int vprintf(const char* format, std::va_list args);
  void write_bytes(std::string_view bytes);
  // fflush / fclose: write out what is buffered; close the handle of a file
  // stream.
  void flush();
  void close();

  // Input: the next byte, or -1 at end of input; push one byte back.
  int get_byte();
  void unget_byte(int byte);

  bool failed() const { return failed_; }
  std::uint16_t error() const { return error_; }
  // For a file stream: did every write store all its bytes?
  bool short_write() const { return short_write_; }
  Buffering buffering() const { return buffering_; }

 private:
  void decide_buffering();
  void hand_over(const std::uint8_t* bytes, std::size_t count);
  void write_unbuffered(const std::uint8_t* bytes, std::size_t count);
  void write_translated(const std::uint8_t* bytes, std::size_t count);
  bool fill();

  Dos& dos_;
  DosHandle handle_;
  bool output_;
  bool open_ = true;
  bool owns_handle_ = false;
  Buffering buffering_ = Buffering::kUndecided;
  std::vector<std::uint8_t> buffer_;
  std::size_t fill_ = 0, pos_ = 0;
  int pushed_back_ = -1;
  bool failed_ = false;
  bool short_write_ = false;
  bool at_end_ = false;
  std::uint16_t error_ = 0;
};

// scanf("%1s", dest): skip white space, take one byte into dest[0], peek one
// more and push it back, store the terminating zero.  Answers 1, or -1 (EOF)
// when the input ends first, leaving dest as it was.
int scan_one_char(DosStream& in, char (&dest)[2]);

}  // namespace zembench::crt
