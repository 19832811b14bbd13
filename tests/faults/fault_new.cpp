// The program's global operator new and delete: each allocation is a fault point of the seam, so a
// sweep fails the library's blocks from operator new in turn. The count of blocks held shows a
// run that does not give back what it took.
#include "faults/fault_sweep.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

int64_t g_liveBlocks = 0;

void* AllocateOrNull(std::size_t size) noexcept {
  if (VornCore::detail::FaultHere(VornCore::detail::FaultPoint::kAllocation)) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) ++g_liveBlocks;
  return block;
}

void* Allocate(std::size_t size) {
  void* block = AllocateOrNull(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  --g_liveBlocks;
  std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }

namespace VornTest {

int64_t LiveBlocks() { return g_liveBlocks; }

} // namespace VornTest
