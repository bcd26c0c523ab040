#pragma once
// The numeric model of the computation benchmarks: 16-bit integers that wrap,
// the division of a sign-extended 32-bit dividend by a 16-bit divisor, and
// the evaluation type of the floating-point arithmetic, in which every
// operation and function result is rounded to a 64-bit significand before a
// value is rounded to single or double where it is stored.
#include <cmath>
#include <cstdint>
#include <limits>

namespace zembench::numeric {

// The evaluation type.  On the x87 long double is the 80-bit extended format
// with its 64-bit significand, the coprocessor's own.  Where long double is
// something else, or when the build asks for it, the kernels evaluate in
// double, which gives the same sums for their operands.
#if defined(ZEMBENCH_FORCE_DOUBLE) || !defined(__LDBL_MANT_DIG__) || __LDBL_MANT_DIG__ != 64
inline constexpr bool kExtendedEvaluation = false;
using Extended = double;
#else
inline constexpr bool kExtendedEvaluation = true;
using Extended = long double;
// The x87 extended format: radix 2, a 64-bit significand with its explicit
// integer bit, and the 15-bit exponent of 16382 as bias.  Another format
// with 64 significand bits would round the kernels' intermediates otherwise.
static_assert(std::numeric_limits<long double>::radix == 2 &&
                  std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381 &&
                  std::numeric_limits<long double>::has_denorm == std::denorm_present,
              "long double must be the x87 80-bit extended format");
static_assert(std::numeric_limits<long double>::round_style == std::round_to_nearest);
#endif

// The four functions of the transcendental benchmark on the evaluation type
// (logl, cosl, atanl, sinl for long double).
inline Extended ext_log(Extended v) { return std::log(v); }
inline Extended ext_cos(Extended v) { return std::cos(v); }
inline Extended ext_atan(Extended v) { return std::atan(v); }
inline Extended ext_sin(Extended v) { return std::sin(v); }

// 16-bit two's-complement arithmetic: the low 16 bits of the exact result.
constexpr std::int16_t wrap16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}
constexpr std::int16_t add16(std::int16_t a, std::int16_t b) {
  return wrap16(std::int32_t{a} + std::int32_t{b});
}
constexpr std::int16_t sub16(std::int16_t a, std::int16_t b) {
  return wrap16(std::int32_t{a} - std::int32_t{b});
}
constexpr std::int16_t mul16(std::int16_t a, std::int16_t b) {
  return wrap16(std::int32_t{a} * std::int32_t{b});
}
// Signed division as the processor does it: the 16-bit dividend is
// sign-extended to 32 bits and divided by the 16-bit divisor, truncating
// toward zero; the quotient's low 16 bits are used and the remainder is
// dropped.  The divisor must not be 0.
constexpr std::int16_t div16(std::int16_t dividend, std::int16_t divisor) {
  return wrap16(std::int32_t{dividend} / std::int32_t{divisor});
}

// The pass probe, a seam for the tests: each pass of a computation
// benchmark reports its stored sum to the probe type its kernel is compiled
// with.  The kernels the programs call are compiled with NoProbe, whose
// report is empty, so a pass costs them nothing; the tests' probed kernels
// (a test library, kernels/probed/) are compiled with a probe that counts.
struct NoProbe {
  template <class T>
  static void report_pass(const volatile T&) {}
};

}  // namespace zembench::numeric
