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

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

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

// One row of a scenario's sweep table: what fails, whether every run must still end as the clean
// one does (failures the library gets over, as the interrupted calls it makes again), and the
// fewest fault points the scenario must meet, with what they are.
struct SweepCase {
  const char* name;
  SweepPlan plan;
  bool mustComplete = false;
  uint64_t atLeast = 0;
  const char* points = "";
};

// The rows' names as the names of the parameterised tests.
struct SweepCaseName {
  template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};
inline std::ostream& operator<<(std::ostream& out, const SweepCase& row) { return out << row.name; }

// The end of every row's test: the scenario met as many points as the row says, and the count is
// recorded as the test's fault_points property.
void ExpectPoints(const SweepCase& row, uint64_t points);

constexpr uint32_t kAllocationPoints =
    VornCore::detail::FaultBit(VornCore::detail::FaultPoint::kAllocation);
constexpr uint32_t kFilePoints = VornCore::detail::kFileFaultPoints;
// The calls the platform layer makes again after EINTR (a close is never made again).
constexpr uint32_t kRetriedPoints =
    VornCore::detail::FaultBit(VornCore::detail::FaultPoint::kOpen) |
    VornCore::detail::FaultBit(VornCore::detail::FaultPoint::kRead) |
    VornCore::detail::FaultBit(VornCore::detail::FaultPoint::kWrite);

} // namespace VornTest
