# Shared settings for every Vorn target, applied per target (no global flags).

# Warning set, used by the libraries, tests, benchmarks and examples of this tree only.
add_library(vorn_warnings INTERFACE)
target_compile_options(vorn_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VORN_WARNINGS_AS_ERRORS)
  target_compile_options(vorn_warnings INTERFACE -Werror)
endif()

# The stricter set the libraries' own sources are held to: every narrowing and sign change is
# written out, no name hides another, no C-style cast.
add_library(vorn_library_warnings INTERFACE)
target_compile_options(vorn_library_warnings INTERFACE
  -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -Wnon-virtual-dtor
  $<$<CXX_COMPILER_ID:Clang>:-Wcomma>)

# The C library's interfaces with 64-bit file offsets (off_t) and calendar times (time_t) on every
# host: 32-bit glibc hosts default to 32-bit ones, with which seeks past 2 GiB and times after
# January 2038 fail (glibc before 2.34 ignores _TIME_BITS). No public header names either type,
# so the libraries do not ask the same of their callers. The libraries' sources and the tests,
# which call the C library's file and time functions themselves, are built with it.
add_library(vorn_platform_types INTERFACE)
target_compile_definitions(vorn_platform_types INTERFACE _FILE_OFFSET_BITS=64 _TIME_BITS=64)

# Float arithmetic as the libraries promise it: each operation rounded to its type (IEEE single
# or double) and no contraction into fused multiply-adds. On 32-bit x86 the compiler computes
# with the x87 unit by default, which keeps intermediate results in extended precision and so
# rounds differently; there float arithmetic goes to the SSE2 unit (every such processor made
# since 2003 has one). The libraries' sources and the tests that compute expected values the
# same way are built with it.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#ifndef __i386__\n#error not 32-bit x86\n#endif\nint main() { return 0; }"
  VORN_TARGET_X86_32)
add_library(vorn_float_rounding INTERFACE)
target_compile_options(vorn_float_rounding INTERFACE -ffp-contract=off
  $<$<BOOL:${VORN_TARGET_X86_32}>:-msse2 -mfpmath=sse>)

# Sanitizers, given as VORN_SANITIZE (a list: "address;undefined", "thread"), instrument the
# tree's own targets: the layers, the libraries, the programs and the tests. Nothing outside them
# (a consumer of the installed package, a library found on the system) gets the flags.
# VORN_SANITIZE_FLAGS holds the same flags as one string, for an outside project that the tests
# build against this build (the consumer test), since a sanitized library needs a sanitized program.
add_library(vorn_sanitize INTERFACE)
set(VORN_SANITIZE_FLAGS "")
if(VORN_SANITIZE)
  list(JOIN VORN_SANITIZE "," vorn_sanitizers)
  set(VORN_SANITIZE_FLAGS "-fsanitize=${vorn_sanitizers} -fno-omit-frame-pointer")
  if(NOT "thread" IN_LIST VORN_SANITIZE)
    # A finding stops the program, so that a test cannot pass over one.
    string(APPEND VORN_SANITIZE_FLAGS " -fno-sanitize-recover=all")
  endif()
  separate_arguments(vorn_sanitize_options UNIX_COMMAND "${VORN_SANITIZE_FLAGS}")
  target_compile_options(vorn_sanitize INTERFACE ${vorn_sanitize_options})
  target_link_options(vorn_sanitize INTERFACE -fsanitize=${vorn_sanitizers})
endif()
if(VORN_FUZZ)
  # The libraries report their branches to libFuzzer; only the fuzz targets link its driver.
  target_compile_options(vorn_sanitize INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Installed, the libraries and programs find the Vorn libraries through run paths relative to their
# own place, so that an install into any prefix works: VORN_LIBRARY_RPATH for the libraries (beside
# each other), VORN_PROGRAM_RPATH for the programs (the library folder seen from the bin folder).
# An install whose library folder is one the toolchain searches by itself (the Debian packages'
# /usr/lib/<triplet>) carries no run path at all, as the distribution's policy asks.
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  set(VORN_LIBRARY_RPATH "")
  set(VORN_PROGRAM_RPATH "")
else()
  file(RELATIVE_PATH vorn_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set(VORN_LIBRARY_RPATH "$ORIGIN")
  set(VORN_PROGRAM_RPATH "$ORIGIN/${vorn_bin_to_lib}")
endif()

# clang-tidy runs on each library source as it compiles, with the checks of .clang-tidy, whose
# findings are errors. It reads the compiler's command line, so it goes with Clang builds only.
if(VORN_CLANG_TIDY)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORN_CLANG_TIDY needs a Clang build (clang-tidy reads its command line)")
  endif()
  find_program(VORN_CLANG_TIDY_PROGRAM clang-tidy REQUIRED)
endif()

# The SONAME's version: the major version, and before 1.0, when every minor release may change the
# ABI, the minor one with it (libVornCore.so.0.2). A program linked against one release then never
# loads a library of another whose ABI may differ; scripts/check-abi.sh holds the ABI of a version.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(VORN_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  set(VORN_SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# vorn_add_library(<name> <alias> [NAMESPACE <namespace of its API, default: name>])
# A shared library with hidden visibility, one generated export macro, a versioned SONAME
# (VORN_SOVERSION) and exact float rounding (no contraction into fused multiply-adds). With
# BUILD_SHARED_LIBS off it is a static archive instead: its export macro is empty, for its own
# objects and for every program that uses it (the STATIC_DEFINE is part of its interface).
function(vorn_add_library name alias)
  cmake_parse_arguments(ARG "" "NAMESPACE" "" ${ARGN})
  if(NOT ARG_NAMESPACE)
    set(ARG_NAMESPACE ${name})
  endif()
  if(BUILD_SHARED_LIBS)
    add_library(${name} SHARED)
  else()
    add_library(${name} STATIC)
  endif()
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
    VORN_STATIC_DEFINE ${upper}_STATIC_DEFINE
    VERSION ${PROJECT_VERSION}
    SOVERSION ${VORN_SOVERSION}
    EXPORT_NAME ${alias}
    VORN_EXPORT_DIR ${export_dir}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_features(${name} PUBLIC cxx_std_17)
  set_target_properties(${name} PROPERTIES CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unique global symbols pin a library in memory: dlclose must really unload it.
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:vorn_warnings>
    $<BUILD_INTERFACE:vorn_float_rounding> $<BUILD_INTERFACE:vorn_platform_types>
    $<BUILD_INTERFACE:vorn_sanitize>)
  set_property(GLOBAL APPEND PROPERTY VORN_LIBRARIES ${name})
  set_target_properties(${name} PROPERTIES VORN_EXPORT_NAMESPACE ${ARG_NAMESPACE})
  if(NOT BUILD_SHARED_LIBS)
    target_compile_definitions(${name} PUBLIC ${upper}_STATIC_DEFINE)
    return()
  endif()
  if(WIN32)
    # A DLL exports only what the export macro marks (dllexport), so no symbol list is needed.
    # The DLL is named as the library (VornCore.dll, not libVornCore.dll); the import library
    # keeps the toolchain's usual name (libVornCore.dll.a with MinGW, VornCore.lib with MSVC).
    set_target_properties(${name} PROPERTIES PREFIX "")
  else()
    # A linker version script keeps everything but the namespace's API out of the dynamic symbols.
    set(VORN_EXPORT_LIBRARY ${name})
    set(VORN_EXPORT_NAMESPACE ${ARG_NAMESPACE})
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/exports.map.in ${map} @ONLY)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
    # Every shared object names the C library it is built for, also one whose own code takes
    # nothing from it directly (VornImport), which the linker would otherwise leave out.
    target_link_options(${name} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endfunction()

# vorn_add_layer(<name> LIBRARY <shared library> [BELOW <layers>...])
# One layer of a library, built once as position-independent objects with the library's settings.
# A layer links only the layers BELOW it, and sees only their headers: an include of a higher layer
# does not build. The shared library and the static build the tests link are assembled from the
# same objects.
function(vorn_add_layer name)
  cmake_parse_arguments(ARG "" "LIBRARY" "BELOW" ${ARGN})
  add_library(${name} OBJECT)
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_features(${name} PUBLIC cxx_std_17)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  # The export macro of the library the objects end up in marks its API as exported.
  target_compile_definitions(${name} PRIVATE ${ARG_LIBRARY}_EXPORTS)
  if(NOT BUILD_SHARED_LIBS)
    # The objects go into static archives, linked into the programs themselves: every export macro
    # is empty, as it is for the programs.
    get_property(libraries GLOBAL PROPERTY VORN_LIBRARIES)
    foreach(library IN LISTS libraries)
      get_target_property(static_define ${library} VORN_STATIC_DEFINE)
      target_compile_definitions(${name} PRIVATE ${static_define})
    endforeach()
  elseif(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The same objects go into a DLL, which calls the other Vorn DLLs, and into the tests' static
    # builds, which link those libraries' objects in: the calls are written as plain calls (no
    # dllimport), which MinGW's linker routes through the import library for the DLL (data through
    # its automatic import) and straight to the linked objects for the static builds.
    get_property(libraries GLOBAL PROPERTY VORN_LIBRARIES)
    foreach(library IN LISTS libraries)
      if(NOT library STREQUAL ARG_LIBRARY)
        get_target_property(static_define ${library} VORN_STATIC_DEFINE)
        target_compile_definitions(${name} PRIVATE ${static_define})
      endif()
    endforeach()
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_BELOW}
    PRIVATE vorn_warnings vorn_library_warnings vorn_float_rounding vorn_platform_types
    vorn_sanitize)
  if(VORN_CLANG_TIDY)
    set_target_properties(${name} PROPERTIES CXX_CLANG_TIDY "${VORN_CLANG_TIDY_PROGRAM};--quiet")
  endif()
  if(VORN_FAULT_TESTS)
    # The fault points, for every build of the objects: the tests' static build and the shared
    # library of this tree. The tests that link the layer see the seam's interface as well.
    target_compile_definitions(${name} PUBLIC VORN_FAULT_INJECTION)
  endif()
  get_target_property(export_dir ${ARG_LIBRARY} VORN_EXPORT_DIR)
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${export_dir}>)
  # The layers its BELOW list names, for the check of the architecture notes' drawing.
  set_target_properties(${name} PROPERTIES VORN_LIBRARY ${ARG_LIBRARY} VORN_BELOW "${ARG_BELOW}")
  # The library is assembled from its layers' objects. A static archive's private links are part
  # of its exported interface, where the layers, which are not installed, have no place: the
  # library names what they need itself.
  target_link_libraries(${ARG_LIBRARY} PRIVATE $<BUILD_INTERFACE:${name}>)
  set_property(GLOBAL APPEND PROPERTY VORN_LAYERS_${ARG_LIBRARY} ${name})
endfunction()

# vorn_layer_headers(<layer> <headers>...): the public headers of a layer, reached as
# <Library/...> by this layer and the layers above it, and installed with its library.
function(vorn_layer_headers layer)
  get_target_property(library ${layer} VORN_LIBRARY)
  target_include_directories(${layer} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
  target_sources(${library} PUBLIC FILE_SET HEADERS BASE_DIRS include FILES ${ARGN})
endfunction()

# vorn_add_executable(<name> <sources>...): a program of this tree with the warning set (and the
# sanitizers of VORN_SANITIZE).
function(vorn_add_executable name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_features(${name} PRIVATE cxx_std_17)
  target_link_libraries(${name} PRIVATE vorn_warnings vorn_sanitize)
endfunction()

# vorn_add_static_build(<name> LAYERS <layers>... [LINKS <targets>...])
# A static library of the given layers' objects, linked whole by everything that links <name>:
# the tests' build of a library, in which nothing needs to be exported. It is made of the very
# objects of the shared library, so with VORN_FAULT_TESTS it holds the fault points too. Built only
# for what links it (the tests, a fuzz target): a build without them has no static library.
function(vorn_add_static_build name)
  cmake_parse_arguments(ARG "" "" "LAYERS;LINKS" ${ARGN})
  add_library(${name}_objects STATIC EXCLUDE_FROM_ALL)
  target_link_libraries(${name}_objects PUBLIC ${ARG_LAYERS} ${ARG_LINKS})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
  if(WIN32)
    # The objects are linked into the program itself: its code calls them directly, not through
    # a DLL's import table, so the export macros are empty for it.
    foreach(layer IN LISTS ARG_LAYERS)
      get_target_property(library ${layer} VORN_LIBRARY)
      get_target_property(static_define ${library} VORN_STATIC_DEFINE)
      target_compile_definitions(${name} INTERFACE ${static_define})
    endforeach()
  endif()
endfunction()
