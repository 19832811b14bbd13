/*
 * Pins down the exact results of the vector types and CUV: component order, lengths, normalizing,
 * in-place operators, wrapping integers and products with CMatrix4. Each test builds its own
 * values and shares no state, so the order of the tests does not matter. Results are compared
 * through the types' own operator==, which is exact, so an expected value must be the very float
 * the code yields. A tolerance appears only for the lengths of large integer vectors and of
 * normalized ones, where rounding decides the last bits.
 */
#include "math_test_util.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

using namespace VornCore;
using VornTest::Near;

TEST(CVector, DefaultIsZeroAndSetNullClears) {
  // Every type starts at zero, unlike CMatrix4, which starts as the identity.
  EXPECT_EQ(CVector2(), CVector2(0, 0));
  EXPECT_EQ(CVector2i(), CVector2i(0, 0));
  EXPECT_EQ(CVector3(), CVector3(0, 0, 0));
  EXPECT_EQ(CVector3i(), CVector3i(0, 0, 0));
  EXPECT_EQ(CVector4(), CVector4(0, 0, 0, 0));
  EXPECT_EQ(CVector4i(), CVector4i(0, 0, 0, 0));
  EXPECT_EQ(CUV(), CUV(0, 0));

  // Every component starts non-zero, so a SetNull that skipped one would differ from the default
  // value.
  CVector2 v2(1, 2);
  CVector2i v2i(1, 2);
  CVector3 v3(1, 2, 3);
  CVector3i v3i(1, 2, 3);
  CVector4 v4(1, 2, 3, 4);
  CVector4i v4i(1, 2, 3, 4);
  CUV uv(1, 2);
  v2.SetNull(), v2i.SetNull(), v3.SetNull(), v3i.SetNull(), v4.SetNull(), v4i.SetNull();
  uv.SetNull();
  EXPECT_EQ(v2, CVector2());
  EXPECT_EQ(v2i, CVector2i());
  EXPECT_EQ(v3, CVector3());
  EXPECT_EQ(v3i, CVector3i());
  EXPECT_EQ(v4, CVector4());
  EXPECT_EQ(v4i, CVector4i());
  EXPECT_EQ(uv, CUV());
}

TEST(CVector, ComponentsAreContiguousInOrder) {
  // Arrays and stored data copy these as raw components: x, y, z, w (u, v) and nothing else.
  const float f[4] = {1.5f, -2.5f, 3.25f, 8.0f};
  CVector4 v4;
  // The size is that of the class: the copy stays within the 16 bytes of f only while CVector4 is
  // exactly four floats. A virtual function or an extra member would make it read past f.
  std::memcpy(&v4, f, sizeof v4);
  EXPECT_EQ(v4, CVector4(1.5f, -2.5f, 3.25f, 8.0f));
  CQuat q;
  std::memcpy(static_cast<void*>(&q), &v4, sizeof q);
  EXPECT_EQ(q, CQuat(1.5f, -2.5f, 3.25f, 8.0f));
  CUV uv;
  const CVector2 v2(4.0f, 5.0f);
  std::memcpy(static_cast<void*>(&uv), &v2, sizeof uv);
  EXPECT_EQ(uv, CUV(4.0f, 5.0f));
  const int32_t i[3] = {7, -8, 9};
  CVector3i v3i;
  std::memcpy(&v3i, i, sizeof v3i);
  EXPECT_EQ(v3i, CVector3i(7, -8, 9));
}

TEST(CVector, LengthsOfFloatAndIntegerVectors) {
  EXPECT_EQ(CVector3(3, 4, 0).Length(), 5.0f);
  EXPECT_EQ(CVector3(3, 4, 0).SqLength(), 25.0f);
  EXPECT_EQ(CVector2(-3, 4).Length(), 5.0f);
  EXPECT_EQ(CVector2(-3, 4).SqLength(), 25.0f);
  EXPECT_EQ(CVector4(1, 1, 1, 1).Length(), 2.0f);
  EXPECT_EQ(CVector4(1, 2, 3, 4).SqLength(), 30.0f);
  EXPECT_EQ(CVector2i(3, 4).Length(), 5.0f);
  EXPECT_EQ(CVector3i(1, -2, 2).Length(), 3.0f);
  EXPECT_EQ(CVector4i(-1, 1, -1, 1).Length(), 2.0f);
  // The square root is the double one rounded to float, of the float sum of squares.
  const CVector3 v(0.1f, 0.2f, 0.3f);
  // Float addition is not associative, so this matches to the last bit only while SqLength adds
  // the squares in this order, x first, in float.
  const float sum = 0.1f * 0.1f + 0.2f * 0.2f + 0.3f * 0.3f;
  EXPECT_EQ(v.SqLength(), sum);
  EXPECT_EQ(v.Length(), static_cast<float>(std::sqrt(static_cast<double>(sum))));
}

TEST(CVector3i, LengthBeyondThirtyTwoBitSquares) {
  // 50000^2 * 2 = 5e9 does not fit in 32 bits; the length is still the true one, rounded.
  EXPECT_FLOAT_EQ(CVector2i(50000, 50000).Length(), 70710.678f);
  // INT_MIN squared is 2^62 and four of them make 2^64, one more than an unsigned 64-bit sum can
  // hold. A sum in floating point gives the root 2^32.
  EXPECT_FLOAT_EQ(CVector4i(INT_MIN, INT_MIN, INT_MIN, INT_MIN).Length(), 4294967296.0f);
  EXPECT_FLOAT_EQ(CVector3i(46341, 0, 0).Length(), 46341.0f); // square just above 2^31
}

TEST(CVector3, NormalizeKeepsVectorsShorterThanTheThreshold) {
  struct Case {
    CVector3 input;
    bool scaled; // whether the result should have length 1
  } cases[] = {
      {CVector3(0, 0, 0), false},
      {CVector3(0.5e-6f, 0, 0), false}, // half the threshold
      {CVector3(0, 0, 1e-6f), false},   // 1e-6f is just below 1e-6 in double precision
      {CVector3(0, -std::nextafter(1e-6f, 1.0f), 0), true}, // the next float is above it
      {CVector3(2e-6f, 0, 0), true},                        // twice the threshold
      {CVector3(0, 3, 4), true},
      {CVector3(-1e18f, 1e18f, 0), true},
  };
  // The largest case stays in float range: two squares of 1e36 add up to 2e36, against a maximum
  // of about 3.4e38.
  for (const Case& c : cases) {
    // Normalize works in place, so it gets a copy and c.input remains for the comparisons.
    CVector3 v = c.input;
    CVector3& result = v.Normalize();
    EXPECT_EQ(&result, &v) << "Normalize returns the vector itself";
    if (c.scaled) {
      // Floats just above 1 are about 1.19e-7 apart, so the tolerance admits one step up but not
      // two.
      EXPECT_NEAR(v.Length(), 1.0f, 2e-7) << VornTest::Show(c.input);
      EXPECT_EQ(std::signbit(v.x), std::signbit(c.input.x)) << "direction kept";
    } else {
      EXPECT_EQ(v, c.input) << VornTest::Show(c.input) << " should keep its components";
    }
  }
  CVector2 v2(3, 4);
  EXPECT_EQ(v2.Normalize(), CVector2(0.6f, 0.8f));
  CVector4 v4(0, 0, 0, -7);
  EXPECT_EQ(v4.Normalize(), CVector4(0, 0, 0, -1));
  CVector4 tiny(1e-7f, 0, 0, 0);
  EXPECT_EQ(tiny.Normalize(), CVector4(1e-7f, 0, 0, 0));
}

TEST(CVector, ConversionsCopyComponentsInOrder) {
  CVector4 v4;
  v4 = CVector3(1, 2, 3);
  EXPECT_EQ(v4, CVector4(1, 2, 3, 0)) << "a CVector3 becomes a direction: w = 0";

  CVector3 v3;
  v3 = CVector4(1, 2, 3, 4);
  EXPECT_EQ(v3, CVector3(1, 2, 3)) << "w is dropped, never divided by";
  // The constructor must agree with the assignment above. Dividing by w = 2 would give (2.5, 3,
  // 3.5).
  EXPECT_EQ(CVector3(CVector4(5, 6, 7, 2)), CVector3(5, 6, 7));

  CUV uv;
  uv = CVector4(1, 2, 3, 4);
  EXPECT_EQ(uv, CUV(1, 2));
  uv = CVector3(-5, 6, 7);
  EXPECT_EQ(uv, CUV(-5, 6));

  CVector2 v2(CUV(8, 9));
  EXPECT_EQ(v2, CVector2(8, 9));
  v2 = CUV(-1, -2);
  EXPECT_EQ(v2, CVector2(-1, -2));

  CVector3i v3i(CVector4i(1, 2, 3, 4));
  EXPECT_EQ(v3i, CVector3i(1, 2, 3));
  v3i = CVector4i(-4, -5, -6, 9);
  EXPECT_EQ(v3i, CVector3i(-4, -5, -6));
}

TEST(CVector, CompoundArithmeticIsComponentWise) {
  CVector3 a(1, 2, 3);
  // Comparing addresses shows that the operator returns the object itself and not a copy, which
  // the chained calls below depend on.
  EXPECT_EQ(&(a += CVector3(10, 20, 30)), &a);
  EXPECT_EQ(a, CVector3(11, 22, 33));
  EXPECT_EQ(&(a -= CVector3(1, 2, 3)), &a);
  EXPECT_EQ(a, CVector3(10, 20, 30));
  EXPECT_EQ(&(a *= 0.5f), &a);
  EXPECT_EQ(a, CVector3(5, 10, 15));

  // (1, 2) + (1, 1) = (2, 3), and times 3 gives (6, 9). If += returned a copy, the scaling would
  // be lost and b would stay (2, 3).
  CVector2 b(1, 2);
  (b += CVector2(1, 1)) *= 3.0f;
  EXPECT_EQ(b, CVector2(6, 9));
  CVector4 c(1, 2, 3, 4);
  (c -= CVector4(1, 1, 1, 1)) *= -1.0f;
  // The first component is 0 * -1 = -0.0, which equals 0 here because equality follows float
  // rules.
  EXPECT_EQ(c, CVector4(0, -1, -2, -3));
  CUV uv(0.5f, 0.25f);
  (uv += CUV(0.5f, 0.75f)) *= 2.0f;
  uv -= CUV(1, 0);
  EXPECT_EQ(uv, CUV(1, 2));

  CVector2i i2(1, 2);
  (i2 += CVector2i(3, 4)) *= 2;
  EXPECT_EQ(i2, CVector2i(8, 12));
  CVector4i i4(1, 2, 3, 4);
  (i4 -= CVector4i(1, 1, 1, 1)) *= -3;
  EXPECT_EQ(i4, CVector4i(0, -3, -6, -9));
}

TEST(CVector3i, IntegerArithmeticWrapsAround) {
  // 32-bit two's complement arithmetic, as the hardware does it, without undefined behaviour.
  CVector3i v(INT_MAX, INT_MIN, 65536);
  v += CVector3i(1, 0, 0);
  v -= CVector3i(0, 1, 0);
  v *= 65536;
  EXPECT_EQ(v, CVector3i(0, -65536, 0)) << "INT_MIN, INT_MAX and 2^16 times 2^16, modulo 2^32";
  CVector4i w(INT_MAX, 3, 0, 0);
  w *= 2;
  EXPECT_EQ(w, CVector4i(-2, 6, 0, 0));
}

TEST(CVector, EqualityIsExact) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A comparison of raw bytes would fail here, as the two zeros differ in their sign bit.
  EXPECT_TRUE(CVector3(0.0f, 1, 2) == CVector3(-0.0f, 1, 2)) << "0.0 equals -0.0";
  EXPECT_TRUE(CVector4(1, 2, -0.0f, 4) == CVector4(1, 2, 0.0f, 4));
  EXPECT_TRUE(CUV(-0.0f, 0.0f) == CUV(0.0f, -0.0f));
  const CVector3 withNan(1, nan, 3);
  // Both sides are the same object, so a shortcut on equal addresses would wrongly report
  // equality.
  EXPECT_FALSE(withNan == withNan) << "a NaN component makes a vector unequal to itself";
  EXPECT_FALSE(CVector2(nan, 0) == CVector2(nan, 0));
  EXPECT_FALSE(CVector4(1, 2, 3, 4) == CVector4(1, 2, 3, std::nextafter(4.0f, 5.0f)));
  // This literal is two float steps above 3, close enough for a comparison with a small tolerance
  // to accept it.
  EXPECT_FALSE(CVector3(1, 2, 3) == CVector3(1, 2, 3.0000005f));
  EXPECT_FALSE(CVector4i(1, 2, 3, 4) == CVector4i(1, 2, 3, 5));
  EXPECT_FALSE(CVector2i(1, 2) == CVector2i(0, 2));
}

TEST(CVector4, IndexRefersToTheComponent) {
  CVector4 v(1, 2, 3, 4);
  EXPECT_EQ(&v[0], &v.x);
  EXPECT_EQ(&v[3], &v.w);
  EXPECT_EQ(v[2], 3.0f);
  v[2] = 30.0f;
  // Parentheses are a second spelling of the index, also counted from 0.
  v(1) = 20.0f;
  EXPECT_EQ(v, CVector4(1, 20, 30, 4));
  const CVector4& cv = v;
  // The const access must give a reference into the vector too; a returned copy would have another
  // address.
  EXPECT_EQ(&cv[1], &v.y);
  EXPECT_EQ(&cv(2), &v.z);

  CVector4i vi(1, 2, 3, 4);
  vi[0] = 10;
  vi(3) = 40;
  EXPECT_EQ(vi, CVector4i(10, 2, 3, 40));
  EXPECT_EQ(&vi[2], &vi.z);
}

TEST(CVector, SetCoordSetsEveryComponent) {
  CVector2 a;
  a.SetCoord(1, 2);
  EXPECT_EQ(a, CVector2(1, 2));
  CVector3 b;
  b.SetCoord(1, 2, 3);
  EXPECT_EQ(b, CVector3(1, 2, 3));
  CVector4 c;
  c.SetCoord(1, 2, 3, 4);
  EXPECT_EQ(c, CVector4(1, 2, 3, 4));
  CVector3i d;
  d.SetCoord(-1, -2, -3);
  EXPECT_EQ(d, CVector3i(-1, -2, -3));
  CVector2i e;
  e.SetCoord(5, 6);
  EXPECT_EQ(e, CVector2i(5, 6));
  CVector4i f;
  f.SetCoord(5, 6, 7, 8);
  EXPECT_EQ(f, CVector4i(5, 6, 7, 8));
  CUV g;
  g.SetCoord(0.25f, 0.75f);
  EXPECT_EQ(g, CUV(0.25f, 0.75f));
}

TEST(CVector3, ProductWithMatrixTreatsTheVectorAsAPoint) {
  CMatrix4 t;
  t.TranslateMatrix(10, 20, 30);
  CVector3 p(1, 2, 3);
  EXPECT_EQ(&(p *= t), &p);
  EXPECT_EQ(p, CVector3(11, 22, 33));

  // Row 3 is ignored: nothing is divided by a homogeneous coordinate.
  CMatrix4 projective = t;
  // With the translation kept, row 3 would give 5 * 1 + 7 = 12, so a division would turn the 11
  // into 11/12.
  projective(3, 0) = 5, projective(3, 3) = 7;
  CVector3 q(1, 2, 3);
  q *= projective;
  EXPECT_EQ(q, CVector3(11, 22, 33));

  // All three old components are read before any is written: a cyclic permutation.
  const CMatrix4 cycle(0, 0, 1, 0, //
                       1, 0, 0, 0, //
                       0, 1, 0, 0, //
                       0, 0, 0, 1);
  // Row 0 picks z, row 1 picks x and row 2 picks y. Storing each result at once would give (3, 3,
  // 3), because the new x would feed y and the new y would feed z.
  CVector3 r(1, 2, 3);
  r *= cycle;
  EXPECT_EQ(r, CVector3(3, 1, 2));
}

TEST(CVector4, ProductWithMatrixUsesW) {
  CMatrix4 t;
  t.TranslateMatrix(10, 20, 30);
  CVector4 direction(1, 2, 3, 0);
  direction *= t;
  EXPECT_EQ(direction, CVector4(1, 2, 3, 0)) << "w = 0: translation does not apply";
  // The translation is scaled by w: 1 + 2 * 10 = 21, 2 + 2 * 20 = 42 and 3 + 2 * 30 = 63, while w
  // stays 2.
  CVector4 point(1, 2, 3, 2);
  point *= t;
  EXPECT_EQ(point, CVector4(21, 42, 63, 2));

  const CMatrix4 reverse(0, 0, 0, 1, //
                         0, 0, 1, 0, //
                         0, 1, 0, 0, //
                         1, 0, 0, 0);
  // Storing each result at once would give (4, 3, 3, 4), since x and y are overwritten before z
  // and w read them.
  CVector4 v(1, 2, 3, 4);
  v *= reverse;
  EXPECT_EQ(v, CVector4(4, 3, 2, 1)) << "all four results formed before any is stored";
}
