# Shared settings for every Vorn target, applied per target (no global flags).

# Warning set, used by the libraries, tests, benchmarks and examples of this tree only.
add_library(vorn_warnings INTERFACE)
target_compile_options(vorn_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VORN_WARNINGS_AS_ERRORS)
  target_compile_options(vorn_warnings INTERFACE -Werror)
endif()

# vorn_add_library(<name> <alias> <pkg-config name>)
# A shared library with hidden visibility, one generated export macro, a versioned SONAME
# and exact float rounding (no contraction into fused multiply-adds).
function(vorn_add_library name alias)
  add_library(${name} SHARED)
  add_library(Vorn::${alias} ALIAS ${name})
  string(TOUPPER ${name} upper)
  string(REGEX REPLACE "^VORN" "VORN_" upper ${upper})
  set(export_dir ${CMAKE_CURRENT_BINARY_DIR}/include)
  include(GenerateExportHeader)
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_MACRO_NAME ${upper}_API
    EXPORT_FILE_NAME ${export_dir}/${name}/export.h)
  target_sources(${name} PUBLIC FILE_SET HEADERS BASE_DIRS ${export_dir}
    FILES ${export_dir}/${name}/export.h)
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${alias}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_features(${name} PUBLIC cxx_std_17)
  set_target_properties(${name} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${name} PRIVATE -ffp-contract=off)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unique global symbols pin a library in memory: dlclose must really unload it.
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:vorn_warnings>)
  set_property(GLOBAL APPEND PROPERTY VORN_LIBRARIES ${name})
endfunction()

# vorn_add_executable(<name> <sources>...): a program of this tree with the warning set.
function(vorn_add_executable name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_features(${name} PRIVATE cxx_std_17)
  target_link_libraries(${name} PRIVATE vorn_warnings)
endfunction()
