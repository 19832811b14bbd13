/*
 * Replaces the program's global operator new and delete with wrappers of malloc and free that can
 * fail a chosen call, count live blocks and record traffic while a watch is armed. The new forms
 * go through AllocateOrNull, which asks FailThisCall before it touches malloc; the delete forms
 * end in Free. FailingNew and HeapWatch keep no state of their own but set the variables below, so
 * only one of each can be in use at a time.
 */
#include "support/test_heap.h"

#include "base/faults.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// The countdown: calls left until the one that fails (1: the next), 0 when disarmed.
uint64_t g_failIn = 0;
bool g_failNothrow = false; // whether the nothrow forms are counted and failed too
bool g_failed = false;

int64_t g_liveBlocks = 0;

// The watch: blocks given back and blocks handed out while armed (null slots are free).
constexpr int kMaxRecorded = 4096;
bool g_watching = false;
int g_freedCount = 0;
const void* g_freed[kMaxRecorded];
const void* g_live[kMaxRecorded];

bool FailThisCall(bool nothrow) noexcept {
  // The order of the tests matters: a nothrow call that is not counted leaves the countdown
  // untouched. Reaching 0 also disarms it: from 3, two counted calls pass the countdown, the third
  // fails and later ones are not counted.
  if (g_failIn > 0 && (!nothrow || g_failNothrow) && --g_failIn == 0) {
    g_failed = true;
    return true;
  }
  return VornCore::detail::FaultHere(VornCore::detail::FaultPoint::kAllocation);
}

// Puts put in the first slot of the live blocks that holds wanted.
void ReplaceLive(const void* wanted, const void* put) noexcept {
  for (const void*& slot : g_live) {
    if (slot == wanted) {
      slot = put;
      return;
    }
  }
}

void* AllocateOrNull(std::size_t size, bool nothrow) noexcept {
  if (FailThisCall(nothrow)) return nullptr;
  // malloc(0) may return null, which would pass for a failed allocation.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  ++g_liveBlocks;
  // With every slot taken, the block goes unfollowed.
  if (g_watching) ReplaceLive(nullptr, block);
  return block;
}

void* Allocate(std::size_t size) {
  void* block = AllocateOrNull(size, false);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  if (g_watching) {
    if (g_freedCount < kMaxRecorded) g_freed[g_freedCount++] = block;
    // A block handed out before the watch began is in no slot, so nothing changes for it.
    ReplaceLive(block, nullptr);
  }
  --g_liveBlocks;
  std::free(block);
}

void Countdown(uint64_t failIn, bool nothrowToo) noexcept {
  g_failed = false;
  g_failNothrow = nothrowToo;
  g_failIn = failIn;
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, true);
}
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }

namespace VornTest {

int64_t LiveBlocks() { return g_liveBlocks; }

FailingNew::FailingNew(int skip) { Countdown(static_cast<uint64_t>(skip) + 1, true); }
FailingNew::~FailingNew() { Countdown(0, false); }
bool FailingNew::Failed() const { return g_failed; }

HeapWatch::HeapWatch() {
  g_freedCount = 0;
  // Blocks left over from an earlier watch would otherwise count as outstanding.
  for (const void*& live : g_live) live = nullptr;
  g_watching = true;
}

HeapWatch::~HeapWatch() { g_watching = false; }

bool HeapWatch::WasFreed(const void* block) const {
  for (int i = 0; i < g_freedCount; ++i) {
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
  for (uint64_t n = 1;; ++n) {
    int outstanding = 0;
    {
      HeapWatch watch;
      Countdown(n, false);
      try {
        build();
        // The unused rest of the countdown would otherwise fail a later allocation of the caller.
        Countdown(0, false);
        break;
      } catch (const std::bad_alloc&) {
        Countdown(0, false);
        outstanding = watch.Outstanding();
      }
    }
    // If build makes three throwing calls, runs 1 to 3 each add an entry and run 4 completes.
    left.push_back(outstanding);
  }
  return left;
}

} // namespace VornTest
