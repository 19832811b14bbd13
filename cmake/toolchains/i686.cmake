# 32-bit x86 (i686): the host's GCC 12 with -m32 and its multilib runtime (g++-12-multilib), the
# libraries from the system's i386 packages (multiarch). The programs run natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER g++-12)
set(CMAKE_CXX_FLAGS_INIT "-m32")
# The multiarch folders of the i386 packages (/usr/lib/i386-linux-gnu).
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
