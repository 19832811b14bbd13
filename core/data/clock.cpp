#include "clock.h"

#include "base/platform_time.h"

namespace VornCore {
namespace detail {
namespace {

const TestClock* g_testClock = nullptr;

} // namespace

uint32_t ReadMilliseconds() {
  if (g_testClock != nullptr) return g_testClock->milliseconds;
  return MillisecondTimer();
}

uint32_t ReadCycles() {
  if (g_testClock != nullptr) return g_testClock->cycles;
  // The low 32 bits: differences of two readings wrap as the profilers expect.
  return static_cast<uint32_t>(CycleCounter());
}

void ReadTimeClocks(uint32_t& milliseconds, uint64_t& nanoseconds) {
  if (g_testClock != nullptr) {
    milliseconds = g_testClock->milliseconds;
    nanoseconds = g_testClock->nanoseconds;
    return;
  }
  const TimerReadings now = ReadTimers();
  milliseconds = now.milliseconds;
  nanoseconds = now.nanoseconds;
}

void SetClockForTesting(const TestClock* clock) { g_testClock = clock; }

} // namespace detail
} // namespace VornCore
