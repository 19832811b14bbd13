/*
 * Replaces the global allocation operators with ones built on malloc and free that keep two fixed
 * lists: blocks freed, and blocks still live. The lists sit in static arrays because a container
 * would call these same operators while recording. A HeapWatch clears and arms them for its
 * lifetime, and all watches share this one state.
 */
#include "heap_watch.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr int kMaxRecorded = 4096;
bool g_armed = false;
int g_count = 0;
const void* g_freed[kMaxRecorded];
// Blocks handed out while armed and not given back yet; null slots are free.
const void* g_live[kMaxRecorded];
// Throwing allocations left until the one that fails; 0 for none.
int g_failIn = 0;

void Record(void* block) {
  if (!g_armed || block == nullptr) return;
  if (g_count < kMaxRecorded) g_freed[g_count++] = block;
  for (const void*& live : g_live) {
    if (live == block) {
      live = nullptr;
      break;
    }
  }
}

void* Allocate(std::size_t size) {
  // With 3 set, two calls pass and the third throws; the count then stays at 0, so later calls
  // succeed.
  if (g_failIn > 0 && --g_failIn == 0) throw std::bad_alloc();
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (g_armed) {
    for (const void*& live : g_live) {
      if (live == nullptr) {
        live = block;
        break;
      }
    }
  }
  return block;
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms neither count towards the failure nor enter g_live, but still use malloc, as
// every delete here ends in free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept {
  Record(block);
  std::free(block);
}
void operator delete[](void* block) noexcept {
  Record(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Record(block);
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Record(block);
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Record(block);
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Record(block);
  std::free(block);
}

namespace VornTest {

HeapWatch::HeapWatch() {
  g_count = 0;
  // Blocks an earlier watch saw left over must not count for this one.
  for (const void*& live : g_live) live = nullptr;
  g_armed = true;
}

HeapWatch::~HeapWatch() { g_armed = false; }

bool HeapWatch::WasFreed(const void* block) const {
  for (int i = 0; i < g_count; ++i) {
    if (g_freed[i] == block) return true;
  }
  return false;
}

int HeapWatch::Outstanding() const {
  int outstanding = 0;
  for (const void* live : g_live) outstanding += live != nullptr;
  return outstanding;
}

std::vector<int> BlocksLeftByFailedAllocations(const std::function<void()>& build) {
  std::vector<int> left;
  for (int n = 1;; ++n) {
    int outstanding = 0;
    {
      HeapWatch watch;
      g_failIn = n;
      try {
        build();
        g_failIn = 0;
        break;
      } catch (const std::bad_alloc&) {
        g_failIn = 0;
        outstanding = watch.Outstanding();
      }
    }
    // The list grows only after the watch is gone and g_failIn is 0, so its own allocation can
    // neither fail nor be counted.
    left.push_back(outstanding);
  }
  return left;
}

} // namespace VornTest
