#pragma once
// The computation benchmarks of both editions compiled with a probe that
// tests install, so that a test can count the passes, see each stored sum
// and act between a pass and the check that follows it.  A test library:
// the programs run the kernels of kernels.h, compiled without a probe.
// Edition 1's probed kernels share their variables with the programs' ones.
#include <cstdint>
#include <functional>

namespace zembench::numeric {

// While a PassProbe is installed, every probed pass counts itself in it,
// leaves the sum as it was stored, and calls after_pass (if set) with the
// number of passes so far, between the store and the check that follows it.
struct PassProbe {
  std::int32_t passes = 0;
  long double stored_sum = 0;
  std::function<void(std::int32_t passes)> after_pass;
};

struct InstalledProbe {
  static inline PassProbe* installed = nullptr;

  template <class T>
  static void report_pass(const volatile T& sum) {
    if (PassProbe* probe = installed) {
      ++probe->passes;
      probe->stored_sum = static_cast<long double>(sum);
      if (probe->after_pass) probe->after_pass(probe->passes);
    }
  }
};

}  // namespace zembench::numeric

namespace zembench::basic {
struct Basic;
}  // namespace zembench::basic

namespace zembench::basic::probed {
void IntegerKernel(Basic&, float& start_time, float& finish_time);
void RealKernel(Basic&, float& start_time, float& finish_time);
void TrigonometricKernel(Basic&, float& start_time, float& finish_time);
}  // namespace zembench::basic::probed

namespace zembench::crt {
struct CRuntime;
}  // namespace zembench::crt

namespace zembench::crt::probed {
void IntegerKernel(CRuntime&);
void RealKernel(CRuntime&);
void TrigonometricKernel(CRuntime&);
}  // namespace zembench::crt::probed
