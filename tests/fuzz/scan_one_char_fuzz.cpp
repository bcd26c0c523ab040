// Random standard input through edition 2's "%1s" reader on the test
// double.  The first input byte says whether standard input is the console
// (one line per read) or redirected (512 bytes per read); the rest is what
// DOS delivers.  Every call stores one byte that is not white space, or
// reports the end of input and leaves the destination alone; the bytes
// taken are the input's non-blank bytes in order (all of them when no
// Ctrl-Z cuts a read short); and once the input is used up, every call
// reports its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/dos_stream.h"
#include "platform/fake/fake_pc.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr char kCtrlZ = 0x1A;

bool is_white_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool is_subsequence(const std::string& part, const std::string& whole) {
  std::size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool console = (data[0] & 1) != 0;
  const std::string_view fed(reinterpret_cast<const char*>(data + 1), size - 1);

  zembench::FakeDos dos;
  dos.set_character_device(zembench::kStdIn, console);
  dos.feed_input(fed);
  zembench::crt::DosStream in(dos, zembench::kStdIn, false);

  std::string non_blank;
  for (char c : fed) {
    if (!is_white_space(static_cast<unsigned char>(c)) && c != kCtrlZ) non_blank += c;
  }

  std::string taken;
  char dest[2] = {'Q', 'R'};
  int last = 0;
  // Every call takes a byte of its own, or ends at a Ctrl-Z of its own, or
  // finds the input used up: after one call per byte and one more, the
  // input is gone.
  for (std::size_t call = 0; call < fed.size() + 2; ++call) {
    const char before[2] = {dest[0], dest[1]};
    last = zembench::crt::scan_one_char(in, dest);
    if (last == 1) {
      require(!is_white_space(static_cast<unsigned char>(dest[0])));
      require(dest[0] != kCtrlZ);
      require(dest[1] == '\0');
      taken += dest[0];
    } else {
      require(last == -1);
      require(dest[0] == before[0] && dest[1] == before[1]);
    }
  }
  require(last == -1);
  require(is_subsequence(taken, non_blank));
  if (fed.find(kCtrlZ) == std::string_view::npos) require(taken == non_blank);

  for (const zembench::DosRequest& r : dos.requests()) {
    require(r.function == 0x3F || r.function == 0x44);
    require(r.handle == zembench::kStdIn);
    if (r.function == 0x3F) require(r.count == zembench::crt::kStreamBuffer_bytes);
  }
  return 0;
}
