// The clocks of the profilers, inside the library only.
//
// ReadMilliseconds is a millisecond timer and ReadCycles a cycle counter; both are unsigned 32-bit
// readings that wrap. Callers take differences in unsigned 32-bit arithmetic, so one wrap between
// two readings still gives the right difference. The nanoseconds of ReadTimeClocks are the
// monotonic clock in full: 64 bits of nanoseconds never wrap in practice, and it never goes back.
#pragma once

#include <cstdint>

namespace VornCore {
namespace detail {

// Milliseconds of the monotonic clock (time since the system started), modulo 2^32.
uint32_t ReadMilliseconds();

// The low 32 bits of the processor's time-stamp counter on x86 and x86-64; on other processors
// the low 32 bits of the monotonic clock in nanoseconds.
uint32_t ReadCycles();

// ReadMilliseconds and the monotonic clock in nanoseconds (from an unspecified start) at one
// moment, in one reading where the platform can.
void ReadTimeClocks(uint32_t& milliseconds, uint64_t& nanoseconds);

// Readings that stand in for the clocks while installed.
struct TestClock {
  uint32_t milliseconds = 0;
  uint32_t cycles = 0;
  uint64_t nanoseconds = 0;
};

// Test seam: while a clock is installed, every reading returns its current fields (each clock its
// own), so a test can change them between calls (to cross the 32-bit wrap, or to record exact
// samples). Null brings the real clocks back. The clock is not copied and must outlive its
// installation. Not exported: the tests link the static build, and this header is not installed.
void SetClockForTesting(const TestClock* clock);

} // namespace detail
} // namespace VornCore
