# Fails unless every dynamic symbol that LIBRARY defines is its namespace's API or the C++ ABI data
# of its classes: no standard-library instantiation, nothing of the internal detail namespace.
#   cmake -DNM=<nm> -DLIBRARY=<file> -DNAMESPACE=<namespace> -P check_exports.cmake
#   cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DLIBRARY=<DLL> -DNAMESPACE=... -P ...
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
message(STATUS "${LIBRARY}: ${count} symbols, all ${ns} API")
