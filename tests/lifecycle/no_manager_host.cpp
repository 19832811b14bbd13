// A host in which the profiler manager cannot be created: the process's non-throwing new, which
// the library uses for the manager, refuses every request. The library must load all the same.
#include <VornCore/profiler.h>

#include <cstddef>
#include <cstdio>
#include <new>

void* operator new(std::size_t, const std::nothrow_t&) noexcept { return nullptr; }

int main() {
  std::printf("manager=%d\n", VornCore::ProfilerManager != nullptr);
  return 0;
}
