# Writes the build stamp of zembench-report, run by the build every time it
# builds (report/CMakeLists.txt): the commit the sources were taken from and
# the time of the build.  The commit is git's short name for HEAD of the
# source tree, with "+dirty" when tracked files differ from it, and
# "unknown" where the sources are no git checkout or git cannot tell (no
# git, a tree of another owner).  The time is UTC, or SOURCE_DATE_EPOCH's
# where that is set, so that a reproducible build stays one.
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../build_stamp.cpp -P build_stamp.cmake
set(commit "unknown")
find_program(git_program git)
if(git_program)
  execute_process(COMMAND "${git_program}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  RESULT_VARIABLE head_result OUTPUT_VARIABLE head
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(head_result EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
    set(commit "${head}")
    execute_process(COMMAND "${git_program}" -C "${SOURCE_DIR}" status --porcelain
                            --untracked-files=no
                    RESULT_VARIABLE status_result OUTPUT_VARIABLE changes ERROR_QUIET)
    if(NOT status_result EQUAL 0)
      set(commit "${head}+unknown")
    elseif(NOT changes STREQUAL "")
      set(commit "${head}+dirty")
    endif()
  endif()
endif()
string(TIMESTAMP built "%Y-%m-%dT%H:%M:%SZ" UTC)

set(text "// Written by report/stamp/build_stamp.cmake at each build.
#include \"report/stamp/build_stamp.h\"

namespace zembench::report {

const char* build_commit() { return \"${commit}\"; }
const char* build_time() { return \"${built}\"; }

}  // namespace zembench::report
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
