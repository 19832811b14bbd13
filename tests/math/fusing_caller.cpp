// Built with contraction into fused multiply-adds allowed and with optimisation (see
// CMakeLists.txt), as GCC builds a caller by default; on x86 the function below is built for
// processors with FMA instructions (only it: the rest of the program must run without them).
#include "fusing_caller.h"

namespace VornTest {

#if defined(__x86_64__) || defined(__i386__)
#define VORN_TEST_FUSING_TARGET __attribute__((target("fma")))
bool FusingCallerRuns() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma");
}
#else
#define VORN_TEST_FUSING_TARGET
bool FusingCallerRuns() { return true; }
#endif

VORN_TEST_FUSING_TARGET void FusingCallerProducts(const VornCore::CMatrix4& m,
                                                  const VornCore::CVector3& p,
                                                  const VornCore::CVector4& v,
                                                  FusingCallerResults& out) {
  VornCore::CVector3 point = p;
  point *= m;
  out.pointInPlace = point;
  out.point = m * p;
  VornCore::CVector4 vector = v;
  vector *= m;
  out.vectorInPlace = vector;
  out.vector = m * v;
  const float* e = m.m;
  out.plainX = e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12];
}

} // namespace VornTest
