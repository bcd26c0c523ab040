/*
 * Checks how pending floating-point exception flags become BASIC error numbers: first the mapping
 * by itself, then check_fp after real operations, and last the state that reset_fp_state leaves.
 * The flags belong to the floating-point environment, which outlives a single test, so the tests
 * that depend on them begin from a reset. run_check turns the thrown RuntimeError into an
 * optional, which lets a test compare the outcome with plain expectations.
 */
#include "runtime/fp_check.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "console/printer.h"
#include "platform/fake/fake_pc.h"
#include "runtime/basic_runtime.h"
#include "runtime/runtime_test_support.h"

namespace zembench::basic {
namespace {

using namespace fp_flag;

using Machine = test::Edition1;

// The error number that check_fp raised, or nothing when it returned.
std::optional<RuntimeError> run_check(Basic& basic, std::uint16_t pgm_ctr, FpContext context) {
  try {
    check_fp(basic, pgm_ctr, context);
  } catch (const RuntimeError& error) {
    // The error is returned whole because callers compare pgm_ctr as well as the number.
    return error;
  }
  return std::nullopt;
}

// One row for fp_error_number: flags is a combination of fp_flag bits, and an expected 0 means
// that no error is due.
struct DecisionCase {
  unsigned flags;
  FpContext context;
  std::uint16_t expected;
};

// In these rows the context matters for the invalid flag: it gives 5 elsewhere, 11 in a division
// and 6 in an integer store. Division by zero stays 11 and overflow stays 6 in the contexts
// listed.
TEST(FpErrorNumber, MapsPendingFlagsAndContextToTheErrorNumber) {
  const DecisionCase cases[] = {
      {0, FpContext::kOther, 0},
      {0, FpContext::kDivision, 0},
      {kInvalid, FpContext::kOther, 5},
      {kInvalid, FpContext::kDivision, 11},
      {kInvalid, FpContext::kIntegerStore, 6},
      {kDivisionByZero, FpContext::kOther, 11},
      {kDivisionByZero, FpContext::kIntegerStore, 11},
      {kOverflow, FpContext::kOther, 6},
      {kOverflow, FpContext::kDivision, 6},
      // Several at once: invalid ranks first, then division by zero.
      {kInvalid | kOverflow, FpContext::kOther, 5},
      {kInvalid | kDivisionByZero, FpContext::kIntegerStore, 6},
      {kDivisionByZero | kOverflow, FpContext::kOther, 11},
  };
  for (const DecisionCase& c : cases) {
    EXPECT_EQ(fp_error_number(c.flags, c.context), c.expected)
        << "flags " << c.flags << " context " << static_cast<int>(c.context);
  }
}

// Operations that leave a flag behind, done through volatile operands so
// that they happen at run time, just before the check.
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double minus_one = -1.0;
// Doubling or quadrupling DBL_MAX leaves the range of a double, so the product overflows at the
// latest when it is stored.
volatile double largest = DBL_MAX;
// DBL_MIN is the smallest normal double: its square underflows, and a quarter of it is a denormal.
volatile double smallest = DBL_MIN;
volatile double infinity = std::numeric_limits<double>::infinity();
// 1e300 fits a double but lies far above the largest single, about 3.4e38, so narrowing it
// overflows.
volatile double big_for_single = 1e300;
// The targets are volatile too, so that a store nobody reads is still carried out, and with it the
// operation that raises the flag.
volatile double result;
volatile float single_result;
volatile long double extended_result;
volatile long integer_result;

// The operation is kept as a callable so that it runs in the test body, after SetUp, and not while
// the parameter list is built.
struct RaisedCase {
  std::string name;
  std::function<void()> operation;
  FpContext context;
  std::uint16_t expected;  // 0: the check lets the program go on
  // googletest finds this function through the argument type and prints the case's name in place
  // of the object's bytes.
  friend void PrintTo(const RaisedCase& c, std::ostream* os) { *os << c.name; }
};

class CheckAfterOperation : public ::testing::TestWithParam<RaisedCase> {
 protected:
  // The machine member is constructed before SetUp runs, so a flag left by its start-up is gone
  // before the operation begins.
  void SetUp() override { reset_fp_state(); }
  // Cases without an error may leave underflow or inexact set; clearing here keeps that from the
  // next test.
  void TearDown() override { std::feclearexcept(FE_ALL_EXCEPT); }
  Machine machine;
};

TEST_P(CheckAfterOperation, RaisesTheErrorNumberOfThePendingFault) {
  const RaisedCase& c = GetParam();
  c.operation();
  // The value 217 is only expected to come back unchanged in pgm_ctr.
  const std::optional<RuntimeError> error = run_check(machine.basic, 217, c.context);
  if (c.expected == 0) {
    // The streamed error->number is evaluated only if the expectation fails, which is when error
    // holds a value.
    EXPECT_FALSE(error.has_value()) << "error " << error->number;
  } else {
    // The assertion leaves the test here if there is no error, before the lines below read through
    // an empty optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, c.expected);
    EXPECT_EQ(error->pgm_ctr, 217);
    // A reported fault is cleared with every other flag.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  }
}

// Zero by zero raises invalid, not division by zero, so it gives 11 as a division and 5 elsewhere,
// while one by zero gives 11 in both contexts. The last lambda makes the case name part of the
// test name, so names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    RealOperations, CheckAfterOperation,
    ::testing::Values(
        RaisedCase{"OneByZero", [] { result = one / zero; }, FpContext::kDivision, 11},
        RaisedCase{"OneByZeroOutsideDivision", [] { result = one / zero; }, FpContext::kOther, 11},
        RaisedCase{"ZeroByZero", [] { result = zero / zero; }, FpContext::kDivision, 11},
        RaisedCase{"ZeroByZeroAsOther", [] { result = zero / zero; }, FpContext::kOther, 5},
        RaisedCase{"InfinityMinusInfinity", [] { result = infinity - infinity; }, FpContext::kOther,
                   5},
        RaisedCase{"SquareRootOfMinusOne", [] { result = std::sqrt(minus_one); }, FpContext::kOther,
                   5},
        RaisedCase{"LogarithmOfMinusOne", [] { result = std::log(minus_one); }, FpContext::kOther,
                   5},
        RaisedCase{"NanToInteger", [] { integer_result = std::lrint(zero / zero); },
                   FpContext::kIntegerStore, 6},
        RaisedCase{"ProductOverflows", [] { result = largest * 2.0; }, FpContext::kOther, 6},
        RaisedCase{"StoreIntoSingleOverflows",
                   [] { single_result = static_cast<float>(big_for_single); }, FpContext::kOther,
                   6},
        RaisedCase{"ExtendedLogarithmOfZero",
                   [] { extended_result = std::log(static_cast<long double>(zero)); },
                   FpContext::kOther, 11},
        RaisedCase{"UnderflowIsNotTrapped", [] { result = smallest * smallest; }, FpContext::kOther,
                   0},
        RaisedCase{"DenormalOperandIsNotTrapped", [] { result = (smallest / 4.0) * one; },
                   FpContext::kOther, 0},
        RaisedCase{"PrecisionLossIsNotTrapped", [] { result = one / 3.0; }, FpContext::kDivision,
                   0},
        RaisedCase{"SingleRoundingIsNotTrapped",
                   [] { single_result = static_cast<float>(one / 3.0); }, FpContext::kOther, 0},
        RaisedCase{"RaisedInvalid", [] { std::feraiseexcept(FE_INVALID); }, FpContext::kOther, 5},
        RaisedCase{"RaisedDivisionByZero", [] { std::feraiseexcept(FE_DIVBYZERO); },
                   FpContext::kOther, 11},
        RaisedCase{"RaisedOverflow", [] { std::feraiseexcept(FE_OVERFLOW); }, FpContext::kOther, 6},
        RaisedCase{"RaisedUnderflowAndInexact",
                   [] { std::feraiseexcept(FE_UNDERFLOW | FE_INEXACT); }, FpContext::kOther, 0}),
    [](const ::testing::TestParamInfo<RaisedCase>& info) { return info.param.name; });

TEST(CheckFp, AFaultIsReportedOnceAndTheNextCheckPasses) {
  reset_fp_state();
  Machine machine;
  result = largest * 4.0;
  const std::optional<RuntimeError> first = run_check(machine.basic, 3, FpContext::kOther);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->number, 6);
  // No operation lies between the two checks, so this one passes only if the first check cleared
  // the overflow flag.
  EXPECT_FALSE(run_check(machine.basic, 4, FpContext::kOther).has_value());
}

TEST(CheckFp, AnUntrappedFlagDoesNotHideALaterFault) {
  reset_fp_state();
  Machine machine;
  // The underflow is followed by a check that returns; the division after it must still be
  // reported, with the second check's pgm_ctr.
  result = smallest * smallest;
  EXPECT_FALSE(run_check(machine.basic, 1, FpContext::kOther).has_value());
  result = one / zero;
  const std::optional<RuntimeError> error = run_check(machine.basic, 2, FpContext::kOther);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 11);
  EXPECT_EQ(error->pgm_ctr, 2);
}

TEST(ResetFpState, ClearsPendingFlagsAndRestoresRoundToNearest) {
  // Upward rounding would turn 1 + 2^-53 into 1 + 2^-52, so the sum further down tells whether the
  // mode was really changed back.
  std::fesetround(FE_UPWARD);
  std::feraiseexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  reset_fp_state();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  // Round to nearest, ties to even: 1 + 2^-53 is a tie and goes down to 1.
  volatile double half_ulp = 0x1p-53;
  EXPECT_EQ(one + half_ulp, 1.0);
  // FE_INEXACT is left out because the rounded sum above raises it.
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
  std::feclearexcept(FE_ALL_EXCEPT);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(ResetFpState, LeavesTheCoprocessorAtExtendedPrecision) {
  reset_fp_state();
  // With a 64-bit significand 1 + 2^-63 is not 1; at double precision
  // control it would round to 1.
  volatile long double tiny = 0x1p-63L;
  // The cast makes the addition itself a long double one, and the volatile operands make it happen
  // at run time under the precision just set.
  volatile long double sum = static_cast<long double>(one) + tiny;
  EXPECT_GT(sum, 1.0L);
  std::feclearexcept(FE_ALL_EXCEPT);
}
#endif

}  // namespace
}  // namespace zembench::basic
