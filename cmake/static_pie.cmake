# Whether a static position-independent executable links and runs with this
# toolchain: ZEMBENCH_REPORT_STATIC_PIE is true when it does and the build
# asks for it (ZEMBENCH_STATIC_REPORT), ZEMBENCH_PROGRAMS_STATIC_PIE when it
# does and the two programs link curses from its archives with the static
# run-time library (ZEMBENCH_STATIC_PROGRAMS); a program that loads curses
# with dlopen stays dynamic.  The probe uses what the programs need of the
# libraries they then carry inside themselves: the long double functions of
# libm, libstdc++'s strings and exceptions (an unwinder that does not find
# its tables crashes at the first throw, which is how a static PIE linked
# with -static-libstdc++ fails), the character set of the user's locale and
# the conversion of a wide character to it, and stdio.
include(CheckCXXSourceRuns)
include(CMakePushCheckState)

set(ZEMBENCH_REPORT_STATIC_PIE FALSE)
set(ZEMBENCH_PROGRAMS_STATIC_PIE FALSE)
if(ZEMBENCH_STATIC_PROGRAMS AND ZEMBENCH_STATIC_CURSES AND ZEMBENCH_STATIC_RUNTIME)
  set(zembench_programs_want_static_pie TRUE)
else()
  set(zembench_programs_want_static_pie FALSE)
endif()
if(ZEMBENCH_STATIC_REPORT OR zembench_programs_want_static_pie)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_runs([[
    #include <langinfo.h>
    #include <climits>
    #include <clocale>
    #include <cmath>
    #include <cstdio>
    #include <cwchar>
    #include <stdexcept>
    #include <string>
    int main(int argc, char** argv) {
      std::setlocale(LC_CTYPE, "");
      char bytes[MB_LEN_MAX];
      std::mbstate_t state{};
      if (::nl_langinfo(CODESET) == nullptr || std::wcrtomb(bytes, L'A', &state) != 1) return 1;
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
  if(NOT ZEMBENCH_STATIC_PIE_RUNS)
    message(STATUS "A static PIE does not link and run with this toolchain; "
                   "the programs are linked dynamically")
  elseif(ZEMBENCH_STATIC_REPORT)
    set(ZEMBENCH_REPORT_STATIC_PIE TRUE)
    message(STATUS "zembench-report: linked as a static PIE")
  endif()
  if(ZEMBENCH_STATIC_PIE_RUNS AND zembench_programs_want_static_pie)
    set(ZEMBENCH_PROGRAMS_STATIC_PIE TRUE)
    message(STATUS "zembench1, zembench2: linked as static PIEs")
  endif()
endif()
