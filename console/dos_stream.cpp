// Edition 2's streams.  Output on the console goes out a byte at a time,
// each byte in a DOS write request of its own, so that everything printed
// is visible at once.  Output to anything else collects in a 512-byte
// buffer; when it is written out, the text-mode write puts a CR before each
// LF and hands the translated bytes to DOS in pieces of 128 (129 when a
// CR LF pair would straddle the 128th byte).  Input is read 512 bytes at a
// time, with CR bytes dropped and a Ctrl-Z ending the data of its read.
#include "console/dos_stream.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace zembench::crt {

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::uint16_t kNormalAttributes = 0;
// vprintf formats into a buffer on the stack first; longer texts get one
// of their own.
constexpr std::size_t kFormatBuffer_bytes = 256;

bool is_white_space(int byte) { return byte == ' ' || (byte >= 0x09 && byte <= 0x0D); }

}  // namespace

DosStream::DosStream(Dos& dos, DosHandle handle, bool for_output)
    : dos_(dos), handle_(handle), output_(for_output) {}

DosStream::~DosStream() { close(); }

// fopen(name, "w").  A name that is already there belongs to somebody
// else: it is not opened, so it is never emptied.  A new file is created
// with normal attributes and, being a disk file, fully buffered.
bool DosStream::open_for_write(std::string_view name) {
  close();
  output_ = true;
  owns_handle_ = false;
  failed_ = false;
  short_write_ = false;
  error_ = dos_error::kNone;
  fill_ = 0;
  buffering_ = Buffering::kUndecided;

  if (dos_.get_attributes(name).ok()) {
    error_ = dos_error::kFileExists;
    open_ = false;
    return false;
  }
  const DosResult<DosHandle> created = dos_.create(name, kNormalAttributes);
  if (!created.ok()) {
    error_ = created.error;
    open_ = false;
    return false;
  }
  handle_ = created.value;
  owns_handle_ = true;
  open_ = true;
  decide_buffering();
  return true;
}

// Asked once, at the first use: an output handle on a character device is
// written unbuffered; everything else gets the 512-byte buffer.  A handle
// that DOS cannot answer for is treated as a file.
void DosStream::decide_buffering() {
  if (buffering_ != Buffering::kUndecided) return;
  const DosResult<std::uint16_t> info = dos_.device_info(handle_);
  const bool device = info.ok() && is_character_device(info.value);
  buffering_ = output_ && device ? Buffering::kNone : Buffering::kFull;
  if (buffering_ == Buffering::kFull) buffer_.resize(kStreamBuffer_bytes);
}

int DosStream::printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int n = vprintf(format, args);
  va_end(args);
  return n;
}

int DosStream::vprintf(const char* format, std::va_list args) {
  // A format without conversions prints itself.
  if (std::strchr(format, '%') == nullptr) {
    const std::size_t length = std::strlen(format);
    write_bytes(std::string_view(format, length));
    return failed_ ? -1 : static_cast<int>(length);
  }
  std::array<char, kFormatBuffer_bytes> small;
  std::va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small.data(), small.size(), format, args);
  if (n < 0) {
    va_end(again);
    return n;
  }
  const auto length = static_cast<std::size_t>(n);
  if (length < small.size()) {
    write_bytes(std::string_view(small.data(), length));
  } else {
    std::vector<char> large(length + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    write_bytes(std::string_view(large.data(), length));
  }
  va_end(again);
  return failed_ ? -1 : n;
}

void DosStream::write_bytes(std::string_view bytes) {
  if (!open_ || !output_ || failed_ || bytes.empty()) return;
  decide_buffering();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (buffering_ == Buffering::kNone) {
    write_unbuffered(data, bytes.size());
    return;
  }
  // Fills the buffer and hands it over whenever it is full and more bytes
  // follow, as byte-wise buffering would.
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (fill_ == buffer_.size()) {
      write_translated(buffer_.data(), fill_);
      fill_ = 0;
      if (failed_) return;
    }
    const std::size_t part = std::min(bytes.size() - done, buffer_.size() - fill_);
    std::memcpy(buffer_.data() + fill_, data + done, part);
    fill_ += part;
    done += part;
  }
}

// One DOS write request.  A request that fails, or stores fewer bytes than
// asked (a full disk), marks the stream failed, and nothing more is written
// to it.
void DosStream::hand_over(const std::uint8_t* bytes, std::size_t count) {
  const DosResult<std::uint16_t> written =
      dos_.write(handle_, std::span<const std::uint8_t>(bytes, count));
  if (!written.ok()) {
    failed_ = true;
    error_ = written.error;
  } else if (written.value < count) {
    failed_ = true;
    short_write_ = true;
  }
}

// The low-level text-mode write of unbuffered output: one request a byte,
// and an LF becomes a CR request and an LF request.
void DosStream::write_unbuffered(const std::uint8_t* bytes, std::size_t count) {
  static constexpr std::uint8_t kCrByte = kCr;
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == kLf) {
      hand_over(&kCrByte, 1);
      if (failed_) return;
    }
    hand_over(bytes + i, 1);
    if (failed_) return;
  }
}

// The low-level text-mode write of a buffer: the bytes are staged with a CR
// before each LF, and each time the staging area holds 128 bytes or more it
// goes to DOS (129 when a CR LF pair straddles the 128th byte); the rest
// goes last.  The stretches between line ends are copied whole.
void DosStream::write_translated(const std::uint8_t* bytes, std::size_t count) {
  std::array<std::uint8_t, kStaging_bytes + 1> staging;
  std::size_t staged = 0;
  std::size_t i = 0;
  while (i < count) {
    const std::size_t room = std::min(count - i, kStaging_bytes - staged);
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(bytes + i, kLf, room));
    const std::size_t plain = lf == nullptr ? room : static_cast<std::size_t>(lf - (bytes + i));
    std::memcpy(staging.data() + staged, bytes + i, plain);
    staged += plain;
    i += plain;
    if (lf != nullptr) {
      staging[staged++] = kCr;
      staging[staged++] = kLf;
      ++i;
    }
    if (staged >= kStaging_bytes) {
      hand_over(staging.data(), staged);
      staged = 0;
      if (failed_) return;
    }
  }
  if (staged > 0) hand_over(staging.data(), staged);
}

void DosStream::flush() {
  if (!open_ || !output_ || buffering_ != Buffering::kFull) return;
  if (fill_ > 0 && !failed_) write_translated(buffer_.data(), fill_);
  fill_ = 0;
}

// fclose: what is buffered goes out; a stream that opened its own file
// closes the handle.  The standard handles stay open for DOS.
void DosStream::close() {
  if (!open_) return;
  flush();
  if (owns_handle_) {
    const DosResult<std::uint16_t> closed = dos_.close(handle_);
    if (!closed.ok() && error_ == dos_error::kNone) error_ = closed.error;
    owns_handle_ = false;
  }
  open_ = false;
}

// One read request of up to 512 bytes.  CR bytes are dropped; a Ctrl-Z
// ends the data of this read, and the next byte asked for after what came
// before it reads as the end of input.  A read that leaves nothing but had
// data (CR bytes only) is followed by another.
bool DosStream::fill() {
  decide_buffering();
  for (;;) {
    const DosResult<std::uint16_t> got =
        dos_.read(handle_, std::span<std::uint8_t>(buffer_.data(), buffer_.size()));
    if (!got.ok()) {
      error_ = got.error;
      return false;
    }
    if (got.value == 0) return false;
    std::size_t n = std::min<std::size_t>(got.value, buffer_.size());
    const auto z =
        std::find(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n), kCtrlZ);
    const bool ctrl_z = z != buffer_.begin() + static_cast<std::ptrdiff_t>(n);
    n = static_cast<std::size_t>(z - buffer_.begin());
    const auto end =
        std::remove(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n), kCr);
    fill_ = static_cast<std::size_t>(end - buffer_.begin());
    pos_ = 0;
    if (fill_ > 0) {
      at_end_ = ctrl_z;
      return true;
    }
    if (ctrl_z) return false;
  }
}

int DosStream::get_byte() {
  if (output_ || !open_) return -1;
  if (pushed_back_ >= 0) {
    const int byte = pushed_back_;
    pushed_back_ = -1;
    return byte;
  }
  if (pos_ < fill_) return buffer_[pos_++];
  if (at_end_) {
    at_end_ = false;
    return -1;
  }
  if (!fill()) return -1;
  return buffer_[pos_++];
}

void DosStream::unget_byte(int byte) {
  if (byte < 0) return;
  pushed_back_ = byte & 0xFF;
}

int scan_one_char(DosStream& in, char (&dest)[2]) {
  int byte = in.get_byte();
  while (byte >= 0 && is_white_space(byte)) byte = in.get_byte();
  if (byte < 0) return -1;
  const int next = in.get_byte();
  in.unget_byte(next);
  dest[0] = static_cast<char>(byte);
  dest[1] = '\0';
  return 1;
}

}  // namespace zembench::crt
