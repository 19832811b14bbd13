# cmake -P script: runs one guide example (PROGRAM, under EMULATOR for a cross build) in a fresh
# WORK_DIR and checks that it exits with 0 and that each line of EXPECTED, a regular expression,
# matches a whole line of its standard output.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
file(STRINGS ${EXPECTED} patterns)
foreach(pattern IN LISTS patterns)
  if(NOT out MATCHES "(^|\n)${pattern}(\n|$)")
    message(FATAL_ERROR "no line of the output matches: ${pattern}")
  endif()
endforeach()
