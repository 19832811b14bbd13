// Watches the global heap of the test process: while armed, every block given back through the
// global operator delete is recorded, the library's blocks included (the test program replaces
// the global operators, and the shared library uses them too).
#pragma once

namespace VornTest {

class HeapWatch {
public:
  HeapWatch();
  ~HeapWatch();
  HeapWatch(const HeapWatch&) = delete;
  HeapWatch& operator=(const HeapWatch&) = delete;

  // Whether block was given back while this watch was armed.
  bool WasFreed(const void* block) const;
};

} // namespace VornTest
