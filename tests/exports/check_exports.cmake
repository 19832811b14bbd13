# Fails unless every dynamic symbol that LIBRARY defines is its namespace's API or the C++ ABI data
# of its classes: no standard-library instantiation, nothing of the internal detail namespace.
#   cmake -DNM=<nm> -DLIBRARY=<file> -DNAMESPACE=<namespace> -P check_exports.cmake
execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(ns ${NAMESPACE})
set(count 0)
set(bad "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; the name may hold blanks.
  if(NOT line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  math(EXPR count "${count} + 1")
  if(name MATCHES "${ns}::detail::")
    list(APPEND bad "${name}")
  elseif(name MATCHES "^${ns}::"
      OR name MATCHES "^(vtable|typeinfo|typeinfo name|VTT) for ${ns}::"
      OR name MATCHES "^(non-virtual |virtual )?thunk to ${ns}::")
    # The API, or the ABI data of one of its classes.
  else()
    list(APPEND bad "${name}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports nothing: the listing was not read")
endif()
if(bad)
  list(JOIN bad "\n  " shown)
  message(FATAL_ERROR "${LIBRARY} exports symbols outside the API of ${ns}:\n  ${shown}")
endif()
message(STATUS "${LIBRARY}: ${count} symbols, all ${ns} API")
