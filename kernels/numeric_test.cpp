// The numeric model under the computation benchmarks: 16-bit arithmetic that
// wraps, the truncating 32-by-16-bit division, and the evaluation type that
// the build chose.
#include "kernels/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace zembench::numeric {
namespace {

enum class Op { kAdd, kSub, kMul, kDiv };

struct IntegerCase {
  Op op;
  std::int16_t a, b;
  std::int16_t expected;
};

std::int16_t apply(Op op, std::int16_t a, std::int16_t b) {
  switch (op) {
    case Op::kAdd: return add16(a, b);
    case Op::kSub: return sub16(a, b);
    case Op::kMul: return mul16(a, b);
    case Op::kDiv: return div16(a, b);
  }
  return 0;
}

TEST(SixteenBitArithmetic, WrapsAndTruncatesAsTheProcessorDoes) {
  const IntegerCase cases[] = {
      {Op::kMul, 3, 3, 9},
      {Op::kSub, 9, 3, 6},
      {Op::kDiv, 6, 3, 2},
      {Op::kAdd, 19998, 2, 20000},
      {Op::kAdd, 32767, 1, -32768},
      {Op::kSub, -32768, 1, 32767},
      {Op::kMul, 200, 200, -25536},  // 40000 keeps its low 16 bits
      {Op::kMul, -32768, -1, -32768},
      {Op::kDiv, 7, 2, 3},
      {Op::kDiv, -7, 2, -3},  // toward zero, not toward minus infinity
      {Op::kDiv, 7, -2, -3},
      {Op::kDiv, -1, 3, 0},
      {Op::kDiv, -32768, 1, -32768},  // the dividend is sign-extended
      {Op::kDiv, -32768, 2, -16384},
      {Op::kDiv, -32768, -1, -32768},  // the quotient's low 16 bits
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(apply(c.op, c.a, c.b), c.expected)
        << "op " << static_cast<int>(c.op) << " on " << c.a << ", " << c.b;
  }
}

TEST(EvaluationType, IsTheOneTheBuildAskedFor) {
#if defined(ZEMBENCH_FORCE_DOUBLE)
  static_assert(std::is_same_v<Extended, double>);
  EXPECT_FALSE(kExtendedEvaluation);
#elif defined(__x86_64__) || defined(__i386__)
  EXPECT_TRUE(kExtendedEvaluation);
#endif
  EXPECT_EQ(std::numeric_limits<Extended>::digits, kExtendedEvaluation ? 64 : 53);
  // At run time, too: 1 + 2^-63 survives only with a 64-bit significand.
  volatile Extended one = 1;
  volatile Extended tiny = static_cast<Extended>(0x1p-63L);
  EXPECT_EQ(one + tiny > one, kExtendedEvaluation);
}

}  // namespace
}  // namespace zembench::numeric
