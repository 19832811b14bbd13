# Shared part of the Debian cross toolchains. The including file sets:
#   VORN_CROSS_TRIPLET   the GNU triplet of the cross compiler and multiarch folders (aarch64-linux-gnu)
#   VORN_CROSS_DEB_ARCH  the Debian architecture of the target's packages (arm64)
#   VORN_CROSS_QEMU      the qemu-user program that runs the target's programs (qemu-aarch64)
#
# The cross compiler brings the target's C and C++ runtime (/usr/<triplet>). What else the build
# needs (zlib, GoogleTest, GLM) is unpacked from the target's Debian packages into a sysroot that
# scripts/make-sysroot.sh makes once and keeps: build/sysroot-<triplet's processor> by default
# (VORN_SYSROOT). Programs run under qemu-user with the cross runtime as their root, and the
# sysroot's libraries on their search path.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${VORN_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VORN_CROSS_TRIPLET})

if(NOT VORN_SYSROOT)
  get_filename_component(VORN_SYSROOT
    "${CMAKE_CURRENT_LIST_DIR}/../../build/sysroot-${CMAKE_SYSTEM_PROCESSOR}" ABSOLUTE)
endif()
set(VORN_SYSROOT "${VORN_SYSROOT}" CACHE PATH "Unpacked target packages the cross build links")
# The compiler checks build in projects of their own: they need the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORN_SYSROOT)

get_property(vorn_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT vorn_in_try_compile)
  execute_process(
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../../scripts/make-sysroot.sh"
      ${VORN_CROSS_DEB_ARCH} "${VORN_SYSROOT}"
    RESULT_VARIABLE vorn_sysroot_result)
  if(NOT vorn_sysroot_result EQUAL 0)
    message(FATAL_ERROR "scripts/make-sysroot.sh ${VORN_CROSS_DEB_ARCH} failed")
  endif()
endif()

set(vorn_sysroot_libs
  "${VORN_SYSROOT}/lib/${VORN_CROSS_TRIPLET}:${VORN_SYSROOT}/usr/lib/${VORN_CROSS_TRIPLET}")
# The libraries' own dependencies (libz.so.1 of libVornCore.so) are found when linking programs.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Wl,-rpath-link,${vorn_sysroot_libs}")
endforeach()

set(CMAKE_FIND_ROOT_PATH "${VORN_SYSROOT}" /usr/${VORN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages in the sysroot come first; an installed Vorn package outside it is found as well.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR
  ${VORN_CROSS_QEMU} -L /usr/${VORN_CROSS_TRIPLET} -E LD_LIBRARY_PATH=${vorn_sysroot_libs})
