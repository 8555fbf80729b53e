# Runs a program and checks that it exits 0 and that its standard output
# matches a pattern:
#   cmake -DPROGRAM=path "-DARGS=a;b" "-DEXPECT=regex" [-DEMULATOR=wine] -P ExpectOutput.cmake
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} exited with ${status}\n${out}${err}")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} printed\n${out}\nnot matching\n${EXPECT}")
endif()
