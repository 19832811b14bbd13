#include <VornCore/allocator.h>

#include "base/faults.h"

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

// Constant-initialised, so both exist before any static constructor of the library runs.
DefaultAllocator g_defaultAllocator;
CAllocator* g_currentAllocator = nullptr;

// Requests beyond the 32-bit size of the interface cannot be served: null, never a truncated block.
bool FitsInterface(std::size_t size) { return size <= UINT32_MAX; }

} // namespace

CAllocator* GetAllocator() {
  if (g_currentAllocator == nullptr) g_currentAllocator = &g_defaultAllocator;
  return g_currentAllocator;
}

bool SetAllocator(CAllocator& allocator) {
  g_currentAllocator = &allocator;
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
