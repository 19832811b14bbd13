// Bit-exact checks of the rounding steps: a slow, literal transcription of each rule (every named
// intermediate stored in a float, the C library's double functions rounded to float) compared
// with the library on seeded random input. These pin down what the GLM cross-checks cannot: that
// results are the same bits with every compiler and on every host.
#include "math_test_util.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace VornCore;
using VornTest::SameBits;

namespace {

// Each test seeds its own generator and draws this many rounds, so a failing round comes back on
// the next run.
constexpr int kRounds = 3000;
// Both constants are written out to the digits of the float they become, so a conversion below is
// one float multiplication by a known value.
constexpr float kDegToRad = 0.01745329238474369f;
constexpr float kRadToDeg = 57.295780181884766f;

// The single point where a double result is narrowed. Widening a float to double is exact, so each
// helper below rounds its argument nowhere and its result once more, here.
float F(double v) { return static_cast<float>(v); }
float DSqrt(float v) { return F(std::sqrt(double(v))); }
float DSin(float v) { return F(std::sin(double(v))); }
float DCos(float v) { return F(std::cos(double(v))); }

using Random = VornTest::RandomFloats;

::testing::AssertionResult SameMatrix(const CMatrix4& a, const CMatrix4& b) {
  // The array runs down the columns: index 12 is reported as element 0,3. The CMatrix4 constructor
  // calls in the tests list their values row by row instead.
  for (int i = 0; i < 16; ++i)
    if (!SameBits(a.m[i], b.m[i]))
      return ::testing::AssertionFailure()
             << "element " << i % 4 << "," << i / 4 << ": " << a.m[i] << " vs " << b.m[i];
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameVector(const CVector3& a, const CVector3& b) {
  // Comparing bits separates 0.0f from -0.0f, which operator== on floats would treat as equal.
  if (SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << VornTest::Show(a) << " vs " << VornTest::Show(b);
}

::testing::AssertionResult SameQuat(const CQuat& a, const CQuat& b) {
  if (SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << VornTest::Show(a) << " vs " << VornTest::Show(b);
}

// The Euler extractors, transcribed. Column 2's length, k = 0.99999f * L, the pole tests, and
// degrees = float radians * (180/pi)f.
CVector3 RefAnglesYXZ(const CMatrix4& m) {
  // In a YXZ matrix column 2 is (sin y cos x, -sin x, cos y cos x) times any scale, so its length
  // is that scale. Measuring e against it lets a scaled rotation give the same angles as an
  // unscaled one.
  const float sum = m(0, 2) * m(0, 2) + m(1, 2) * m(1, 2) + m(2, 2) * m(2, 2);
  const float len = DSqrt(sum);
  const float k = 0.9999899864196777f * len;
  const float e = m(1, 2);
  const float ninety = 1.5707963705062866f * kRadToDeg;
  // At a pole Y and Z turn about one axis, so only their sum or difference is known; it all goes
  // to y, and z is 0. For x = -90, m(0,0) is cos(y + z) and m(0,1) is -sin(y + z), hence the minus
  // sign. The factor 0.99999 puts the switch at about 89.74 degrees.
  if (e > k)
    return CVector3(-ninety, F(std::atan2(double(-m(0, 1)), double(m(0, 0)))) * kRadToDeg, 0);
  if (e < -k)
    return CVector3(ninety, F(std::atan2(double(m(0, 1)), double(m(0, 0)))) * kRadToDeg, 0);
  // A zero column 2 passes both pole tests, since 0 > 0 is false, and has to leave before e / len
  // becomes 0 / 0.
  if (len == 0) return CVector3(0, 0, 0);
  const float ratio = e / len;
  const float x = F(std::asin(double(ratio)));
  const float y = F(std::atan2(double(m(0, 2)), double(m(2, 2))));
  const float z = F(std::atan2(double(m(1, 0)), double(m(1, 1))));
  // The element read was -sin x, so the sign is turned back here.
  return CVector3(-x * kRadToDeg, y * kRadToDeg, z * kRadToDeg);
}

// The same scheme for the ZXY order, where sin x stands at m(2,1) with a plus sign, so the poles
// swap signs and x is not negated. The scale still comes from column 2 although e lies in column
// 1; both columns have the same length in an evenly scaled rotation.
CVector3 RefAnglesZXY(const CMatrix4& m) {
  const float sum = m(0, 2) * m(0, 2) + m(1, 2) * m(1, 2) + m(2, 2) * m(2, 2);
  const float len = DSqrt(sum);
  const float k = 0.9999899864196777f * len;
  const float e = m(2, 1);
  const float ninety = 1.5707963705062866f * kRadToDeg;
  if (e > k)
    return CVector3(ninety, F(std::atan2(double(m(1, 0)), double(m(0, 0)))) * kRadToDeg, 0);
  if (e < -k)
    return CVector3(-ninety, F(std::atan2(double(-m(1, 0)), double(m(0, 0)))) * kRadToDeg, 0);
  if (len == 0) return CVector3(0, 0, 0);
  const float ratio = e / len;
  const float x = F(std::asin(double(ratio)));
  const float y = F(std::atan2(double(-m(2, 0)), double(m(2, 2))));
  const float z = F(std::atan2(double(-m(0, 1)), double(m(1, 1))));
  return CVector3(x * kRadToDeg, y * kRadToDeg, z * kRadToDeg);
}

// GetQuat, transcribed with the trial orders spelled out.
CQuat RefGetQuat(const CMatrix4& m) {
  // For a rotation the trace is 4w^2 - 1, so s is 2w and r is 1 / (4w). The identity has t = 3, s
  // = 2, r = 0.25 and w = 1. This branch gives a positive w.
  const float t = m(0, 0) + m(1, 1) + m(2, 2);
  if (t > 0) {
    const float s = DSqrt(t + 1);
    const float r = 0.5f / s;
    return CQuat((m(2, 1) - m(1, 2)) * r, (m(0, 2) - m(2, 0)) * r, (m(1, 0) - m(0, 1)) * r,
                 0.5f * s);
  }
  // The string is the order in which the components are tried as divisor. m(2,2) is compared with
  // m(0,0) alone, so Z can go first even when m(1,1) is the largest: the diagonal (-0.9, 0.5,
  // -0.6) yields "ZXY". The order decides which formula produces the bits, so it must match
  // exactly.
  const char* order = m(2, 2) > m(0, 0) ? "ZXY" : (m(0, 0) > m(1, 1) ? "XZY" : "YZX");
  for (int n = 0; n < 3; ++n) {
    if (order[n] == 'X') {
      const float s = DSqrt(1 + m(0, 0) - m(1, 1) - m(2, 2));
      // s is twice the candidate component, and a small one is refused because r would grow large.
      // A negative sum makes the root NaN, which fails the comparison too. The limit is a double:
      // 0.1f lies slightly above 0.1 and would be accepted here, but not against 0.1f.
      if (s > 0.1) {
        const float r = 0.5f / s;
        return CQuat(0.5f * s, (m(0, 1) + m(1, 0)) * r, (m(0, 2) + m(2, 0)) * r,
                     (m(2, 1) - m(1, 2)) * r);
      }
    } else if (order[n] == 'Y') {
      const float s = DSqrt(1 + m(1, 1) - m(2, 2) - m(0, 0));
      if (s > 0.1) {
        const float r = 0.5f / s;
        return CQuat((m(0, 1) + m(1, 0)) * r, 0.5f * s, (m(1, 2) + m(2, 1)) * r,
                     (m(0, 2) - m(2, 0)) * r);
      }
    } else {
      const float s = DSqrt(1 + m(2, 2) - m(0, 0) - m(1, 1));
      if (s > 0.1) {
        const float r = 0.5f / s;
        return CQuat((m(0, 2) + m(2, 0)) * r, (m(1, 2) + m(2, 1)) * r, 0.5f * s,
                     (m(1, 0) - m(0, 1)) * r);
      }
    }
  }
  // The three sums under the roots add up to 3 - t, which is at least 3 once t > 0 has failed.
  // With ordinary finite elements one of them is therefore 1 or more and gets accepted; a matrix
  // of NaNs ends here.
  return CQuat(0, 0, 0, 0);
}

// Takes a by value because it may be negated in place; b is never changed, so the result follows
// b's sign.
CQuat RefSlerp(CQuat a, const CQuat& b, float t) {
  const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float c = d;
  if (d < 0) {
    a = CQuat(-a.x, -a.y, -a.z, -a.w);
    c = -d;
  }
  float s0 = 1 - t, s1 = t;
  // The inputs need not have unit length, so c can exceed 1; then 1 - c is negative and the linear
  // weights stay, which keeps acos within its domain. An infinite or NaN c fails the test as well.
  // On the spherical path theta is above about 0.0447, so sinTheta is not near zero.
  if (1 - c > 0.001f) {
    const float theta = F(std::acos(double(c)));
    const float sinTheta = DSin(theta);
    const float arg0 = (1 - t) * theta, arg1 = t * theta;
    s0 = DSin(arg0) / sinTheta;
    s1 = DSin(arg1) / sinTheta;
  }
  // Both paths share this one blend, a's term first.
  return CQuat(s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w);
}

// Angles up to 4 radians pass pi on either side, so the full circle is covered on each axis.
CMatrix4 RandomRotation(Random& random) {
  CMatrix4 m;
  m.RotateYXZMatrix(random.Uniform(-4, 4), random.Uniform(-4, 4), random.Uniform(-4, 4));
  return m;
}

} // namespace

// The three ranges lie a factor of 1000 apart, so the small squares lose low bits when added to
// the large one. A sum kept in double, or added in another order, would show up as different bits.
TEST(CVector, LengthRoundsTheSumThenTheDoubleRoot) {
  Random random(2001);
  for (int round = 0; round < kRounds; ++round) {
    const float x = random.Uniform(-1e3f, 1e3f), y = random.Uniform(-1, 1),
                z = random.Uniform(-1e-3f, 1e-3f);
    const float w = random.Uniform(-10, 10);
    const float sum3 = x * x + y * y + z * z;
    ASSERT_TRUE(SameBits(CVector3(x, y, z).SqLength(), sum3));
    ASSERT_TRUE(SameBits(CVector3(x, y, z).Length(), DSqrt(sum3)));
    const float sum4 = x * x + y * y + z * z + w * w;
    ASSERT_TRUE(SameBits(CVector4(x, y, z, w).Length(), DSqrt(sum4)));
    ASSERT_TRUE(SameBits(CVector2(y, w).Length(), DSqrt(y * y + w * w)));

    CVector3 n(x, y, z);
    n.Normalize();
    const float len = DSqrt(sum3);
    // Three divisions, not one reciprocal and three products: 1 / len would be rounded first and
    // could change the last bit.
    ASSERT_TRUE(SameVector(n, CVector3(x / len, y / len, z / len)));

    // The products stay within 20000 and 1000, so the squares sum to about 4.01e8 and fit in int.
    // That is beyond 2^24, where float stops holding every integer, so the sum goes to double
    // directly.
    const int32_t i = static_cast<int32_t>(x * 20), j = static_cast<int32_t>(w * 100);
    ASSERT_TRUE(SameBits(CVector2i(i, j).Length(), F(std::sqrt(double(i * i + j * j)))));
  }
}

TEST(CMatrix4, BuildersRoundEachTrigonometricValue) {
  Random random(2002);
  for (int round = 0; round < kRounds; ++round) {
    const float x = random.Uniform(-7, 7), y = random.Uniform(-7, 7), z = random.Uniform(-7, 7);
    // All six values are floats before any product is formed; products of the double sines and
    // cosines would round differently.
    const float cx = DCos(x), sx = DSin(x), cy = DCos(y), sy = DSin(y), cz = DCos(z), sz = DSin(z);
    CMatrix4 yxz;
    yxz.RotateYXZMatrix(x, y, z);
    ASSERT_TRUE(SameMatrix(yxz, CMatrix4(cz * cy + sz * sy * sx, cz * sy * sx - sz * cy, sy * cx, 0,
                                         sz * cx, cz * cx, -sx, 0, sz * sx * cy - cz * sy,
                                         sy * sz + cz * sx * cy, cx * cy, 0, 0, 0, 0, 1)));
    CMatrix4 zxy;
    zxy.RotateZXYMatrix(x, y, z);
    ASSERT_TRUE(SameMatrix(zxy, CMatrix4(cz * cy - sz * sx * sy, -sz * cx, sz * sx * cy + cz * sy,
                                         0, sz * cy + cz * sx * sy, cz * cx, sz * sy - cz * sx * cy,
                                         0, -cx * sy, sx, cx * cy, 0, //
                                         0, 0, 0, 1)));

    const float fov = random.Uniform(1, 179), aspect = random.Uniform(0.2f, 5);
    const float zNear = random.Uniform(0.001f, 10), zFar = zNear + random.Uniform(0.1f, 1e4f);
    // The field of view is the full angle and is halved here: 90 degrees gives a tangent of 1 and
    // f = 1.
    const float h = fov * 0.5f * kDegToRad;
    const float tangent = F(std::tan(double(h)));
    const float f = 1 / tangent;
    // zFar exceeds zNear by about 0.1 or more, so the divisor is not zero. With zNear = 1 and zFar
    // = 11, q is 1.1: z = -1 maps to depth 0, and z = -11 to 11 / 11 = 1.
    const float q = zFar / (zFar - zNear);
    ASSERT_TRUE(
        SameMatrix(PerpectiveMatrix(fov, aspect, zNear, zFar),
                   CMatrix4(f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, -q, -q * zNear, 0, 0, -1, 0)));
  }
}

TEST(CMatrix4, EulerExtractorsRoundAsDocumented) {
  Random random(2003);
  for (int round = 0; round < kRounds; ++round) {
    CMatrix4 m = RandomRotation(random);
    if (round % 3 == 0) {
      // Near and at the poles, and scaled.
      const float x = (round % 2 ? 1 : -1) * random.Uniform(1.5660f, 1.5708f);
      m.RotateYXZMatrix(x, random.Uniform(-3, 3), random.Uniform(-3, 3));
      m = MatrixMult(m, ScaleMatrix(random.Uniform(0.1f, 10)));
    }
    ASSERT_TRUE(SameVector(m.GetAnglesYXZ(), RefAnglesYXZ(m))) << VornTest::Show(m);
    // A YXZ pole is an ordinary orientation to the ZXY extractor, which looks at m(2,1) instead of
    // m(1,2). It needs a matrix built at its own pole.
    if (round % 3 == 0) {
      const float x = (round % 2 ? 1 : -1) * random.Uniform(1.5660f, 1.5708f);
      m.RotateZXYMatrix(x, random.Uniform(-3, 3), random.Uniform(-3, 3));
    }
    ASSERT_TRUE(SameVector(m.GetAnglesZXY(), RefAnglesZXY(m))) << VornTest::Show(m);
  }
}

TEST(CMatrix4, GetQuatRoundsAsDocumented) {
  Random random(2004);
  for (int round = 0; round < kRounds; ++round) {
    CMatrix4 m = RandomRotation(random);
    if (round % 2) {
      // Arbitrary blocks reach every branch, the rejected candidates included.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m(r, c) = random.Uniform(-1.5f, 1.5f);
    }
    ASSERT_TRUE(SameQuat(m.GetQuat(), RefGetQuat(m))) << VornTest::Show(m);
  }
}

TEST(CQuat, GetMatrixAndSlerpRoundAsDocumented) {
  Random random(2005);
  for (int round = 0; round < kRounds; ++round) {
    const CQuat q(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1),
                  random.Uniform(-1, 1));
    // Dividing by the squared length lets the unnormalised q stand for a rotation. For (0, 0, 1,
    // 1), s is 1, zz and wz are 1, and row 0 becomes (0, -1, 0, 0), a quarter turn about Z.
    const float s = 2 / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const float xs = q.x * s, ys = q.y * s, zs = q.z * s;
    const float xx = q.x * xs, yy = q.y * ys, zz = q.z * zs, xy = q.x * ys, xz = q.x * zs;
    const float yz = q.y * zs, wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    ASSERT_TRUE(SameMatrix(q.GetMatrix(),
                           CMatrix4(1 - (yy + zz), xy - wz, xz + wy, 0, xy + wz, 1 - (xx + zz),
                                    yz - wx, 0, xz - wy, yz + wx, 1 - (xx + yy), 0, 0, 0, 0, 1)));

    CQuat b(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1),
            random.Uniform(-1, 1));
    if (round % 3 == 0) b = CQuat(q.x + 1e-3f, q.y, q.z - 1e-3f, q.w); // near: the linear path
    // Goes past both ends, since extrapolation has to match as well.
    const float t = random.Uniform(-0.5f, 1.5f);
    ASSERT_TRUE(SameQuat(quatSlerp(q, b, t), RefSlerp(q, b, t)));

    const CVector3 degrees(random.Uniform(-400, 400), random.Uniform(-400, 400),
                           random.Uniform(-400, 400));
    CMatrix4 rotation;
    rotation.RotateYXZMatrix(degrees.x * kDegToRad, degrees.y * kDegToRad, degrees.z * kDegToRad);
    // AngToQuat has to equal the whole chain: degrees times kDegToRad in float, the YXZ matrix,
    // then the quaternion taken from it. Angles up to 400 degrees show that nothing is wrapped
    // beforehand.
    ASSERT_TRUE(SameQuat(AngToQuat(degrees), RefGetQuat(rotation)));
  }
}

TEST(CQuat, SlerpKeepsSignedZerosAndSpecialComponents) {
  // Zeros of either sign survive the negation of the first quaternion and the blend only when
  // each component goes through the same operations in the same order; infinities and NaNs take
  // the linear path. A NaN result matches any NaN (which payload survives is the compiler's
  // choice), everything else bit for bit.
  const float inf = std::numeric_limits<float>::infinity();
  const float special[] = {0.0f,  -0.0f, 1e-40f, -1e-45f, std::numeric_limits<float>::min(),
                           0.75f, -0.5f, inf,    -inf,    std::numeric_limits<float>::quiet_NaN(),
                           1.0f,  -1.0f, 1e30f,  -3e-20f, 0.25f};
  const int count = sizeof special / sizeof special[0];
  // The -0.0f makes the second weight a negative zero, which flips the sign of the zero products
  // it forms.
  const float times[] = {0.0f, -0.0f, 1.0f, 0.5f, -0.5f, 1.5f, 0.3f, 1e-30f};
  auto same = [](float a, float b) { return SameBits(a, b) || (std::isnan(a) && std::isnan(b)); };
  Random random(2007);
  for (int round = 0; round < kRounds; ++round) {
    float c[8];
    for (float& v : c) {
      const float draw = random.Uniform(0, 1);
      // The remainder keeps the index inside the array should the draw round up to count itself.
      v = draw < 0.4f ? special[static_cast<int>(random.Uniform(0, count)) % count]
                      : random.Uniform(-1, 1);
    }
    const CQuat a(c[0], c[1], c[2], c[3]);
    // Against an independent quaternion, against -a (a negative dot product: a is turned round,
    // its zeros too) and against a itself (the linear path).
    const CQuat others[3] = {CQuat(c[4], c[5], c[6], c[7]), CQuat(-a.x, -a.y, -a.z, -a.w), a};
    for (const CQuat& b : others)
      for (const float t : times) {
        const CQuat ours = quatSlerp(a, b, t), ref = RefSlerp(a, b, t);
        ASSERT_TRUE(same(ours.x, ref.x) && same(ours.y, ref.y) && same(ours.z, ref.z) &&
                    same(ours.w, ref.w))
            << VornTest::Show(a) << " to " << VornTest::Show(b) << " at " << t << ": "
            << VornTest::Show(ours) << " vs " << VornTest::Show(ref);
      }
  }
}

TEST(CFrustum, GenerateRoundsAsDocumented) {
  Random random(2006);
  for (int round = 0; round < kRounds; ++round) {
    // Unlike the projection's field of view, this angle is used whole, measured from the view axis
    // to the upper or lower plane. Staying below 90 keeps the cosine positive.
    const float angle = random.Uniform(1, 89), aspect = random.Uniform(0.2f, 5);
    const float zNear = random.Uniform(0.01f, 10), zFar = random.Uniform(20, 1e4f);
    CFrustum frustum;
    frustum.Generate(angle, aspect, zNear, zFar);
    const float a = angle * kDegToRad;
    const float c = DCos(a), s = DSin(a);
    // The slope of the side planes, from the quotient of the rounded sine and cosine and not from
    // tan. At 45 degrees and aspect 1, w is 1 and k is 0.7071.
    const float w = s / c * aspect;
    const float k = DSqrt(1 / (w * w + 1));
    // The normals point inwards for a view along -z: a point (x, 0, -1) gives k * (x + w) with the
    // first, which is positive to the right of the left edge.
    CVector3 normals[4] = {CVector3(k, 0, -k * w), CVector3(-k, 0, -k * w), CVector3(0, c, -s),
                           CVector3(0, -c, -s)};
    ASSERT_TRUE(SameVector(frustum.planes[0].normal, CVector3(0, 0, -1)));
    // With normal . p + d as the distance, z = -zNear gives zNear - zNear = 0, and points farther
    // along -z are positive.
    ASSERT_TRUE(SameBits(frustum.planes[0].d, -zNear));
    ASSERT_TRUE(SameVector(frustum.planes[1].normal, CVector3(0, 0, 1)));
    ASSERT_TRUE(SameBits(frustum.planes[1].d, zFar));
    for (int i = 0; i < 4; ++i) {
      const CVector3 n = normals[i];
      // These normals already have a length near 1, but dividing by the computed length can still
      // change the last bit, so the reference divides too.
      const float len = DSqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      ASSERT_TRUE(
          SameVector(frustum.planes[2 + i].normal, CVector3(n.x / len, n.y / len, n.z / len)))
          << "plane " << 2 + i;
    }
  }
}
