// Test support: an allocator that serves from malloc (so its blocks and the default allocator's
// may be mixed), or refuses every request when told to, and records every call.
#pragma once

#include <VornCore/allocator.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace VornTest {

class CountingAllocator : public VornCore::CAllocator {
public:
  explicit CountingAllocator(bool refuseAll = false) : refuse(refuseAll) {}
  CountingAllocator(const CountingAllocator&) = delete;
  CountingAllocator& operator=(const CountingAllocator&) = delete;

  void* Allocate(uint32_t size) override {
    ++allocations;
    return Serve(size);
  }
  void* AllocateTagged(uint32_t size, const char* file, int32_t line, const char* name) override {
    ++taggedAllocations;
    lastFile = file != nullptr ? file : "";
    lastLine = line;
    lastName = name != nullptr ? name : "";
    return Serve(size);
  }
  void* Reallocate(void* block, uint32_t size) override {
    ++reallocations;
    return refuse ? nullptr : std::realloc(block, size);
  }
  void Free(void* block) override {
    ++frees;
    lastFreed = block;
    freed.push_back(block);
    std::free(block);
  }

  bool refuse;
  int allocations = 0;       // plain requests, served or refused
  int taggedAllocations = 0; // tagged requests, served or refused
  int reallocations = 0;
  int frees = 0;
  uint32_t lastSize = 0;
  void* lastBlock = nullptr; // the last block served
  void* lastFreed = nullptr;
  std::string lastFile, lastName;
  int lastLine = 0;
  std::vector<uint32_t> sizes; // of every request, served or refused
  std::vector<void*> served;   // in the order served
  std::vector<void*> freed;    // in the order freed

private:
  void* Serve(uint32_t size) {
    lastSize = size;
    sizes.push_back(size);
    if (refuse) return nullptr;
    void* block = std::malloc(size);
    lastBlock = block;
    if (block != nullptr) served.push_back(block);
    return block;
  }
};

// A counting allocator that is the current one for its own life; the previous one comes back.
class CurrentCountingAllocator : public CountingAllocator {
public:
  explicit CurrentCountingAllocator(bool refuseAll = false)
      : CountingAllocator(refuseAll), m_previous(VornCore::GetAllocator()) {
    VornCore::SetAllocator(*this);
  }
  ~CurrentCountingAllocator() { VornCore::SetAllocator(*m_previous); }

private:
  VornCore::CAllocator* m_previous;
};

} // namespace VornTest
