// Clocks and calendar on Windows: GetSystemTimeAsFileTime for the calendar time, the C runtime's
// _localtime64_s (the 64-bit form: 32-bit builds of MinGW make time_t 32 bits wide),
// QueryPerformanceCounter
// for the monotonic clock, GetTickCount for the millisecond timer and the processor's time-stamp
// counter.
#include "base/platform_time.h"

#include <climits>
#include <ctime>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <intrin.h>

namespace VornCore::detail {

// The system's clock read directly, not through _time64: under Wine that consults the time zone
// behind a lock, which a thread ended at the exit may hold for ever, and the log reads the clock
// at the exit.
int64_t CurrentCalendarTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // FILETIME counts 100-nanosecond ticks from 1601; 11644473600 seconds lie between 1601 and 1970.
  return static_cast<int64_t>(ticks / 10000000u) - 11644473600;
}

bool ToLocalTime(int64_t seconds, std::tm& out) {
  // _localtime64_s takes the times from 1970 to the end of the year 3000 only. The Gregorian
  // calendar repeats itself every 400 years, which are whole weeks: a time outside that range is
  // converted as the same moment of a year inside it, and its year put back. The zone's rules of
  // that year stand for the rules of the distant year, which no one knows.
  constexpr int64_t kFourHundredYears = 146097 * int64_t{86400};
  constexpr int64_t kLastSafe = 32503680000; // 3000-01-01 00:00:00 UTC: any zone's offset fits
  constexpr int64_t kFirstSafe = 2 * 86400;  // 1970-01-03, for zones west of Greenwich
  if (seconds > INT64_MAX / 2 || seconds < INT64_MIN / 2) return false;
  int64_t cycles = 0;
  int64_t shifted = seconds;
  if (shifted > kLastSafe) {
    cycles = (shifted - kLastSafe) / kFourHundredYears + 1;
  } else if (shifted < kFirstSafe) {
    cycles = -((kFirstSafe - shifted) / kFourHundredYears + 1);
  }
  shifted -= cycles * kFourHundredYears;
  const int64_t yearShift = cycles * 400;
  if (yearShift > INT_MAX / 2 || yearShift < INT_MIN / 2) return false;
  const __time64_t time = static_cast<__time64_t>(shifted);
  std::tm local{};
  if (_localtime64_s(&local, &time) != 0) return false;
  local.tm_year += static_cast<int>(yearShift);
  out = local;
  return true;
}

uint64_t MonotonicNanoseconds() {
  // The counter's frequency is fixed at boot; reading it once is enough.
  static const uint64_t frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return static_cast<uint64_t>(value.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const uint64_t ticks = static_cast<uint64_t>(now.QuadPart);
  // Whole seconds and the remainder apart, so that the product never overflows.
  return ticks / frequency * 1000000000u + ticks % frequency * 1000000000u / frequency;
}

// The system's millisecond timer, which wraps at 2^32 like the multimedia timer it stands for
// (GetTickCount needs no winmm.dll).
uint32_t MillisecondTimer() { return static_cast<uint32_t>(GetTickCount()); }

// Two clocks here: the tick count does not follow from the performance counter.
TimerReadings ReadTimers() { return {MillisecondTimer(), MonotonicNanoseconds()}; }

uint64_t CycleCounter() { return __rdtsc(); }

} // namespace VornCore::detail
