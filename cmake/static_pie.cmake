# Whether a static position-independent executable links and runs with this
# toolchain: ZEMBENCH_REPORT_STATIC_PIE is true when it does and the build
# asks for it (ZEMBENCH_STATIC_REPORT).  The probe uses what the report
# needs of the two libraries it then carries inside itself: the long double
# functions of libm, libstdc++'s strings and exceptions (an unwinder that
# does not find its tables crashes at the first throw, which is how a static
# PIE linked with -static-libstdc++ fails), and stdio.
include(CheckCXXSourceRuns)
include(CMakePushCheckState)

set(ZEMBENCH_REPORT_STATIC_PIE FALSE)
if(ZEMBENCH_STATIC_REPORT)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_runs([[
    #include <cmath>
    #include <cstdio>
    #include <stdexcept>
    #include <string>
    int main(int argc, char** argv) {
      volatile long double x = 9.9L;
      const long double y = std::sin(std::atan(std::cos(std::log(x + argc - 1))));
      const std::string text = std::to_string(static_cast<double>(y)) + argv[0];
      try {
        throw std::runtime_error(text);
      } catch (const std::exception& caught) {
        return std::puts(caught.what()) >= 0 && y < 0 ? 0 : 1;
      }
    }
  ]] ZEMBENCH_STATIC_PIE_RUNS)
  cmake_pop_check_state()
  if(ZEMBENCH_STATIC_PIE_RUNS)
    set(ZEMBENCH_REPORT_STATIC_PIE TRUE)
    message(STATUS "zembench-report: linked as a static PIE")
  else()
    message(STATUS "zembench-report: a static PIE does not link and run with this "
                   "toolchain; the report is linked as the two programs are")
  endif()
endif()
