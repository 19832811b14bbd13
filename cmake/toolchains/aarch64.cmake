# 64-bit Arm (aarch64, little-endian): Debian's g++-aarch64-linux-gnu, programs run with qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VORN_CROSS_TRIPLET aarch64-linux-gnu)
set(VORN_CROSS_DEB_ARCH arm64)
set(VORN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
