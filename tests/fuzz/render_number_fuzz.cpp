// Random values through edition 1's number renderer.  The first input byte
// chooses how the rest is read: a single, a double, an extended value (ten
// bytes) or a 16-bit integer, the types whose values reach the printer.
// Every text has its sign position first and exactly one blank last; a
// finite value shows at most 17 digits, no zeros ending a fraction, an
// exponent of at least three digits, and reads back within the rounding to
// sixteen digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "console/printer.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

template <class T>
T take(const std::uint8_t* data, std::size_t size) {
  T value{};
  std::memcpy(&value, data, std::min(size, sizeof value));
  return value;
}

// Sixteen significant digits hold a value to half a unit in the sixteenth
// place, 5e-16 of it; the scaling adds a few units in the last bit.
constexpr long double kRelativeError = 6e-16L;
constexpr std::size_t kExtended_bytes = 10;

void check_finite(long double value, const std::string& text) {
  const std::string body = text.substr(1, text.size() - 2);
  require(!body.empty());
  const std::size_t e = body.find('E');
  const std::string mantissa = body.substr(0, e);
  int digits = 0;
  int points = 0;
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      require(c == '.');
      ++points;
    }
  }
  require(digits >= 1 && digits <= 17);
  require(points <= 1);
  if (points == 1) {
    require(mantissa.back() != '0' && mantissa.back() != '.');
  }
  if (e != std::string::npos) {
    require(e + 2 < body.size());
    require(body[e + 1] == '+' || body[e + 1] == '-');
    const std::string exponent = body.substr(e + 2);
    require(exponent.size() >= 3);
    for (char c : exponent) require(c >= '0' && c <= '9');
  }
  // A whole number below 2^52 is shown with all its digits, no point.
  if (std::fabs(value) < 0x1p52L && value == std::floor(value)) {
    require(e == std::string::npos && points == 0);
  }

  const long double back = std::strtold(text.c_str(), nullptr);
  // Sixteen digits of the largest values round past the end of the format.
  constexpr long double kLargest = std::numeric_limits<long double>::max();
  if (std::isinf(back) && std::fabs(value) >= kLargest * (1 - kRelativeError)) return;
  const long double tolerance =
      kRelativeError * std::fabs(value) + std::numeric_limits<long double>::denorm_min();
  require(std::fabs(back - value) <= tolerance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t kind = data[0] % 4;
  ++data;
  --size;
  long double value = 0;
  switch (kind) {
    case 0: value = take<float>(data, size); break;
    case 1: value = take<double>(data, size); break;
    case 2: {
      long double extended = 0;
      std::memcpy(&extended, data, std::min(size, kExtended_bytes));
      value = extended;
      break;
    }
    default: value = take<std::int16_t>(data, size); break;
  }

  const std::string text = zembench::basic::render_number(value);
  require(text.size() >= 3);
  require(text.front() == ' ' || text.front() == '-');
  require((text.front() == '-') == (std::signbit(value) && value != 0));
  require(text.back() == ' ');
  require(text[text.size() - 2] != ' ');
  if (std::isfinite(value)) check_finite(value, text);
  return 0;
}
