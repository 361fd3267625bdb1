# Fails when the program holds a test control of a platform layer or of the
# headless run. Run with -DNM=<nm> -DPROGRAM=<program>.
execute_process(COMMAND ${NM} -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}: ${error}")
endif()
# A stripped program would pass unseen.
if(NOT symbols MATCHES "WinMain")
  message(FATAL_ERROR "${PROGRAM} has no symbol table to check")
endif()
string(REGEX MATCHALL "[^\n]*(win32test::|fmod3_testing::|headless::(Enable|Disable|SetFrameHook)\\()[^\n]*" found
             "${symbols}")
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "the program links test controls:\n${lines}")
endif()
