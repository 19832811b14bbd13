// Process and thread ids on POSIX systems: getpid(2), and on Linux gettid(2), the id that ps, top
// and gdb show for a thread. Elsewhere threads are numbered in the order they first ask.
#include "base/platform_process.h"

#include <unistd.h>

#if defined(__linux__)
#include <sys/syscall.h>
#else
#include <atomic>
#endif

namespace VornCore::detail {

uint64_t CurrentProcessId() { return static_cast<uint64_t>(getpid()); }

uint64_t CurrentThreadId() {
#if defined(__linux__)
  // Through syscall(2): the C library's own gettid wrapper is younger than some of the systems
  // the library is built for.
  return static_cast<uint64_t>(syscall(SYS_gettid));
#else
  static std::atomic<uint64_t> next{1};
  thread_local const uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
#endif
}

} // namespace VornCore::detail
