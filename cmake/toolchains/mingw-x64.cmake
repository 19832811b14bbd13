# 64-bit Windows (x86-64): Debian's MinGW-w64 cross compiler, programs run with 64-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORN_MINGW_TRIPLET x86_64-w64-mingw32)
set(VORN_MINGW_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
