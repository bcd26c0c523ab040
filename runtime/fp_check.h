#pragma once
// Edition 1's floating-point check.  The program runs with every exception
// masked, so a fault only leaves its flag behind; after each store of a
// floating-point value (and after printing one) the program looks at the
// flags, and a pending invalid operation, division by zero or overflow ends
// it with the run-time error report.  Denormal operands, underflow and
// precision loss are not trapped: their flags are never looked at.
#include <cfenv>
#include <cstdint>

namespace zembench::basic {

struct Basic;

// What the checked statement did, which decides the error number of an
// invalid operation: 11 in a division, 6 in a store to an integer, 5
// otherwise.
enum class FpContext { kOther, kDivision, kIntegerStore };

// The exception flags the check looks at, as its own bit set so that the
// decision does not depend on the <cfenv> encoding.
namespace fp_flag {
inline constexpr unsigned kInvalid = 1u << 0;
inline constexpr unsigned kDivisionByZero = 1u << 1;
inline constexpr unsigned kOverflow = 1u << 2;
}  // namespace fp_flag

// The run-time error number for the pending flags in a statement of the given
// kind, or 0 when nothing that is trapped is pending.  Several pending flags
// rank as the coprocessor ranks them: invalid operation first, then division
// by zero, then overflow.
std::uint16_t fp_error_number(unsigned pending_flags, FpContext context);

// Program start: round to nearest, all exceptions masked, extended precision
// on the x87, and no flag pending.
void reset_fp_state();

// The exceptions the check traps, in the <cfenv> encoding.
inline constexpr int kTrappedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// What the check does once it has found a trapped flag pending: clears all
// flags and raises the run-time error (see raise_runtime_error) for
// statement pgm_ctr.
[[noreturn]] void report_fp_exception(Basic& basic, std::uint16_t pgm_ctr, FpContext context);

// The check after a floating-point store: when a trapped flag is pending,
// clears all flags and raises the run-time error for statement pgm_ctr.
// Untrapped flags are left as they are.  The test is inline, so a check
// that finds nothing costs the flag test alone; the test is the library's
// fetestexcept, a call the optimiser cannot see into, and the values it
// checks reach it through volatile stores in the caller, so the operations
// that raise a flag always happen before it.
inline void check_fp(Basic& basic, std::uint16_t pgm_ctr, FpContext context = FpContext::kOther) {
  if (std::fetestexcept(kTrappedExceptions) != 0) [[unlikely]] {
    report_fp_exception(basic, pgm_ctr, context);
  }
}

}  // namespace zembench::basic
