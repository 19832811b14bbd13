#include "clock.h"

#include <ctime>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace VornCore {
namespace detail {
namespace {

const TestClock* g_testClock = nullptr;

uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

uint32_t ReadMilliseconds() {
  if (g_testClock != nullptr) return g_testClock->milliseconds;
  // Truncation to 32 bits is the wrap of the timer.
  return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000u);
}

uint32_t ReadCycles() {
  if (g_testClock != nullptr) return g_testClock->cycles;
#if defined(__i386__) || defined(__x86_64__)
  return static_cast<uint32_t>(__rdtsc());
#else
  return static_cast<uint32_t>(MonotonicNanoseconds());
#endif
}

void SetClockForTesting(const TestClock* clock) { g_testClock = clock; }

} // namespace detail
} // namespace VornCore
