// The fault-injection seam's state: compiled only into the tests' static builds.
#include "base/faults.h"

#include <cerrno>
#include <cstdlib>

namespace VornCore::detail {
namespace {

// One plan per thread, constant-initialised and trivially destroyed: the replaced operator new of
// a test program asks FaultHere while threads start and end, before any dynamic initialisation of
// the thread's own variables could run.
thread_local FaultPlan t_plan;
thread_local bool t_armed = false;
thread_local bool t_fired = false;
thread_local uint64_t t_met = 0;
thread_local uint32_t t_pauses = 0;

int NaturalError(FaultPoint point) {
  switch (point) {
  case FaultPoint::kAllocation:
    return ENOMEM;
  case FaultPoint::kOpen:
  case FaultPoint::kRename:
  case FaultPoint::kCommit:
  case FaultPoint::kRemove:
  case FaultPoint::kMakeDirectory:
    return EACCES;
  case FaultPoint::kRead:
  case FaultPoint::kClose:
  case FaultPoint::kSync:
    return EIO;
  case FaultPoint::kWrite:
    return ENOSPC;
  }
  return EIO;
}

} // namespace

bool FaultHere(FaultPoint point) noexcept {
  if (!t_armed || t_pauses != 0) return false;
  const uint32_t bit = FaultBit(point);
  if ((t_plan.alwaysFailing & bit) != 0) {
    errno = t_plan.alwaysError != 0 ? t_plan.alwaysError : NaturalError(point);
    return true;
  }
  if ((t_plan.counted & bit) == 0) return false;
  if (++t_met != t_plan.failAt) return false;
  if (t_plan.die) std::_Exit(kFaultDeathStatus);
  t_fired = true;
  errno = t_plan.error != 0 ? t_plan.error : NaturalError(point);
  return true;
}

void ArmFaults(const FaultPlan& plan) noexcept {
  t_plan = plan;
  t_met = 0;
  t_fired = false;
  t_armed = true;
}

uint64_t DisarmFaults() noexcept {
  t_armed = false;
  return t_met;
}

bool FaultFired() noexcept { return t_fired; }

FaultPause::FaultPause() noexcept { ++t_pauses; }

FaultPause::~FaultPause() { --t_pauses; }

} // namespace VornCore::detail
