// The global operator new and delete of a test program that links vorn_test_heap (test_heap.cpp).
// The shared library and the tests' static build use the program's operators, so the library's
// own blocks pass through them. Each allocation fails when one of two things says so:
// - the countdown of this header (FailingNew, BlocksLeftByFailedAllocations), which counts the
//   calls of operator new alone, on every thread, in every build;
// - the fault plan armed on the calling thread (base/faults.h: ArmFaults), which counts each
//   operator new call as an allocation point beside the library's own malloc calls. Only the
//   fault builds have it; elsewhere it never fails.
// Not for the ThreadSanitizer build, whose runtime defines the operators itself.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace VornTest {

// The number of operator new blocks the program holds.
int64_t LiveBlocks();

// While alive, the operator new call number `skip` (0: the next one) throws std::bad_alloc (the
// nothrow forms return null); every other call is served.
class FailingNew {
public:
  explicit FailingNew(int skip);
  ~FailingNew();
  FailingNew(const FailingNew&) = delete;
  FailingNew& operator=(const FailingNew&) = delete;

  // Whether the failure has happened.
  bool Failed() const;
};

// Watches the heap while alive: every block given back through operator delete is recorded, and
// the blocks handed out are followed until they are given back.
class HeapWatch {
public:
  HeapWatch();
  ~HeapWatch();
  HeapWatch(const HeapWatch&) = delete;
  HeapWatch& operator=(const HeapWatch&) = delete;

  // Whether block was given back while this watch was armed.
  bool WasFreed(const void* block) const;
  // How many blocks operator new handed out while this watch was armed and were not given back
  // since.
  int Outstanding() const;
};

// Runs build again and again, the nth run with the nth call of the throwing operator new it makes
// throwing std::bad_alloc, until a run makes fewer calls than that and completes. Returns, for each
// failed run, the blocks it left allocated: all 0 when nothing leaks. The nothrow forms are served
// throughout: a build that copes with their null would end the walk before its later calls.
std::vector<int> BlocksLeftByFailedAllocations(const std::function<void()>& build);

} // namespace VornTest
