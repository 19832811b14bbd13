# Fails unless every dynamic symbol that LIBRARY defines is its namespace's API or the C++ ABI data
# of its classes: no standard-library instantiation, nothing of the internal detail namespace.
#   cmake -DNM=<nm> -DLIBRARY=<file> -DNAMESPACE=<namespace> -P check_exports.cmake
#   cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DLIBRARY=<DLL> -DNAMESPACE=... -P ...
# With -DSYMBOLS_NM=<nm> -DFAULT_POINTS=OFF it also reads the library's whole symbol table (the
# library must not be stripped) and fails on any function of the fault seam: a build without the
# fault points must hold none of them, not even as a hidden symbol.
if(OBJDUMP)
  # A DLL: the names of its export table, demangled, each made a line of nm's shape.
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(.*)" names "${table}")
  # The table ends at the first empty line.
  set(names "${CMAKE_MATCH_1}")
  string(FIND "${names}" "\n\n" end)
  if(end GREATER -1)
    string(SUBSTRING "${names}" 0 ${end} names)
  endif()
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${names}")
  set(mangled "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" entry "${entry}")
    string(APPEND mangled "${entry}\n")
  endforeach()
  get_filename_component(name ${LIBRARY} NAME)
  set(names_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  file(WRITE ${names_file} "${mangled}")
  # -n: export names carry no leading underscore, even where the target's symbols do (x86).
  execute_process(COMMAND ${CXXFILT} -n INPUT_FILE ${names_file} OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CXXFILT} failed")
  endif()
  string(REGEX REPLACE "([^\n]+)" "0 T \\1" listing "${listing}")
else()
  execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
  endif()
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
if(SYMBOLS_NM AND NOT FAULT_POINTS)
  execute_process(COMMAND ${SYMBOLS_NM} -C ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE status
    ERROR_VARIABLE table_error)
  if(NOT status EQUAL 0 OR NOT table MATCHES "[0-9a-fA-F]+ [tT] ")
    message(FATAL_ERROR "${LIBRARY}: no symbol table to read (stripped?): ${table_error}")
  endif()
  string(REGEX MATCHALL "[^\n]*::detail::(FaultHere|ArmFaults|DisarmFaults)[^\n]*" seam "${table}")
  if(seam)
    list(JOIN seam "\n  " shown)
    message(FATAL_ERROR "${LIBRARY} holds the fault seam:\n  ${shown}")
  endif()
endif()
message(STATUS "${LIBRARY}: ${count} symbols, all ${ns} API")
