// The breakpoint trap behind Array<T>::operator[]'s range test.
#include <VornCore/array.h>

#include <csignal>
#include <cstdlib>

namespace VornCore {

void ArrayIndexTrap(int index, int size) noexcept {
  // Left in registers for a debugger that stops here.
  static_cast<void>(index);
  static_cast<void>(size);
#if defined(__i386__) || defined(__x86_64__)
  __asm__ volatile("int3");
#else
  std::raise(SIGTRAP);
#endif
  // A debugger may continue, or the signal may be ignored: never return a slot out of range.
  std::abort();
}

} // namespace VornCore
