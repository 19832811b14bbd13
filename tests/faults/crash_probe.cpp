// The crash probe: runs one whole-file write (crash_operations.h) with the fault-injection seam set
// to end the process at a numbered file call, as a crash or a kill would end it there.
//   crash_probe <operation> <directory> <point>
// Exits with the seam's death status when it died at the point, 0 when the operation ran to its
// end and succeeded (the point lies beyond its last call), 1 when it failed, 2 on bad arguments.
#include "faults/crash_operations.h"

#include "base/faults.h"

#include <VornCore/VornCore.h>

#include <cerrno>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  VornCore::DisableMessageBoxOnCriticalLog();
  namespace detail = VornCore::detail;
  const std::string operation = argv[1];
  detail::FaultPlan plan;
  plan.counted = detail::kFileFaultPoints;
  plan.failAt = std::strtoull(argv[3], nullptr, 10);
  plan.die = true;
  if (VornTest::CrashOperationMoves(operation)) {
    plan.alwaysFailing = detail::FaultBit(detail::FaultPoint::kRename);
    plan.alwaysError = EXDEV;
  }
  detail::ArmFaults(plan);
  const bool done = VornTest::RunCrashOperation(operation, argv[2]);
  detail::DisarmFaults();
  return done ? 0 : 1;
}
