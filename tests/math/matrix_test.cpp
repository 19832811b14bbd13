#include "math_test_util.h"

#include <cmath>
#include <limits>

using namespace VornCore;
using VornTest::Near;

namespace {

constexpr float kPi = 3.14159265358979f;

CVector3 Transformed(const CMatrix4& m, CVector3 p) {
  p *= m;
  return p;
}

CVector4 Transformed(const CMatrix4& m, const CVector4& v) {
  CVector4 out;
  VectorMult(m, v, out);
  return out;
}

// The row-by-row constructor with the values 1 to 16.
const CMatrix4 kCounting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

} // namespace

TEST(CMatrix4, DefaultIsIdentity) {
  const CMatrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m(r, c), r == c ? 1.0f : 0.0f) << r << "," << c;
  EXPECT_EQ(m, IdentityMatrix());
  EXPECT_EQ(m.GetTrans(), CVector3(0, 0, 0));

  CMatrix4 z = kCounting;
  z.ZeroMatrix();
  for (float e : z.m) EXPECT_EQ(e, 0.0f);
  EXPECT_EQ(z, ZeroMatrix());
  z.IdentityMatrix();
  EXPECT_EQ(z, CMatrix4());
}

TEST(CMatrix4, ConstructorTakesRowsStorageHoldsColumns) {
  EXPECT_EQ(kCounting.Get(0, 1), 2.0f);
  EXPECT_EQ(kCounting(3, 0), 13.0f);
  EXPECT_EQ(kCounting.m[1], 5.0f) << "index 1 is M(1,0): storage is by columns";
  EXPECT_EQ(kCounting.m[12], 4.0f) << "index 12 is M(0,3), the x translation";
  EXPECT_EQ(kCounting.GetLine(0), CVector4(1, 2, 3, 4));
  EXPECT_EQ(kCounting.GetColumn(0), CVector4(1, 5, 9, 13));
  EXPECT_EQ(kCounting.GetLine(2), CVector4(9, 10, 11, 12));
  EXPECT_EQ(kCounting.GetColumn(1), CVector4(2, 6, 10, 14));
  EXPECT_EQ(kCounting.GetTrans(), CVector3(4, 8, 12));

  CMatrix4 m = kCounting;
  m(2, 1) = -1.0f;
  m.Get(1, 2) = -2.0f;
  EXPECT_EQ(m.m[6], -1.0f);
  EXPECT_EQ(m.m[9], -2.0f);
}

TEST(CMatrix4, GetLineAndColumnSelectRowThreeOutsideZeroToTwo) {
  for (int i : {3, 7, -1, 1000, std::numeric_limits<int>::min()}) {
    EXPECT_EQ(kCounting.GetLine(i), CVector4(13, 14, 15, 16)) << "GetLine(" << i << ")";
    EXPECT_EQ(kCounting.GetColumn(i), CVector4(4, 8, 12, 16)) << "GetColumn(" << i << ")";
  }
}

TEST(CMatrix4, EqualityIsExactInEveryElement) {
  CMatrix4 a = kCounting, b = kCounting;
  EXPECT_TRUE(a == b);
  b(3, 3) = std::nextafter(16.0f, 17.0f);
  EXPECT_FALSE(a == b) << "the last element counts too";
  a = CMatrix4(), b = CMatrix4();
  a(1, 0) = -0.0f;
  EXPECT_TRUE(a == b) << "-0 equals 0";
  a(2, 2) = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(a == a) << "a NaN element makes a matrix unequal to itself";
}

TEST(CMatrix4, ElementWiseArithmetic) {
  CMatrix4 m = kCounting;
  EXPECT_EQ(&(m += kCounting), &m);
  EXPECT_EQ(m(2, 3), 24.0f);
  EXPECT_EQ(&(m -= CMatrix4()), &m);
  EXPECT_EQ(m(0, 0), 1.0f);
  EXPECT_EQ(m(0, 1), 4.0f);
  EXPECT_EQ(&(m *= 0.5f), &m);
  EXPECT_EQ(m(3, 3), 15.5f) << "(2 * 16 - 1) / 2";
  EXPECT_EQ(m(0, 0), 0.5f);

  CMatrix4 t = kCounting;
  t.Transpose();
  EXPECT_EQ(t.GetLine(0), CVector4(1, 5, 9, 13));
  EXPECT_EQ(t.GetColumn(3), CVector4(13, 14, 15, 16));
  t.Transpose();
  EXPECT_EQ(t, kCounting);
}

TEST(CMatrix4, TranslationAndScaleBuilders) {
  CMatrix4 t = kCounting;
  t.TranslateMatrix(1, 2, 3);
  EXPECT_EQ(Transformed(t, CVector3(0, 0, 0)), CVector3(1, 2, 3));
  EXPECT_EQ(t.GetLine(3), CVector4(0, 0, 0, 1)) << "the whole matrix is replaced";
  EXPECT_EQ(t.GetRotationMatx(), CMatrix4());

  CMatrix4 s = kCounting;
  s.SetTrans(-1, -2, -3);
  EXPECT_EQ(s.GetColumn(3), CVector4(-1, -2, -3, 16)) << "SetTrans touches M(0..2, 3) only";
  EXPECT_EQ(s.GetColumn(2), kCounting.GetColumn(2));
  CVector3 where(7, 8, 9);
  s.SetTrans(where);
  EXPECT_EQ(s.GetTrans(), where);

  CMatrix4 d = kCounting;
  d.ScaleMatrix(2, 4, 8);
  EXPECT_EQ(d, CMatrix4(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1));
  EXPECT_EQ(d, ScaleMatrix(2, 4, 8));
  EXPECT_EQ(d, ScaleMatrix(CVector3(2, 4, 8)));
  d.ScaleMatrix(3);
  EXPECT_EQ(d, ScaleMatrix(3.0f));
  EXPECT_EQ(d.GetLine(3), CVector4(0, 0, 0, 1));
}

TEST(CMatrix4, GetRotationMatxClearsOnlyTheTranslation) {
  const CMatrix4 r = kCounting.GetRotationMatx();
  EXPECT_EQ(r.GetColumn(3), CVector4(0, 0, 0, 1));
  EXPECT_EQ(r.GetLine(3), CVector4(13, 14, 15, 1)) << "row 3 is copied, apart from M(3,3)";
  for (int c = 0; c < 3; ++c) EXPECT_EQ(r.GetColumn(c), kCounting.GetColumn(c));
}

TEST(CMatrix4, RotationsAreRightHanded) {
  const float half = kPi / 2;
  // About Z: X towards Y; about X: Y towards Z; about Y: Z towards X.
  EXPECT_TRUE(Near(Transformed(MyRotateZMatrix(half), CVector3(1, 0, 0)), CVector3(0, 1, 0), 1e-7));
  EXPECT_TRUE(Near(Transformed(MyRotateXMatrix(half), CVector3(0, 1, 0)), CVector3(0, 0, 1), 1e-7));
  EXPECT_TRUE(Near(Transformed(MyRotateYMatrix(half), CVector3(0, 0, 1)), CVector3(1, 0, 0), 1e-7));
  EXPECT_TRUE(
      Near(Transformed(MyRotateYMatrix(half), CVector3(1, 0, 0)), CVector3(0, 0, -1), 1e-7));

  // The elements are the double-precision cosine and sine of the float angle, rounded to float.
  const float a = 0.8f;
  const float c = static_cast<float>(std::cos(0.8f)), s = static_cast<float>(std::sin(0.8f));
  EXPECT_EQ(MyRotateXMatrix(a), CMatrix4(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1));
  EXPECT_EQ(MyRotateYMatrix(a), CMatrix4(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1));
  EXPECT_EQ(MyRotateZMatrix(a), CMatrix4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  CMatrix4 m = kCounting;
  m.RotateYMatrix(a);
  EXPECT_EQ(m, MyRotateYMatrix(a)) << "the member replaces the whole matrix";
}

TEST(CMatrix4, CompositeRotationsEqualTheirProducts) {
  // Written out element by element, they agree with the products up to rounding (a few ulps of 1).
  const float x = 0.3f, y = -1.2f, z = 2.5f;
  CMatrix4 yxz;
  yxz.RotateYXZMatrix(x, y, z);
  EXPECT_TRUE(
      Near(yxz, MatrixMult(MatrixMult(MyRotateYMatrix(y), MyRotateXMatrix(x)), MyRotateZMatrix(z)),
           1e-6));
  EXPECT_EQ(yxz, RotateYXZMatrix(CVector3(x, y, z)));
  CMatrix4 fromVector;
  fromVector.RotateYXZMatrix(CVector3(x, y, z));
  EXPECT_EQ(fromVector, yxz);

  CMatrix4 zxy;
  zxy.RotateZXYMatrix(x, y, z);
  EXPECT_TRUE(
      Near(zxy, MatrixMult(MatrixMult(MyRotateZMatrix(z), MyRotateXMatrix(x)), MyRotateYMatrix(y)),
           1e-6));
  EXPECT_FALSE(Near(zxy, yxz, 1e-3)) << "the two orders are different rotations";
}

TEST(CMatrix4, ProductsComposeRightToLeft) {
  CMatrix4 t;
  t.TranslateMatrix(10, 0, 0);
  const CMatrix4 r = MyRotateZMatrix(kPi / 2);
  // T * R: rotate first, then translate.
  EXPECT_TRUE(Near(Transformed(MatrixMult(t, r), CVector3(1, 0, 0)), CVector3(10, 1, 0), 1e-6));
  EXPECT_TRUE(Near(Transformed(MatrixMult(r, t), CVector3(1, 0, 0)), CVector3(0, 11, 0), 1e-6));

  CMatrix4 acc = t;
  EXPECT_EQ(&(acc *= r), &acc);
  EXPECT_EQ(acc, MatrixMult(t, r)) << "operator*= multiplies on the right";

  // The same products computed by hand: element (r, c) = sum over k of A(r,k) * B(k,c).
  const CMatrix4 a = kCounting;
  CMatrix4 b = kCounting;
  b.Transpose();
  const CMatrix4 ab = MatrixMult(a, b);
  EXPECT_EQ(ab(0, 0), 1 * 1 + 2 * 2 + 3 * 3 + 4 * 4);
  EXPECT_EQ(ab(1, 3), 5 * 13 + 6 * 14 + 7 * 15 + 8 * 16);
  EXPECT_EQ(ab(3, 2), 13 * 9 + 14 * 10 + 15 * 11 + 16 * 12);
}

TEST(CMatrix4, ProductsMayOverwriteAnOperand) {
  const CMatrix4 a = MatrixMult(MyRotateXMatrix(0.4f), ScaleMatrix(1, 2, 3));
  const CMatrix4 b = MatrixMult(MyRotateZMatrix(-1.1f), kCounting);
  const CMatrix4 expected = MatrixMult(a, b);
  CMatrix4 out;
  MatrixMult(a, b, out);
  EXPECT_EQ(out, expected);
  CMatrix4 left = a;
  MatrixMult(left, b, left);
  EXPECT_EQ(left, expected) << "out is the first operand";
  CMatrix4 right = b;
  MatrixMult(a, right, right);
  EXPECT_EQ(right, expected) << "out is the second operand";
  CMatrix4 self = a;
  self *= self;
  EXPECT_EQ(self, MatrixMult(a, a));

  CVector4 v(1, -2, 3, 0.5f);
  const CVector4 mv = Transformed(b, v);
  EXPECT_EQ(mv.x, b(0, 0) * 1 + b(0, 1) * -2 + b(0, 2) * 3 + b(0, 3) * 0.5f);
  VectorMult(b, v, v);
  EXPECT_EQ(v, mv) << "VectorMult into its own operand";
}

TEST(CMatrix4, DeterminantAndInverseOfKnownMatrices) {
  CMatrix4 identity;
  EXPECT_EQ(identity.Determinant(), 1.0f);
  EXPECT_EQ(identity.Inverse(), 1.0f);
  EXPECT_EQ(identity, CMatrix4());

  CMatrix4 scale = ScaleMatrix(2, 4, 8);
  EXPECT_EQ(scale.Determinant(), 64.0f);
  EXPECT_EQ(scale.Inverse(), 64.0f);
  EXPECT_EQ(scale, ScaleMatrix(0.5f, 0.25f, 0.125f));

  // Small integers: every step is exact, so both expansions give the exact determinant 72.
  const CMatrix4 integer(1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2);
  EXPECT_EQ(integer.Determinant(), 72.0f);
  CMatrix4 inverse = integer;
  EXPECT_EQ(inverse.Inverse(), 72.0f);
  EXPECT_TRUE(Near(MatrixMult(integer, inverse), CMatrix4(), 1e-5));
  EXPECT_TRUE(Near(MatrixMult(inverse, integer), CMatrix4(), 1e-5));

  // Rigid transform: the inverse turns back and moves back.
  CMatrix4 rigid;
  rigid.RotateYXZMatrix(0.3f, 0.5f, 0.7f);
  rigid.SetTrans(5, -6, 7);
  CMatrix4 back = rigid;
  EXPECT_NEAR(back.Inverse(), 1.0f, 1e-6);
  EXPECT_TRUE(
      Near(Transformed(back, Transformed(rigid, CVector3(1, 2, 3))), CVector3(1, 2, 3), 1e-5));
}

TEST(CMatrix4, InverseOfSingularMatrixReturnsZero) {
  // The determinant is not tested: the caller gets 0 and a matrix of infinities and NaNs.
  CMatrix4 zero = ZeroMatrix();
  EXPECT_EQ(zero.Inverse(), 0.0f);
  for (float e : zero.m) EXPECT_FALSE(std::isfinite(e));

  CMatrix4 repeated(1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13);
  EXPECT_EQ(repeated.Determinant(), 0.0f);
  EXPECT_EQ(repeated.Inverse(), 0.0f);
  for (float e : repeated.m) EXPECT_FALSE(std::isfinite(e));
}

TEST(CMatrix4, EulerAnglesRoundTrip) {
  // Radians in, degrees out.
  const CVector3 expected(17.188734f, 28.647890f, 40.107046f);
  CMatrix4 yxz;
  yxz.RotateYXZMatrix(0.3f, 0.5f, 0.7f);
  EXPECT_TRUE(Near(yxz.GetAnglesYXZ(), expected, 1e-4));
  CMatrix4 zxy;
  zxy.RotateZXYMatrix(0.3f, 0.5f, 0.7f);
  EXPECT_TRUE(Near(zxy.GetAnglesZXY(), expected, 1e-4));

  // Across the ranges of the extractors: x in (-90, 90), y and z in (-180, 180).
  for (float x : {-1.5f, -0.7f, 0.0f, 0.2f, 1.5f})
    for (float y : {-3.0f, -1.0f, 0.0f, 2.0f, 3.1f})
      for (float z : {-3.1f, -0.5f, 0.0f, 1.0f, 2.9f}) {
        const CVector3 degrees(x * 57.29578f, y * 57.29578f, z * 57.29578f);
        CMatrix4 m;
        m.RotateYXZMatrix(x, y, z);
        EXPECT_TRUE(Near(m.GetAnglesYXZ(), degrees, 2e-3)) << x << " " << y << " " << z;
        m.RotateZXYMatrix(x, y, z);
        EXPECT_TRUE(Near(m.GetAnglesZXY(), degrees, 2e-3)) << x << " " << y << " " << z;
      }

  // The scale of the matrix does not matter: the pole test and the arcsine use the length of
  // column 2, and atan2 only ratios.
  CMatrix4 scaled = MatrixMult(yxz, ScaleMatrix(3));
  EXPECT_TRUE(Near(scaled.GetAnglesYXZ(), expected, 1e-4));
}

TEST(CMatrix4, EulerAnglesAtThePoles) {
  struct Case {
    bool yxz;
    float x, y, z;
    CVector3 expected;
  } cases[] = {
      // x = -90 in YXZ: M(1,2) = 1 > k; the turns about Y and Z add up in y.
      {true, -kPi / 2, 0.4f, 0.0f, CVector3(-90, 22.918312f, 0)},
      {true, -kPi / 2, 0.4f, 0.3f, CVector3(-90, 40.107044f, 0)},
      // x = +90: they subtract.
      {true, kPi / 2, 0.4f, 0.3f, CVector3(90, 5.729578f, 0)},
      // ZXY: the pole element is M(2,1) = sin x.
      {false, kPi / 2, 0.4f, 0.3f, CVector3(90, 40.107044f, 0)},
      {false, -kPi / 2, 0.4f, 0.3f, CVector3(-90, 5.729578f, 0)},
  };
  for (const Case& c : cases) {
    CMatrix4 m;
    if (c.yxz)
      m.RotateYXZMatrix(c.x, c.y, c.z);
    else
      m.RotateZXYMatrix(c.x, c.y, c.z);
    const CVector3 angles = c.yxz ? m.GetAnglesYXZ() : m.GetAnglesZXY();
    EXPECT_TRUE(Near(angles, c.expected, 1e-4))
        << (c.yxz ? "YXZ " : "ZXY ") << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(angles.z, 0.0f) << "the pole case reports no z turn";
    EXPECT_EQ(std::fabs(angles.x), 90.0f) << "+-90 exactly: pi/2 and 180/pi as floats";
  }

  // The pole threshold is 0.99999 times the column length: sin x = 0.999995 is a pole case,
  // sin x = 0.99998 (x about 89.64 degrees) is not.
  CMatrix4 m;
  m.RotateYXZMatrix(-std::asin(0.999995f), 0.0f, 0.5f);
  EXPECT_EQ(m.GetAnglesYXZ().z, 0.0f);
  EXPECT_EQ(m.GetAnglesYXZ().x, -90.0f);
  m.RotateYXZMatrix(-std::asin(0.99998f), 0.0f, 0.5f);
  EXPECT_NEAR(m.GetAnglesYXZ().z, 28.64789f, 1e-2) << "not a pole: z is kept";
  EXPECT_NEAR(m.GetAnglesYXZ().x, -89.6376f, 5e-3);
}

TEST(CMatrix4, EulerAnglesOfZeroColumnAreZero) {
  EXPECT_EQ(ZeroMatrix().GetAnglesYXZ(), CVector3(0, 0, 0));
  EXPECT_EQ(ZeroMatrix().GetAnglesZXY(), CVector3(0, 0, 0));
  CMatrix4 m = MyRotateYMatrix(1.0f);
  m(0, 2) = m(1, 2) = m(2, 2) = 0.0f;
  EXPECT_EQ(m.GetAnglesYXZ(), CVector3(0, 0, 0));
  EXPECT_EQ(m.GetAnglesZXY(), CVector3(0, 0, 0));
}

TEST(CMatrix4, GetQuatOfBasicRotations) {
  EXPECT_EQ(CMatrix4().GetQuat(), CQuat(0, 0, 0, 1));
  // Half turns: the trace is -1 and the vector part comes from the axis candidates.
  EXPECT_TRUE(Near(MyRotateXMatrix(kPi).GetQuat(), CQuat(1, 0, 0, 0), 1e-7));
  EXPECT_TRUE(Near(MyRotateYMatrix(kPi).GetQuat(), CQuat(0, 1, 0, 0), 1e-7));
  EXPECT_TRUE(Near(MyRotateZMatrix(kPi).GetQuat(), CQuat(0, 0, 1, 0), 1e-7));
  const float h = 0.70710677f;
  EXPECT_TRUE(Near(MyRotateXMatrix(kPi / 2).GetQuat(), CQuat(h, 0, 0, h), 1e-7));
  EXPECT_TRUE(Near(MyRotateZMatrix(-kPi / 2).GetQuat(), CQuat(0, 0, -h, h), 1e-7));
  // Only the upper-left block is read.
  CMatrix4 moved = MyRotateXMatrix(kPi / 2);
  moved.SetTrans(4, 5, 6);
  moved(3, 0) = 9;
  EXPECT_EQ(moved.GetQuat(), MyRotateXMatrix(kPi / 2).GetQuat());
  // The result is not normalised: 4 * I gives w = sqrt(13) / 2, not 1.
  const CQuat q = ScaleMatrix(4).GetQuat();
  EXPECT_EQ(q, CQuat(0, 0, 0, 0.5f * std::sqrt(13.0f)));
}

TEST(CMatrix4, GetQuatTriesAxesInItsOwnOrder) {
  // Trace <= 0. M(2,2) > M(0,0), so Z is tried first and accepted (s = sqrt(0.2) > 0.1), although
  // the Y diagonal element is the largest.
  const CMatrix4 zFirst(-1.0f, 0.1f, 0.2f, 0, //
                        0.3f, 0.9f, 0.4f, 0,  //
                        0.5f, 0.6f, -0.9f, 0, //
                        0, 0, 0, 1);
  const float s = static_cast<float>(std::sqrt(static_cast<double>(1.0f - 0.9f + 1.0f - 0.9f)));
  const float r = 0.5f / s;
  const CQuat q = zFirst.GetQuat();
  EXPECT_EQ(q.z, 0.5f * s);
  EXPECT_EQ(q.x, (0.2f + 0.5f) * r);
  EXPECT_EQ(q.y, (0.4f + 0.6f) * r);
  EXPECT_EQ(q.w, (0.3f - 0.1f) * r);

  // Z first but rejected (negative argument, NaN root), X rejected, Y accepted.
  const CMatrix4 fallThrough(-1.0f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, -0.6f, 0, 0, 0, 0, 1);
  const CQuat y = fallThrough.GetQuat();
  EXPECT_FLOAT_EQ(y.y, 0.5f * std::sqrt(4.1f));
  EXPECT_EQ(y.x, 0.0f);
  EXPECT_EQ(y.z, 0.0f);

  // Ties: M(0,0) = M(1,1) is not greater, so Y goes first (X would give x = 0.7071 instead).
  const CMatrix4 tie(0.0f, 0, 0, 0, 0, 0.0f, 0, 0, 0, 0, -1.0f, 0, 0, 0, 0, 1);
  EXPECT_EQ(tie.GetQuat(), CQuat(0, 0.5f * static_cast<float>(std::sqrt(2.0)), 0, 0));

  // A NaN block is accepted by no candidate: the result is (0, 0, 0, 0).
  CMatrix4 nan;
  for (float& e : nan.m) e = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(nan.GetQuat(), CQuat(0, 0, 0, 0));
}

TEST(CMatrix4, PerspectiveMapsNearToZeroAndFarToOne) {
  const CMatrix4 p = PerpectiveMatrix(90, 1, 1, 101);
  EXPECT_NEAR(p(0, 0), 1.0f, 1e-6);
  EXPECT_NEAR(p(1, 1), 1.0f, 1e-6);
  EXPECT_EQ(p(2, 2), -1.01f);
  EXPECT_EQ(p(2, 3), -1.01f);
  EXPECT_EQ(p(3, 2), -1.0f);
  EXPECT_EQ(p(3, 3), 0.0f);
  int zeros = 0;
  for (float e : p.m) zeros += e == 0.0f;
  EXPECT_EQ(zeros, 11) << "all other elements are 0";

  const CVector4 nearPoint = Transformed(p, CVector4(0, 0, -1, 1));
  const CVector4 farPoint = Transformed(p, CVector4(0, 0, -101, 1));
  EXPECT_EQ(nearPoint.w, 1.0f) << "w = -z";
  EXPECT_EQ(nearPoint.z / nearPoint.w, 0.0f);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6);

  // fov is the full vertical angle and aspect divides the horizontal scale.
  const CMatrix4 wide = PerpectiveMatrix(60, 2, 0.5f, 50);
  EXPECT_NEAR(wide(1, 1), 1.7320508f, 1e-6);
  EXPECT_NEAR(wide(0, 0), 0.8660254f, 1e-6);
  CMatrix4 member = kCounting;
  member.PerpectiveMatrix(60, 2, 0.5f, 50);
  EXPECT_EQ(member, wide);
}

TEST(CMatrix4, OrthoMapsDepthToMinusOneToOne) {
  const CMatrix4 o = OrthoMatrix(-1, 1, -1, 1, 1, 3);
  EXPECT_EQ(o(2, 2), -1.0f);
  EXPECT_EQ(o(2, 3), -2.0f);
  EXPECT_EQ(Transformed(o, CVector3(0, 0, -1)).z, -1.0f);
  EXPECT_EQ(Transformed(o, CVector3(0, 0, -3)).z, 1.0f);

  const CMatrix4 box = OrthoMatrix(0, 640, 480, 0, -1, 1);
  EXPECT_EQ(Transformed(box, CVector3(0, 0, 0)), CVector3(-1, 1, 0));
  EXPECT_TRUE(Near(Transformed(box, CVector3(640, 480, 0)), CVector3(1, -1, 0), 1e-6));
  EXPECT_EQ(box.GetLine(3), CVector4(0, 0, 0, 1));
  CMatrix4 member;
  member.OrthoMatrix(0, 640, 480, 0, -1, 1);
  EXPECT_EQ(member, box);
}
