// Test support for the file and data tests: an allocator that counts what it serves and takes
// back, made current for its own life.
#pragma once

#include <VornCore/allocator.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace VornTest {

// Serves blocks from malloc, or refuses every one when told to, and records every request and
// every free. It is the current allocator from its construction to its destruction, which puts
// the previous one back.
class CountingAllocator : public VornCore::CAllocator {
public:
  explicit CountingAllocator(bool refuse = false)
      : m_refuse(refuse), m_previous(VornCore::GetAllocator()) {
    VornCore::SetAllocator(*this);
  }
  ~CountingAllocator() { VornCore::SetAllocator(*m_previous); }
  CountingAllocator(const CountingAllocator&) = delete;
  CountingAllocator& operator=(const CountingAllocator&) = delete;

  void* Allocate(uint32_t size) override {
    sizes.push_back(size);
    void* block = m_refuse ? nullptr : std::malloc(size);
    if (block != nullptr) served.push_back(block);
    return block;
  }
  void* AllocateTagged(uint32_t size, const char*, int32_t, const char*) override {
    return Allocate(size);
  }
  void* Reallocate(void* block, uint32_t size) override {
    return m_refuse ? nullptr : std::realloc(block, size);
  }
  void Free(void* block) override {
    freed.push_back(block);
    std::free(block);
  }

  std::vector<uint32_t> sizes; // of every request, served or refused
  std::vector<void*> served;   // in the order served
  std::vector<void*> freed;    // in the order freed

private:
  bool m_refuse;
  VornCore::CAllocator* m_previous;
};

} // namespace VornTest
