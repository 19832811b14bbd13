# The API reference: HTML made by Doxygen from the comments of the public headers, through the
# `docs` target, which exists only where Doxygen is found. Any Doxygen warning fails the target.
#
# The headers' comments are plain // comments; docs/doxygen_filter.awk hands them to Doxygen as
# documentation (see there), so the headers need no markup of their own. The guide is the main
# page and the model-file format a page of its own.
#
# With VORN_BUILD_DOCS the reference is built with everything else and installed, with the guide,
# the format and the license, under share/doc/vorn (component dev).
option(VORN_BUILD_DOCS "Build the API reference (Doxygen) by default and install it" OFF)

find_package(Doxygen QUIET)
find_program(VORN_AWK NAMES awk mawk gawk)
if(NOT DOXYGEN_FOUND OR NOT VORN_AWK)
  if(VORN_BUILD_DOCS)
    message(FATAL_ERROR "VORN_BUILD_DOCS needs doxygen and awk")
  endif()
  return()
endif()

# The public headers as installed, without the generated export headers (macros only).
set(vorn_doc_headers "")
set(vorn_doc_include_dirs "")
get_property(vorn_doc_libraries GLOBAL PROPERTY VORN_LIBRARIES)
foreach(lib IN LISTS vorn_doc_libraries)
  get_target_property(headers ${lib} HEADER_SET)
  foreach(header IN LISTS headers)
    if(header MATCHES "/export\\.h$")
      continue()
    endif()
    list(APPEND vorn_doc_headers ${header})
    # <dir>/include/VornCore/x.h is included as <VornCore/x.h>: the reference names it so.
    get_filename_component(dir ${header} DIRECTORY)
    get_filename_component(dir ${dir} DIRECTORY)
    list(APPEND vorn_doc_include_dirs ${dir})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES vorn_doc_include_dirs)
list(JOIN vorn_doc_headers " \\\n  " VORN_DOXYGEN_INPUT)
list(JOIN vorn_doc_include_dirs " \\\n  " VORN_DOXYGEN_STRIP)

set(VORN_DOXYGEN_OUTPUT ${PROJECT_BINARY_DIR}/docs)
set(VORN_DOXYGEN_FILTER "${VORN_AWK} -f ${PROJECT_SOURCE_DIR}/docs/doxygen_filter.awk")
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)

set(vorn_doc_pages ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/pcb-format.md)
set(vorn_doc_stamp ${VORN_DOXYGEN_OUTPUT}/html/index.html)
add_custom_command(OUTPUT ${vorn_doc_stamp}
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${VORN_DOXYGEN_OUTPUT}/html
  COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
  DEPENDS ${vorn_doc_headers} ${vorn_doc_pages} ${PROJECT_BINARY_DIR}/Doxyfile
    ${PROJECT_SOURCE_DIR}/docs/doxygen_filter.awk
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "API reference (Doxygen) in ${VORN_DOXYGEN_OUTPUT}/html"
  VERBATIM)
if(VORN_BUILD_DOCS)
  add_custom_target(docs ALL DEPENDS ${vorn_doc_stamp})
  install(DIRECTORY ${VORN_DOXYGEN_OUTPUT}/html/
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vorn/api COMPONENT dev)
else()
  add_custom_target(docs DEPENDS ${vorn_doc_stamp})
endif()
