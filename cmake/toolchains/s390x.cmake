# IBM Z (s390x, 64-bit big-endian): Debian's g++-s390x-linux-gnu, programs run with qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VORN_CROSS_TRIPLET s390x-linux-gnu)
set(VORN_CROSS_DEB_ARCH s390x)
set(VORN_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
