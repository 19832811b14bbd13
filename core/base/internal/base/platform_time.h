// The platform's clocks and calendar, behind one small interface: each platform implements it in
// one source file (core/base/<platform>/platform_time.cpp).
#pragma once

#include <cstdint>
#include <ctime>

namespace VornCore::detail {

// The calendar time now, in whole seconds since 1970-01-01 00:00:00 UTC.
int64_t CurrentCalendarTime();

// Breaks seconds since 1970 UTC down into the local time zone's fields. False, with out left
// alone, when the platform cannot represent or convert that time.
bool ToLocalTime(int64_t seconds, std::tm& out);

// A monotonic clock in nanoseconds from an unspecified start; it never goes back.
uint64_t MonotonicNanoseconds();

// The platform's millisecond timer: milliseconds from an unspecified start, wrapping at 2^32
// (about every 49.7 days).
uint32_t MillisecondTimer();

// The millisecond timer and the monotonic clock at one moment: a single reading where the
// platform derives the timer from the clock, so that a caller that needs both pays for one.
struct TimerReadings {
  uint32_t milliseconds; // as MillisecondTimer
  uint64_t nanoseconds;  // as MonotonicNanoseconds
};
TimerReadings ReadTimers();

// The processor's cycle counter where it has one that a program may read, otherwise the
// monotonic clock in nanoseconds. Only differences of two readings mean anything.
uint64_t CycleCounter();

} // namespace VornCore::detail
