# Fails unless PROGRAM is a static position-independent executable: of ELF
# type DYN (so that its load address is still randomised), with no program
# interpreter and no shared library it needs.  Run by CTest with
# -DREADELF=... -DPROGRAM=... -P check_static_pie.cmake.
foreach(variable READELF PROGRAM)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
execute_process(COMMAND ${READELF} -W --file-header --program-headers --dynamic ${PROGRAM}
                OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()
if(NOT headers MATCHES "Type:[ \t]+DYN ")
  message(FATAL_ERROR "${PROGRAM} is not position-independent (ELF type DYN):\n${headers}")
endif()
if(headers MATCHES "[ \t]INTERP[ \t]")
  message(FATAL_ERROR "${PROGRAM} names a program interpreter, so it is linked dynamically")
endif()
if(headers MATCHES "\\(NEEDED\\)[^\n]*")
  message(FATAL_ERROR "${PROGRAM} needs a shared library: ${CMAKE_MATCH_0}")
endif()
message(STATUS "${PROGRAM} is a static PIE")
