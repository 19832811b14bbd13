// Fault sweeps: a scenario runs once with nothing failing, which counts its fault points (the
// library's allocations and file calls, base/faults.h), then once for each of those points with
// that one failing. After every run the scenario's own check says whether what it got is the
// fault-free result or a failure the API promises.
//
// The program replaces the global operator new and delete (support/test_heap.h): the library's
// blocks from operator new count as allocation points there, and every run must give back each
// block it took and close every file it opened. ASan's leak check at the end of the process covers
// the blocks of malloc.
#pragma once

#include "base/faults.h"
#include "support/test_heap.h"

#include <cstdint>
#include <functional>

namespace VornTest {

// How one run of a sweep went, for its check.
struct FaultRun {
  uint64_t failAt = 0; // the point that failed; 0 in the run that only counts
  bool threw = false;  // the run ended with std::bad_alloc
};

// What a sweep fails.
struct SweepPlan {
  uint32_t points = 0; // FaultBit mask of the kinds counted and failed in turn
  int error = 0;       // errno of a failing file call; 0: the point's own (ENOSPC, EIO, EACCES)
  uint32_t alwaysFailing = 0; // kinds that fail at every call in every run, uncounted
  int alwaysError = 0;
};

// Runs the sweep and returns the number of fault points the scenario has, after a first run that
// nothing watches (process-wide lists grow their blocks in it). run does the library
// calls (std::bad_alloc is caught around it); check, called after each run with the faults
// disarmed, tests what the run left with the GoogleTest macros (a trace names the point).
uint64_t SweepFaults(const SweepPlan& plan, const std::function<void()>& run,
                     const std::function<void(const FaultRun&)>& check);

constexpr uint32_t kAllocationPoints =
    VornCore::detail::FaultBit(VornCore::detail::FaultPoint::kAllocation);
constexpr uint32_t kFilePoints = VornCore::detail::kFileFaultPoints;
// The calls the platform layer makes again after EINTR (a close is never made again).
constexpr uint32_t kRetriedPoints =
    VornCore::detail::FaultBit(VornCore::detail::FaultPoint::kOpen) |
    VornCore::detail::FaultBit(VornCore::detail::FaultPoint::kRead) |
    VornCore::detail::FaultBit(VornCore::detail::FaultPoint::kWrite);

} // namespace VornTest
