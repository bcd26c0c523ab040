// Edition 1's floating-point check on the flags of the host's floating-point
// unit: what follows once the inline test in the header found a trapped
// flag pending.
#include "runtime/fp_check.h"

#include <cfenv>

#include "runtime/basic_runtime.h"

namespace zembench::basic {

namespace {

unsigned pending_trapped_flags() {
  const int raised = std::fetestexcept(kTrappedExceptions);
  unsigned flags = 0;
  if (raised & FE_INVALID) flags |= fp_flag::kInvalid;
  if (raised & FE_DIVBYZERO) flags |= fp_flag::kDivisionByZero;
  if (raised & FE_OVERFLOW) flags |= fp_flag::kOverflow;
  return flags;
}

}  // namespace

std::uint16_t fp_error_number(unsigned pending_flags, FpContext context) {
  if (pending_flags & fp_flag::kInvalid) {
    switch (context) {
      case FpContext::kDivision: return error::kDivisionByZero;
      case FpContext::kIntegerStore: return error::kOverflow;
      case FpContext::kOther: break;
    }
    return error::kIllegalFunctionCall;
  }
  if (pending_flags & fp_flag::kDivisionByZero) return error::kDivisionByZero;
  if (pending_flags & fp_flag::kOverflow) return error::kOverflow;
  return 0;
}

void reset_fp_state() {
  std::fesetenv(FE_DFL_ENV);
  std::feclearexcept(FE_ALL_EXCEPT);
}

void report_fp_exception(Basic&, std::uint16_t pgm_ctr, FpContext context) {
  const unsigned pending = pending_trapped_flags();
  // The flags are sticky.  A reported one is cleared with all the others so
  // that no later check sees it again.  Untrapped flags are otherwise left
  // alone: nothing looks at them, and clearing the coprocessor's status in
  // every pass of a benchmark loop would cost more than the pass itself.
  std::feclearexcept(FE_ALL_EXCEPT);
  raise_runtime_error(fp_error_number(pending, context), pgm_ctr);
}

}  // namespace zembench::basic
