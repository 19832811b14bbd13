# Shared part of the MinGW-w64 toolchains (Debian's g++-mingw-w64-*-posix: the POSIX thread model,
# which std::thread and std::mutex need). The including file sets:
#   VORN_MINGW_TRIPLET  the GNU triplet of the cross compiler (x86_64-w64-mingw32)
#   VORN_MINGW_WINE     the Wine command that runs the target's programs (Debian's wine runs both
#                       32-bit and 64-bit programs)
#
# The cross compiler brings the Windows headers and import libraries; zlib comes from Debian's
# libz-mingw-w64-dev under /usr/<triplet>, GoogleTest is built for the target from the sources in
# /usr/src/googletest by the tests' own CMakeLists. Programs run under Wine through
# scripts/wine-run.sh, which keeps a Wine prefix of its own in the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VORN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VORN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORN_MINGW_TRIPLET})
# zlib is linked into VornCore.dll: the DLLs then need no zlib1.dll beside them.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# An installed Vorn package outside the root path is found as well (the consumer test).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The compiler's own runtime (libgcc, libstdc++, winpthread) is linked statically, so the DLLs
# and programs need nothing but the system's DLLs and each other.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()

get_filename_component(vorn_wine_run "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh" ABSOLUTE)
# The build tree's own Wine prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR bash;${vorn_wine_run};${CMAKE_BINARY_DIR}/wine-prefix;${VORN_MINGW_WINE})
