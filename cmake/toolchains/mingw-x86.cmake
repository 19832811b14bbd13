# 32-bit Windows (i686): Debian's MinGW-w64 cross compiler, programs run with 32-bit Wine (the
# wine32 package of the i386 architecture).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORN_MINGW_TRIPLET i686-w64-mingw32)
set(VORN_MINGW_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
