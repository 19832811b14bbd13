#include "faults/fault_sweep.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <new>

namespace VornTest {
namespace {

using VornCore::detail::ArmFaults;
using VornCore::detail::DisarmFaults;
using VornCore::detail::FaultFired;
using VornCore::detail::FaultPlan;

// One run under plan; true when it ended with std::bad_alloc.
bool RunArmed(const FaultPlan& plan, const std::function<void()>& run) {
  ArmFaults(plan);
  bool threw = false;
  try {
    run();
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  return threw;
}

// The descriptors the process holds open, or -1 where the system does not list them.
int OpenDescriptors() {
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return -1;
  int count = 0;
  while (readdir(listing) != nullptr) ++count;
  closedir(listing);
  return count;
}

} // namespace

void ExpectPoints(const SweepCase& row, uint64_t points) {
  EXPECT_GE(points, row.atLeast) << row.points;
  testing::Test::RecordProperty("fault_points", static_cast<int>(points));
}

uint64_t SweepFaults(const SweepPlan& plan, const std::function<void()>& run,
                     const std::function<void(const FaultRun&)>& check) {
  FaultPlan armed;
  armed.counted = plan.points;
  armed.error = plan.error;
  armed.alwaysFailing = plan.alwaysFailing;
  armed.alwaysError = plan.alwaysError;

  // A first run that nothing watches: process-wide lists (the profiler manager's, the search
  // paths) keep the blocks they grew, and only the first run grows them.
  run();
  const int64_t before = LiveBlocks();
  const bool cleanThrew = RunArmed(armed, run);
  const uint64_t count = DisarmFaults();
  EXPECT_FALSE(cleanThrew) << "the run without a failure ran out of memory";
  EXPECT_EQ(LiveBlocks(), before) << "the run without a failure kept blocks of operator new";
  {
    SCOPED_TRACE("the run without a failure");
    check(FaultRun{});
  }

  for (uint64_t n = 1; n <= count; ++n) {
    SCOPED_TRACE(testing::Message() << "fault point " << n << " of " << count << " failing");
    const int64_t live = LiveBlocks();
    const int descriptors = OpenDescriptors();
    armed.failAt = n;
    const bool threw = RunArmed(armed, run);
    DisarmFaults();
    // The scenario does the same each time, so it meets every point it met in the counting run.
    EXPECT_TRUE(FaultFired()) << "the run never reached the point";
    EXPECT_EQ(LiveBlocks(), live) << "blocks of operator new were not given back";
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a file was left open";
    check(FaultRun{n, threw});
    if (testing::Test::HasFatalFailure()) break;
  }
  return count;
}

} // namespace VornTest
