#include <VornCore/allocator.h>

#include "base/faults.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace VornCore {
namespace {

// Each request is a fault point of the tests' builds (base/faults.h): a refusal is null, as from
// the C library.
class DefaultAllocator final : public CAllocator {
public:
  void* Allocate(uint32_t size) override {
    if (detail::FaultHere(detail::FaultPoint::kAllocation)) return nullptr;
    return std::malloc(size);
  }
  void* AllocateTagged(uint32_t size, const char*, int32_t, const char*) override {
    return Allocate(size);
  }
  void* Reallocate(void* block, uint32_t size) override {
    if (detail::FaultHere(detail::FaultPoint::kAllocation)) return nullptr;
    return std::realloc(block, size);
  }
  void Free(void* block) override { std::free(block); }
};

// Constant-initialised, so both exist before any static constructor of the library runs. The
// pointer is atomic because the first allocations of several threads may all make the default
// current at once; it costs a plain load.
DefaultAllocator g_defaultAllocator;
std::atomic<CAllocator*> g_currentAllocator{nullptr};

// Requests beyond the 32-bit size of the interface cannot be served: null, never a truncated block.
bool FitsInterface(std::size_t size) { return size <= UINT32_MAX; }

} // namespace

CAllocator* GetAllocator() {
  CAllocator* current = g_currentAllocator.load(std::memory_order_acquire);
  if (current != nullptr) return current;
  // Only a pointer still unset becomes the default: an allocator installed meanwhile stays.
  CAllocator* expected = nullptr;
  if (g_currentAllocator.compare_exchange_strong(expected, &g_defaultAllocator,
                                                 std::memory_order_acq_rel))
    return &g_defaultAllocator;
  return expected;
}

bool SetAllocator(CAllocator& allocator) {
  g_currentAllocator.store(&allocator, std::memory_order_release);
  return true;
}

void* CAllocateable::operator new(std::size_t size) noexcept {
  return FitsInterface(size) ? GetAllocator()->Allocate(static_cast<uint32_t>(size)) : nullptr;
}

void* CAllocateable::operator new[](std::size_t size) noexcept {
  return FitsInterface(size) ? GetAllocator()->Allocate(static_cast<uint32_t>(size)) : nullptr;
}

void* CAllocateable::operator new(std::size_t size, const char* file, int line,
                                  const char* name) noexcept {
  if (!FitsInterface(size)) return nullptr;
  return GetAllocator()->AllocateTagged(static_cast<uint32_t>(size), file, line, name);
}

void* CAllocateable::operator new[](std::size_t size, const char* file, int line,
                                    const char* name) noexcept {
  if (!FitsInterface(size)) return nullptr;
  return GetAllocator()->AllocateTagged(static_cast<uint32_t>(size), file, line, name);
}

void CAllocateable::operator delete(void* block) noexcept { GetAllocator()->Free(block); }
void CAllocateable::operator delete[](void* block) noexcept { GetAllocator()->Free(block); }
void CAllocateable::operator delete(void* block, const char*, int, const char*) noexcept {
  GetAllocator()->Free(block);
}
void CAllocateable::operator delete[](void* block, const char*, int, const char*) noexcept {
  GetAllocator()->Free(block);
}

} // namespace VornCore
