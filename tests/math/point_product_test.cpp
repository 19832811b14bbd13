// The point and vector products are inline in the header: whatever compiles the caller, they
// must give the bits of the library's own batch functions and of the stated order of operations.
#include "fusing_caller.h"
#include "math_test_util.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace VornCore;
using VornTest::SameBits;

namespace {

// One float operation on doubles, rounded once: exact for + and * of floats.
float Once(double v) { return static_cast<float>(v); }

// ((M(i,0) a + M(i,1) b) + M(i,2) c) + M(i,3) d, every product and sum rounded once.
float Row(const CMatrix4& m, int i, float a, float b, float c, float d) {
  const float ab = Once(double(Once(double(m(i, 0)) * a)) + Once(double(m(i, 1)) * b));
  const float abc = Once(double(ab) + Once(double(m(i, 2)) * c));
  return Once(double(abc) + Once(double(m(i, 3)) * d));
}

bool Same(const CVector3& a, const CVector3& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
bool Same(const CVector4& a, const CVector4& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// Matrices and vectors whose products round (magnitudes from 2^-8 to 2^8), with signed zeros and
// infinities now and then.
class Inputs : public VornTest::RandomFloats {
public:
  using RandomFloats::RandomFloats;
  float Next() {
    const uint32_t pick = RandomFloats::Next() % 40;
    if (pick == 0) return -0.0f;
    if (pick == 1) return 0.0f;
    if (pick == 2) return std::numeric_limits<float>::infinity();
    return std::ldexp(Uniform(-1, 1), static_cast<int>(RandomFloats::Next() % 17) - 8);
  }
  CMatrix4 Matrix() {
    CMatrix4 m;
    for (float& e : m.m) e = Next();
    return m;
  }
};

} // namespace

TEST(PointProduct, InlineFormsGiveTheStatedOrderAndTheBatchBits) {
  Inputs random(81);
  for (int round = 0; round < 3000; ++round) {
    const CMatrix4 m = random.Matrix();
    const CVector3 p(random.Next(), random.Next(), random.Next());
    const CVector4 v(random.Next(), random.Next(), random.Next(), random.Next());
    const CVector3 stated(Row(m, 0, p.x, p.y, p.z, 1), Row(m, 1, p.x, p.y, p.z, 1),
                          Row(m, 2, p.x, p.y, p.z, 1));
    const CVector4 statedVector(Row(m, 0, v.x, v.y, v.z, v.w), Row(m, 1, v.x, v.y, v.z, v.w),
                                Row(m, 2, v.x, v.y, v.z, v.w), Row(m, 3, v.x, v.y, v.z, v.w));
    CVector3 point = p;
    point *= m;
    CVector3 batch;
    TransformPoints(m, &p, &batch, 1);
    CVector4 vector = v, named;
    vector *= m;
    VectorMult(m, v, named);
    // A NaN result (infinity times zero) matches any NaN: which payload survives is the
    // compiler's choice. Everything else bit for bit.
    const auto sameOrNaN = [](float a, float b) {
      return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
    };
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(sameOrNaN(point[i], stated[i]))
          << "p *= m, component " << i << VornTest::Show(m) << "times " << VornTest::Show(p);
      ASSERT_TRUE(sameOrNaN((m * p)[i], stated[i])) << "m * p, component " << i;
      ASSERT_TRUE(sameOrNaN(batch[i], stated[i])) << "TransformPoints, component " << i;
    }
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(sameOrNaN(vector[i], statedVector[i])) << "v *= m, component " << i;
      ASSERT_TRUE(sameOrNaN((m * v)[i], statedVector[i])) << "m * v, component " << i;
      ASSERT_TRUE(sameOrNaN(named[i], statedVector[i])) << "VectorMult, component " << i;
    }
  }
}

TEST(PointProduct, ACallerThatFusesGetsTheLibraryBits) {
  // fusing_caller.cpp is compiled as GCC compiles a caller by default, with contraction into
  // fused multiply-adds, for a processor that has them. Its plain expression of the first
  // component shows that the compiler does fuse there; the inline products must not.
  if (!VornTest::FusingCallerRuns()) GTEST_SKIP() << "this processor has no fused multiply-add";
  VornTest::RandomFloats random(83);
  int fused = 0;
  for (int round = 0; round < 3000; ++round) {
    CMatrix4 m;
    for (float& e : m.m) e = random.Uniform(-4, 4);
    const CVector3 p(random.Uniform(-100, 100), random.Uniform(-100, 100),
                     random.Uniform(-100, 100));
    const CVector4 v(random.Uniform(-100, 100), random.Uniform(-100, 100),
                     random.Uniform(-100, 100), random.Uniform(-2, 2));
    VornTest::FusingCallerResults caller;
    VornTest::FusingCallerProducts(m, p, v, caller);
    CVector3 point;
    TransformPoints(m, &p, &point, 1);
    CVector4 vector;
    VectorMult(m, v, vector);
    ASSERT_TRUE(Same(caller.pointInPlace, point)) << VornTest::Show(m) << VornTest::Show(p);
    ASSERT_TRUE(Same(caller.point, point)) << VornTest::Show(m) << VornTest::Show(p);
    ASSERT_TRUE(Same(caller.vectorInPlace, vector)) << VornTest::Show(m) << VornTest::Show(v);
    ASSERT_TRUE(Same(caller.vector, vector)) << VornTest::Show(m) << VornTest::Show(v);
    fused += !SameBits(caller.plainX, point.x);
  }
  EXPECT_GT(fused, 0) << "the plain expression was never fused: this build checks nothing";
}
