/*
 * Serves the replaced global operators new from malloc and the operators delete from free, and
 * lets a FailingNew object choose one allocation to fail. Its constructor arms g_countdown, the
 * operators new consult it through FailThisCall, and its destructor disarms it. The state is two
 * plain globals, so use one object at a time, on one thread.
 */
#include "storage/failing_new.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

int g_countdown = -1; // calls to serve before the one that fails; -1 when disarmed
bool g_failed = false;

bool FailThisCall() {
  if (g_countdown < 0) return false;
  // With skip 2 the calls see 2, 1 and 0: two are served, the third fails and leaves -1, which
  // disarms the countdown.
  if (g_countdown-- > 0) return false;
  g_failed = true;
  return true;
}

void* Allocate(std::size_t size) {
  // malloc(0) may return null, which would pass for a failure, so size 0 asks for one byte.
  void* block = FailThisCall() ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateOrNull(std::size_t size) noexcept {
  return FailThisCall() ? nullptr : std::malloc(size == 0 ? 1 : size);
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
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace VornTest {

FailingNew::FailingNew(int skip) {
  g_failed = false;
  g_countdown = skip;
}

FailingNew::~FailingNew() { g_countdown = -1; }

bool FailingNew::Failed() const { return g_failed; }

} // namespace VornTest
