#include "math_test_util.h"

#include <cmath>
#include <limits>

using namespace VornCore;
using VornTest::Near;

namespace {

constexpr float kH = 0.7071068f; // cos 45 degrees

CVector3 Turned(const CQuat& q, CVector3 v) {
  v *= q.GetMatrix();
  return v;
}

CQuat Negated(const CQuat& q) { return CQuat(-q.x, -q.y, -q.z, -q.w); }

float Dot(const CQuat& a, const CQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

} // namespace

TEST(CQuat, DefaultIsZeroNotIdentity) {
  const CQuat q;
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 0.0f);
  const CQuat r(1, 2, 3, 4);
  EXPECT_EQ(r.w, 4.0f) << "the scalar part comes last";
  CQuat s;
  s.SetCoord(5, 6, 7, 8);
  EXPECT_EQ(s, CQuat(5, 6, 7, 8));
}

TEST(CQuat, ComponentArithmeticAndExactEquality) {
  CQuat q(1, 2, 3, 4);
  EXPECT_EQ(&(q += CQuat(1, 1, 1, 1)), &q);
  EXPECT_EQ(q, CQuat(2, 3, 4, 5));
  EXPECT_EQ(&(q -= CQuat(2, 2, 2, 2)), &q);
  EXPECT_EQ(q, CQuat(0, 1, 2, 3));
  EXPECT_EQ(&(q *= -2.0f), &q);
  EXPECT_EQ(q, CQuat(-0.0f, -2, -4, -6));

  const CQuat a(0, 0, kH, kH);
  EXPECT_FALSE(a == Negated(a)) << "q and -q are one rotation but compare unequal";
  const CQuat nan(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1);
  EXPECT_FALSE(nan == nan);
}

TEST(CQuat, GetMatrixNormalisesImplicitly) {
  EXPECT_EQ(CQuat(0, 0, 0, 1).GetMatrix(), CMatrix4());
  EXPECT_EQ(CQuat(0, 0, 0, 2).GetMatrix(), CMatrix4()) << "2 / |q|^2 removes the length";
  EXPECT_EQ(CQuat(0, 0, 0, -1).GetMatrix(), CMatrix4());

  // 90 degrees about X turns Y into Z.
  EXPECT_TRUE(Near(Turned(CQuat(kH, 0, 0, kH), CVector3(0, 1, 0)), CVector3(0, 0, 1), 1e-6));
  EXPECT_TRUE(Near(Turned(CQuat(0, kH, 0, kH), CVector3(0, 0, 1)), CVector3(1, 0, 0), 1e-6));
  EXPECT_TRUE(
      Near(Turned(CQuat(0, 0, 3 * kH, 3 * kH), CVector3(1, 0, 0)), CVector3(0, 1, 0), 1e-6));

  const CMatrix4 m = CQuat(0.1f, -0.2f, 0.3f, 0.9f).GetMatrix();
  EXPECT_EQ(m.GetColumn(3), CVector4(0, 0, 0, 1));
  EXPECT_EQ(m.GetLine(3), CVector4(0, 0, 0, 1));
  EXPECT_NEAR(m.Determinant(), 1.0f, 1e-6) << "a rotation, whatever the quaternion's length";

  // The zero quaternion divides by zero: non-finite elements, no trap.
  const CMatrix4 zero = CQuat().GetMatrix();
  EXPECT_FALSE(std::isfinite(zero(0, 0)));
}

TEST(CQuat, AngToQuatComposesYXZInDegrees) {
  EXPECT_EQ(AngToQuat(CVector3(0, 0, 0)), CQuat(0, 0, 0, 1));
  EXPECT_TRUE(Near(AngToQuat(CVector3(90, 0, 0)), CQuat(kH, 0, 0, kH), 1e-6));
  EXPECT_TRUE(Near(AngToQuat(CVector3(0, 180, 0)), CQuat(0, 1, 0, 0), 1e-6));
  EXPECT_TRUE(Near(AngToQuat(CVector3(0, 0, -90)), CQuat(0, 0, -kH, kH), 1e-6));
  // w > 0 whenever the trace is positive, even for angles whose negation is the same rotation.
  CMatrix4 turn;
  turn.RotateYXZMatrix(-30 * 0.01745329238474369f, 40 * 0.01745329238474369f,
                       20 * 0.01745329238474369f);
  ASSERT_GT(turn(0, 0) + turn(1, 1) + turn(2, 2), 0.0f);
  EXPECT_GT(AngToQuat(CVector3(-30, 40, 20)).w, 0.0f);
  EXPECT_EQ(AngToQuat(CVector3(-30, 40, 20)), turn.GetQuat());

  const CQuat q = AngToQuat(CVector3(10, 20, 30));
  EXPECT_TRUE(Near(q.GetAnglesYXZ(), CVector3(10, 20, 30), 1e-4));
  // Y acts last, Z first: the same rotation as the matrix product of the three turns.
  const float d = 0.01745329238474369f;
  const CMatrix4 product = MatrixMult(MatrixMult(MyRotateYMatrix(20 * d), MyRotateXMatrix(10 * d)),
                                      MyRotateZMatrix(30 * d));
  EXPECT_TRUE(Near(q.GetMatrix(), product, 1e-6));

  const CQuat zxy = CQuat(0.2f, 0.1f, -0.3f, 0.927362f);
  CMatrix4 rebuilt;
  const CVector3 angles = zxy.GetAnglesZXY();
  rebuilt.RotateZXYMatrix(angles.x * d, angles.y * d, angles.z * d);
  EXPECT_TRUE(Near(rebuilt, zxy.GetMatrix(), 2e-6)) << "GetAnglesZXY inverts RotateZXYMatrix";
}

TEST(quatSlerp, HalfwayIsTheHalfRotation) {
  const CQuat identity(0, 0, 0, 1), quarter(0, 0, kH, kH);
  EXPECT_TRUE(Near(quatSlerp(identity, quarter, 0.5f), CQuat(0, 0, 0.3826834f, 0.9238795f), 1e-6));
  EXPECT_TRUE(Near(quatSlerp(identity, quarter, 0.0f), identity, 1e-7));
  EXPECT_TRUE(Near(quatSlerp(identity, quarter, 1.0f), quarter, 1e-7));
  // t is not clamped: t = 2 goes on to the half turn, t = -1 back to -90 degrees.
  EXPECT_TRUE(Near(quatSlerp(identity, quarter, 2.0f), CQuat(0, 0, 1, 0), 1e-6));
  EXPECT_TRUE(Near(quatSlerp(identity, quarter, -1.0f), CQuat(0, 0, -kH, kH), 1e-6));
}

TEST(quatSlerp, NegatesTheFirstQuaternionForTheShorterArc) {
  // a . b < 0: the first quaternion is turned round, the second is kept.
  const CQuat a(0, 0, 0, 1), b(0, 0, -kH, -kH);
  ASSERT_LT(Dot(a, b), 0.0f);
  EXPECT_EQ(quatSlerp(a, b, 0.0f), Negated(a)) << "t = 0 gives -a, the same rotation as a";
  EXPECT_EQ(quatSlerp(a, b, 1.0f), b) << "t = 1 gives b itself";
  // Halfway along the short arc (45 degrees), not the long one (135 degrees).
  const CQuat mid = quatSlerp(a, b, 0.5f);
  EXPECT_TRUE(Near(mid, CQuat(0, 0, -0.3826834f, -0.9238795f), 1e-6));

  // With a . b > 0 nothing is negated.
  const CQuat c(0, 0, kH, kH);
  EXPECT_EQ(quatSlerp(a, c, 0.0f), a);
}

TEST(quatSlerp, NearlyEqualRotationsBlendLinearly) {
  const CQuat q(0.1f, 0.2f, 0.3f, 0.9273618f);
  EXPECT_EQ(quatSlerp(q, q, 0.5f), q) << "the linear path: 0.5 q + 0.5 q";
  for (float t : {0.0f, 0.3f, 1.0f}) {
    // q and -q: c = 1 after negating the first, and (1 - t)(-q) + t(-q) = -q.
    EXPECT_TRUE(Near(quatSlerp(q, Negated(q), t), Negated(q), 1e-7)) << "t = " << t;
  }

  // Unit quaternions 4 degrees apart (a . b = cos 2 degrees > 0.999): exactly the linear blend,
  // which is slightly shorter than 1 halfway.
  const float h = 0.0174524f, ch = 0.9998477f; // sin and cos of 1 degree
  const CQuat a(0, -h, 0, ch), b(0, h, 0, ch);
  const float t = 0.5f;
  const CQuat linear = quatSlerp(a, b, t);
  EXPECT_EQ(linear, CQuat(0 * (1 - t) + 0 * t, -h * (1 - t) + h * t, 0, ch * (1 - t) + ch * t));
  EXPECT_LT(linear.w, 0.99999f);

  // 8 degrees apart (a . b = cos 4 degrees < 0.999): the spherical path stays on the unit sphere.
  const float h2 = 0.0348995f, ch2 = 0.9993908f; // sin and cos of 2 degrees
  const CQuat mid = quatSlerp(CQuat(0, -h2, 0, ch2), CQuat(0, h2, 0, ch2), 0.5f);
  EXPECT_NEAR(mid.w, 1.0f, 1e-6);
  EXPECT_NEAR(mid.y, 0.0f, 1e-7);
}
