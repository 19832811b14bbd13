# cmake -P script: install, configure the consumer against the package, build, run.
# With -DSTATIC_SOURCE_DIR=<source tree> the package is the static one: the libraries of that tree
# are configured with BUILD_SHARED_LIBS off (libraries and programs only), built and installed
# first, and the consumers' output and Vorn.log lines are compared, stamps removed, with those of
# the shared package's run in REFERENCE_DIR (this script's WORK_DIR there).
# -DSTATIC_PACKAGE=1 says that the build installed is itself one of static libraries.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
if(STATIC_SOURCE_DIR)
  set(STATIC_PACKAGE 1)
endif()

function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

set(toolchain "")
if(TOOLCHAIN_FILE)
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
endif()
if(STATIC_SOURCE_DIR)
  string(REPLACE "|" ";" sanitize "${SANITIZE}")
  step(${CMAKE_COMMAND} -S ${STATIC_SOURCE_DIR} -B ${WORK_DIR}/libraries -G ${GENERATOR} ${toolchain}
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DVORN_SANITIZE=${sanitize}" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCHMARKS=OFF
    -DVORN_BUILD_EXAMPLES=OFF -DCMAKE_INSTALL_PREFIX=${prefix})
  step(${CMAKE_COMMAND} --build ${WORK_DIR}/libraries)
  step(${CMAKE_COMMAND} --install ${WORK_DIR}/libraries)
  # The programs below can link nothing but the archives.
  file(GLOB_RECURSE shared_libraries ${prefix}/*.so ${prefix}/*.so.* ${prefix}/*.dll ${prefix}/*.dll.a)
  if(shared_libraries OR NOT EXISTS ${prefix}/lib/libVornCore.a)
    message(FATAL_ERROR "the static package holds shared libraries: ${shared_libraries}")
  endif()
else()
  step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()

# The package meets a request for its own minor version only while the version is 0.x, whose every
# minor release may change the ABI (and the SONAME with it); from 1.0 on, an older minor of the same
# major too. A newer version is never met.
string(REPLACE "." ";" parts ${VERSION})
list(GET parts 0 major)
list(GET parts 1 minor)
math(EXPR next_minor "${minor} + 1")
math(EXPR next_major "${major} + 1")
set(requests "${major}.${minor}|1" "${VERSION}|1" "${major}.${next_minor}|0" "${next_major}|0")
if(minor GREATER 0)
  math(EXPR previous_minor "${minor} - 1")
  if(major EQUAL 0)
    list(APPEND requests "${major}.${previous_minor}|0")
  else()
    list(APPEND requests "${major}.${previous_minor}|1")
  endif()
endif()
set(request_dir ${WORK_DIR}/request)
# The static package finds zlib, whose library a project finds with a language enabled, for the
# package's target.
set(request_languages NONE)
set(request_toolchain "")
if(STATIC_PACKAGE)
  set(request_languages CXX)
  set(request_toolchain ${toolchain})
endif()
file(WRITE ${request_dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(VornRequest LANGUAGES ${request_languages})
")
file(APPEND ${request_dir}/CMakeLists.txt [=[
find_package(Vorn ${REQUEST} CONFIG NO_DEFAULT_PATH PATHS ${VORN_PREFIX})
if(Vorn_FOUND)
  message(STATUS "found: 1")
endif()
]=])
foreach(request IN LISTS requests)
  string(REPLACE "|" ";" request ${request})
  list(GET request 0 wanted)
  list(GET request 1 expected)
  file(REMOVE_RECURSE ${request_dir}/build)
  step(${CMAKE_COMMAND} -S ${request_dir} -B ${request_dir}/build ${request_toolchain}
    -DREQUEST=${wanted}
    -DVORN_PREFIX=${prefix})
  set(found 0)
  if(step_output MATCHES "found: 1")
    set(found 1)
  endif()
  if(NOT found EQUAL expected)
    message(FATAL_ERROR "find_package(Vorn ${wanted}) against version ${VERSION}: found ${found},"
      " expected ${expected}\n${step_output}")
  endif()
endforeach()
step(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/build -G ${GENERATOR} ${toolchain}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
file(MAKE_DIRECTORY ${WORK_DIR}/run)
# A cross build's programs run under its emulator (its parts separated by "|"). The programs find
# the installed libraries through run paths alone, never through LD_LIBRARY_PATH.
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(run ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${emulator})
if(EXE_SUFFIX STREQUAL ".exe")
  # Windows finds a program's DLLs beside it or on the PATH, and a DLL's own DLLs the same way: the
  # installed folder of the DLLs goes on the PATH (Wine adds WINEPATH to its programs' PATH).
  set(run ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --modify PATH=path_list_prepend:${prefix}/bin
    "WINEPATH=Z:${prefix}/bin" ${emulator})
endif()
execute_process(COMMAND ${run} ${WORK_DIR}/build/consumer${EXE_SUFFIX} WORKING_DIRECTORY ${WORK_DIR}/run
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "consumer ok")
  message(FATAL_ERROR "consumer failed (${rc}):\n${out}\n${err}")
endif()
# The consumer's output and log, kept for the comparison of the static package with the shared one
# (the programs below write their own Vorn.log in the same folder).
file(WRITE ${WORK_DIR}/consumer.out "${out}")
file(COPY_FILE ${WORK_DIR}/run/Vorn.log ${WORK_DIR}/consumer.log)
# The importer needs libVornImport alone, which must bring VornPCB and VornCore itself; the
# installed tool finds the libraries from the prefix's bin folder.
foreach(program IN ITEMS ${WORK_DIR}/build/importer${EXE_SUFFIX} ${prefix}/bin/vorn-pcb-dump${EXE_SUFFIX})
  execute_process(COMMAND ${run} ${program} consumer.pcb WORKING_DIRECTORY ${WORK_DIR}/run
    RESULT_VARIABLE rc OUTPUT_VARIABLE program_out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} failed (${rc}):\n${program_out}\n${err}")
  endif()
endforeach()
if(NOT program_out MATCHES "A\\[0\\] \"item\"")
  message(FATAL_ERROR "vorn-pcb-dump printed:\n${program_out}")
endif()

# The pkg-config file names the same library and headers.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
foreach(check IN ITEMS "vorn-core|-lVornCore" "vorn-import|-lVornImport -lVornPCB -lVornCore")
  string(REPLACE "|" ";" check ${check})
  list(GET check 0 package)
  list(GET check 1 expected)
  execute_process(COMMAND ${PKG_CONFIG} --libs --cflags ${package} RESULT_VARIABLE rc
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT flags MATCHES "${expected}" OR NOT flags MATCHES "/include")
    message(FATAL_ERROR "${package}.pc is wrong: '${flags}'")
  endif()
endforeach()

# A program built with pkg-config's flags alone, as the README shows: the shared package lies
# outside the loader's folders, so the program names the library folder as its run path; the
# static one asks for the archives' own dependencies (--static).
if(NOT CROSSCOMPILING)
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir vorn-core
    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(pc_static "")
  if(STATIC_PACKAGE)
    set(pc_static --static)
  endif()
  execute_process(COMMAND ${PKG_CONFIG} ${pc_static} --cflags --libs vorn-import vorn-core
    OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
  set(pc_consumer ${WORK_DIR}/pkg-config/consumer)
  file(MAKE_DIRECTORY ${WORK_DIR}/pkg-config/run)
  step(${CXX_COMPILER} ${cxx_flags} -std=c++17 -o ${pc_consumer} ${PROJECT_DIR}/main.cpp ${pc_flags}
    -Wl,-rpath,${libdir})
  execute_process(COMMAND ${run} ${pc_consumer} WORKING_DIRECTORY ${WORK_DIR}/pkg-config/run
    RESULT_VARIABLE rc OUTPUT_VARIABLE pc_out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT pc_out MATCHES "consumer ok")
    message(FATAL_ERROR "the consumer built through pkg-config failed (${rc}):\n${pc_out}\n${err}")
  endif()
  file(WRITE ${WORK_DIR}/pkg-config/consumer.out "${pc_out}")
  file(COPY_FILE ${WORK_DIR}/pkg-config/run/Vorn.log ${WORK_DIR}/pkg-config/consumer.log)
endif()

# The static consumers print what the shared ones print and log the same lines: the same load and
# unload sequences around the program's own line. The stamps ("[date time]  ") differ.
if(STATIC_SOURCE_DIR)
  set(compared consumer.out consumer.log)
  if(NOT CROSSCOMPILING)
    list(APPEND compared pkg-config/consumer.out pkg-config/consumer.log)
  endif()
  foreach(file IN LISTS compared)
    foreach(dir IN ITEMS ${WORK_DIR} ${REFERENCE_DIR})
      if(NOT EXISTS ${dir}/${file})
        message(FATAL_ERROR "no ${dir}/${file}: the shared package's consumer test did not run")
      endif()
    endforeach()
    file(READ ${WORK_DIR}/${file} static_text)
    file(READ ${REFERENCE_DIR}/${file} shared_text)
    string(REGEX REPLACE "\n\\[[0-9/: ]+\\]  " "\n" static_text "\n${static_text}")
    string(REGEX REPLACE "\n\\[[0-9/: ]+\\]  " "\n" shared_text "\n${shared_text}")
    if(NOT static_text STREQUAL shared_text)
      message(FATAL_ERROR "${file} differs between the static and the shared package:\n"
        "-- static:${static_text}\n-- shared:${shared_text}")
    endif()
    if(file MATCHES "log$" AND NOT static_text MATCHES
        "VornCore initialized.*consumer object built.*consumer started.*consumer object destroyed.*VornCore releasing.*ProfilerManager successfully released")
      message(FATAL_ERROR "${file} lacks the load and unload sequences:${static_text}")
    endif()
  endforeach()
endif()
message(STATUS "${out}")
