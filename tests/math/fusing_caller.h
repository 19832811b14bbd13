// Products computed by a caller whose compiler may fuse multiplications into the sums they feed
// (fusing_caller.cpp), to compare with the library's own.
#pragma once

#include <VornCore/VornCore.h>

namespace VornTest {

struct FusingCallerResults {
  VornCore::CVector3 pointInPlace, point;
  VornCore::CVector4 vectorInPlace, vector;
  // M(0,0) x + M(0,1) y + M(0,2) z + M(0,3) written out as a plain expression: the control, which
  // that compiler fuses.
  float plainX;
};

// Whether this processor runs the fused code (the functions below are built for it).
bool FusingCallerRuns();
void FusingCallerProducts(const VornCore::CMatrix4& m, const VornCore::CVector3& p,
                          const VornCore::CVector4& v, FusingCallerResults& out);

} // namespace VornTest
