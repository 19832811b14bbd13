#include "heap_watch.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr int kMaxRecorded = 4096;
bool g_armed = false;
int g_count = 0;
const void* g_freed[kMaxRecorded];

void Record(void* block) {
  if (g_armed && block != nullptr && g_count < kMaxRecorded) g_freed[g_count++] = block;
}

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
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
  g_armed = true;
}

HeapWatch::~HeapWatch() { g_armed = false; }

bool HeapWatch::WasFreed(const void* block) const {
  for (int i = 0; i < g_count; ++i) {
    if (g_freed[i] == block) return true;
  }
  return false;
}

} // namespace VornTest
