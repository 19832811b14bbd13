// Watches the global heap of the test process: while armed, every block given back through the
// global operator delete is recorded, the library's blocks included (the test program replaces
// the global operators, and the shared library uses them too). It can also make one allocation
// fail, to show what a constructor leaves behind when it is refused memory half way.
#pragma once

#include <functional>
#include <vector>

namespace VornTest {

class HeapWatch {
public:
  HeapWatch();
  ~HeapWatch();
  HeapWatch(const HeapWatch&) = delete;
  HeapWatch& operator=(const HeapWatch&) = delete;

  // Whether block was given back while this watch was armed.
  bool WasFreed(const void* block) const;
  // How many blocks the global operator new handed out while this watch was armed and were not
  // given back since.
  int Outstanding() const;
};

// Runs build again and again, the nth run with the nth allocation it makes through the global
// operator new throwing std::bad_alloc, until a run makes fewer allocations than that and
// completes. Returns, for each failed run, the blocks it left allocated: all 0 when nothing leaks.
std::vector<int> BlocksLeftByFailedAllocations(const std::function<void()>& build);

} // namespace VornTest
