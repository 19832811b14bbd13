// Clocks and calendar on POSIX systems: time(2), localtime_r(3), clock_gettime(2) with
// CLOCK_MONOTONIC, and the time-stamp counter on x86 processors.
#include "base/platform_time.h"

#include <ctime>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace VornCore::detail {

int64_t CurrentCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

bool ToLocalTime(int64_t seconds, std::tm& out) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  // A time_t narrower than 64 bits cannot hold every time: refuse instead of converting another.
  if (static_cast<int64_t>(time) != seconds) return false;
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return false;
  out = local;
  return true;
}

uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint32_t MillisecondTimer() {
  // Truncation to 32 bits is the wrap of the timer.
  return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000u);
}

TimerReadings ReadTimers() {
  const uint64_t nanoseconds = MonotonicNanoseconds();
  return {static_cast<uint32_t>(nanoseconds / 1000000u), nanoseconds};
}

uint64_t CycleCounter() {
#if defined(__i386__) || defined(__x86_64__)
  return __rdtsc();
#else
  return MonotonicNanoseconds();
#endif
}

} // namespace VornCore::detail
