// The text of a number as edition 1 prints it.  The value arrives in the
// extended format; its binary exponent gives an estimate k of the decimal
// exponent.  Whole numbers up to about 4.5e15 are shown with all their
// digits.  Every other value is scaled by 10^(15-k) into the range of
// sixteen-digit integers, rounded to an integer D (ties to even), and laid
// out as D x 10^p: plainly when the point falls within sixteen places, in E
// notation otherwise, with the zeros that end the fraction trimmed.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "console/printer.h"

namespace zembench::basic {

namespace {

constexpr long double kLog10Of2 = 0.301029995663981195213738894724493027L;
// log2(10) as a sum of two long doubles: the first is log2(10) rounded to
// a 64-bit significand, the second the part the first cannot hold.
constexpr long double kLog2Of10Hi = 3.32192809488736234780834055690945660899L;
constexpr long double kLog2Of10Lo = 6.19788725799335668732e-20L;

constexpr int kWholeDigitsLimit = 15;  // k of the largest whole number shown exactly
constexpr int kDigits = 16;
constexpr int kMaxExactPower = 18;
constexpr long double kLowerBound = 1e15L;  // 10^(kDigits - 1)
constexpr long double kUpperBound = 1e16L;  // 10^kDigits
// Beyond this the power of ten leaves the range of the format and the
// scaling is done in two steps.
constexpr int kPowerStep = 4000;

// 10^0 to 10^18, all exact in a 64-bit significand.
constexpr long double kPowersOfTen[kMaxExactPower + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L, 1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};

// 10^m outside the table, as 2^(m log2 10): the exponent is split into an
// integer and a fraction (with the extra bits of log2 10 kept), the fraction
// raised by exp2 and the integer put in by scaling.  The result may be off
// in its last bit.
long double power_of_ten(int m) {
  if (m >= 0 && m <= kMaxExactPower) return kPowersOfTen[m];
  const long double m_ld = static_cast<long double>(m);
  const long double whole = std::nearbyint(m_ld * kLog2Of10Hi);
  const long double fraction = std::fma(m_ld, kLog2Of10Hi, -whole) + m_ld * kLog2Of10Lo;
  return std::ldexp(std::exp2(fraction), static_cast<int>(whole));
}

// a x 10^m.  Only magnitudes far outside the range of a double need the
// two steps; a program's values never do.
long double scale_by_power_of_ten(long double a, int m) {
  if (m > kPowerStep) return a * power_of_ten(kPowerStep) * power_of_ten(m - kPowerStep);
  if (m < -kPowerStep) return a * power_of_ten(-kPowerStep) * power_of_ten(m + kPowerStep);
  return a * power_of_ten(m);
}

// Rounds a non-negative value below 2^64 to the nearest integer, ties to
// even, whatever rounding the floating-point unit is set to.
std::uint64_t round_half_even(long double y) {
  const long double floor_y = std::floor(y);
  const long double rest = y - floor_y;  // exact: both lie within one binade of y
  auto d = static_cast<std::uint64_t>(floor_y);
  if (rest > 0.5L || (rest == 0.5L && (d & 1) != 0)) ++d;
  return d;
}

std::string three_digit_exponent(int exponent) {
  std::string digits = std::to_string(exponent);
  // Exponents of four digits appear only for values beyond a double's
  // range; they keep all their digits.
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return digits;
}

// Removes the zeros that end the fraction and a point left bare.  The body
// holds at most one point, and the fraction runs up to the "E" or the end.
void trim_fraction(std::string& body) {
  const std::size_t point = body.find('.');
  if (point == std::string::npos) return;
  std::size_t end = body.find('E', point);
  if (end == std::string::npos) end = body.size();
  std::size_t last = end;
  while (last > point + 1 && body[last - 1] == '0') --last;
  if (last == point + 1) last = point;
  body.erase(last, end - last);
}

std::string layout(const std::string& digits, int p) {
  const int n = static_cast<int>(digits.size());
  if (p == 0) return digits;
  if (p < 0 && -p <= kDigits) {
    const int f = -p;
    if (n > f)
      return digits.substr(0, static_cast<std::size_t>(n - f)) + "." +
             digits.substr(static_cast<std::size_t>(n - f));
    return "." + std::string(static_cast<std::size_t>(f - n), '0') + digits;
  }
  std::string body(1, digits[0]);
  if (n > 1) body += "." + digits.substr(1);
  if (p > 0) {
    body += "E+" + three_digit_exponent(n - 1 + p);
  } else {
    body += "E-" + three_digit_exponent(-p - n + 1);
  }
  return body;
}

// Below 2^52 every whole number has k <= 15 and is shown with all its
// digits, which the whole number itself gives.
constexpr int kWholeFastBits = 52;

// A value that is a whole number of magnitude 1 to 2^52 - 1: its magnitude
// and whether it is negative.  In the x87 extended format the answer comes
// from the bits alone: the exponent, and the significand's integer bit set
// with no bits below the point.  Elsewhere it comes by way of a double,
// which holds every such number exactly.
struct Whole {
  std::uint64_t magnitude = 0;
  bool negative = false;
};

bool small_whole(long double value, Whole& whole) {
  if constexpr (std::numeric_limits<long double>::digits == 64 &&
                std::numeric_limits<long double>::max_exponent == 16384) {
    constexpr int kBias = 16383;
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&value) + 8,
                sizeof sign_exponent);
    const int exponent = (sign_exponent & 0x7FFF) - kBias;
    if (exponent < 0 || exponent >= kWholeFastBits || (significand >> 63) == 0) return false;
    if ((significand << (exponent + 1)) != 0) return false;
    whole.magnitude = significand >> (63 - exponent);
    whole.negative = (sign_exponent & 0x8000) != 0;
    return true;
  } else {
    const long double magnitude = std::fabs(value);
    if (!(magnitude >= 1 && magnitude < 0x1p52L)) return false;
    const auto integer = static_cast<std::uint64_t>(static_cast<double>(magnitude));
    if (static_cast<long double>(integer) != magnitude) return false;
    whole.magnitude = integer;
    whole.negative = std::signbit(value);
    return true;
  }
}

}  // namespace

std::size_t render_whole_number(long double value, WholeNumberText& text) {
  Whole whole;
  if (!small_whole(value, whole)) return 0;
  text[0] = whole.negative ? '-' : ' ';
  char* end = std::to_chars(text.data() + 1, text.data() + text.size() - 1, whole.magnitude).ptr;
  *end++ = ' ';
  return static_cast<std::size_t>(end - text.data());
}

// Whole numbers below 2^52 in magnitude, zero excepted, are their digits
// between the sign position and the blank, as the general rule renders
// them; the counters and sums the programs print are such numbers.
std::string render_number(long double value) {
  WholeNumberText text;
  const std::size_t length = render_whole_number(value, text);
  if (length > 0) return std::string(text.data(), length);
  return render_number_general(value);
}

std::string render_number_general(long double value) {
  if (value == 0) return " 0 ";
  const std::string sign = std::signbit(value) ? "-" : " ";
  // Infinities and NaNs do not arise from the program's arithmetic (the
  // floating-point check stops it first); they get texts of their own that
  // keep the sign position and the trailing blank.
  if (std::isnan(value)) return sign + "NaN ";
  if (std::isinf(value)) return sign + "Inf ";

  const long double a = std::fabs(value);
  const int e = std::ilogb(a);
  const int k = static_cast<int>(std::lround(static_cast<long double>(e) * kLog10Of2));

  std::string digits;
  int p = 0;
  if (k >= 0 && k <= kWholeDigitsLimit && a == std::floor(a)) {
    digits = std::to_string(static_cast<std::uint64_t>(a));
  } else {
    p = k - (kDigits - 1);
    long double y = scale_by_power_of_ten(a, -p);
    if (y > kUpperBound) {
      y /= 10;
      ++p;
    } else if (y < kLowerBound) {
      y *= 10;
      --p;
    }
    digits = std::to_string(round_half_even(y));
  }

  std::string body = layout(digits, p);
  trim_fraction(body);
  return sign + body + " ";
}

}  // namespace zembench::basic
