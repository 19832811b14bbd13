// Inequality of every math type, indexing of the two- and three-component vectors, the
// component-wise products and quotients, Normalized, and the free Length, Distance and Lerp.
// Results with an independent truth are checked against it: one float operation done in double
// and rounded once, and GLM where it computes in the same order.
#include "math_test_util.h"

#include <glm/glm.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

using namespace VornCore;

namespace {

template <class T> bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One float operation on doubles, rounded once: exact for +, -, * and / of floats.
float Once(double v) { return static_cast<float>(v); }

// A value of T from its components in order (every math type is its components and nothing else).
template <class T, class C, std::size_t N> T FromComponents(const C (&c)[N]) {
  static_assert(sizeof(T) == sizeof c, "one value per component");
  T value;
  std::memcpy(static_cast<void*>(&value), c, sizeof value);
  return value;
}

template <class A, class B, class = void> struct CanLerp : std::false_type {};
template <class A, class B>
struct CanLerp<A, B, decltype(void(Lerp(std::declval<A>(), std::declval<B>(), 0.5f)))>
    : std::true_type {};
template <class V, class = void> struct HasFreeLength : std::false_type {};
template <class V>
struct HasFreeLength<V, decltype(void(Length(std::declval<V>())))> : std::true_type {};
template <class A, class B, class = void> struct CanMultiply : std::false_type {};
template <class A, class B>
struct CanMultiply<A, B, decltype(void(std::declval<A>() * std::declval<B>()))> : std::true_type {};

static_assert(CanLerp<CVector3, CVector3>::value && CanLerp<CVector4, CVector4>::value, "");
static_assert(!CanLerp<CVector4, CVector3>::value && !CanLerp<CVector3, CVector4>::value,
              "a CVector4 end is not cut down to a CVector3");
static_assert(HasFreeLength<CVector2>::value && !HasFreeLength<CUV>::value &&
                  !HasFreeLength<CVector3i>::value,
              "Length of the float vectors only");
static_assert(CanMultiply<CUV, CUV>::value && !CanMultiply<CVector2, CUV>::value &&
                  !CanMultiply<CVector4, CVector3>::value &&
                  !CanMultiply<CVector3i, CVector3i>::value,
              "component-wise products of two float vectors of one type");

// For a type of N components of type C: equal copies are not unequal; a difference in any one
// component, a NaN anywhere, make the values unequal; +0 and -0 do not.
template <class T, class C, std::size_t N> void CheckInequality(const char* name) {
  C base[N];
  for (std::size_t i = 0; i < N; ++i) base[i] = static_cast<C>(i + 1);
  const T value = FromComponents<T>(base);
  EXPECT_FALSE(value != FromComponents<T>(base)) << name;
  for (std::size_t i = 0; i < N; ++i) {
    C changed[N];
    std::memcpy(changed, base, sizeof base);
    changed[i] = static_cast<C>(changed[i] + 1);
    EXPECT_TRUE(value != FromComponents<T>(changed)) << name << ", component " << i;
    if (std::is_floating_point<C>::value) {
      changed[i] = static_cast<C>(std::numeric_limits<float>::quiet_NaN());
      const T withNaN = FromComponents<T>(changed);
      EXPECT_TRUE(withNaN != withNaN) << name << ": NaN in component " << i;
      C zero[N] = {}, minusZero[N] = {};
      minusZero[i] = static_cast<C>(-0.0f);
      EXPECT_FALSE(FromComponents<T>(zero) != FromComponents<T>(minusZero)) << name;
    }
  }
}

} // namespace

TEST(MathInequality, IsTheNegationOfExactEquality) {
  CheckInequality<CVector2, float, 2>("CVector2");
  CheckInequality<CVector3, float, 3>("CVector3");
  CheckInequality<CVector4, float, 4>("CVector4");
  CheckInequality<CUV, float, 2>("CUV");
  CheckInequality<CQuat, float, 4>("CQuat");
  CheckInequality<CMatrix4, float, 16>("CMatrix4");
  CheckInequality<CVector2i, int32_t, 2>("CVector2i");
  CheckInequality<CVector3i, int32_t, 3>("CVector3i");
  CheckInequality<CVector4i, int32_t, 4>("CVector4i");
  EXPECT_TRUE(CQuat(0, 0, 0, 1) != CQuat(0, 0, 0, -1)) << "q and -q are one rotation, not equal";
}

TEST(VectorIndex, RefersToTheComponentsAndClampsPastTheLast) {
  CVector2 v2(1, 2);
  CVector3 v3(1, 2, 3);
  CVector2i i2(1, 2);
  CVector3i i3(1, 2, 3);
  struct Case {
    const void* element;
    const void* expected;
  };
  const CVector3& c3 = v3;
  const CVector2i& ci2 = i2;
  const Case cases[] = {
      {&v2[0], &v2.x}, {&v2[1], &v2.y},  {&v2[5], &v2.y}, {&v2[-1], &v2.y}, {&v3[0], &v3.x},
      {&v3[1], &v3.y}, {&v3[2], &v3.z},  {&v3[3], &v3.z}, {&c3[2], &v3.z},  {&c3[-7], &v3.z},
      {&i2[0], &i2.x}, {&ci2[1], &i2.y}, {&i2[2], &i2.y}, {&i3[0], &i3.x},  {&i3[1], &i3.y},
      {&i3[2], &i3.z}, {&i3[9], &i3.z},
  };
  for (std::size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k)
    EXPECT_EQ(cases[k].element, cases[k].expected) << "case " << k;
  v3[1] = 7;
  i2[0] = -4;
  EXPECT_TRUE(v3 == CVector3(1, 7, 3) && i2 == CVector2i(-4, 2)) << "assigned through the index";
}

TEST(VectorOperators, ComponentWiseProductsAndQuotientsRoundOnce) {
  VornTest::RandomFloats random(61);
  for (int round = 0; round < 2000; ++round) {
    CVector4 a, b;
    for (int i = 0; i < 4; ++i) {
      a[i] = std::ldexp(random.Uniform(-1, 1), static_cast<int>(random.Next() % 17) - 8);
      b[i] = std::ldexp(random.Uniform(-1, 1), static_cast<int>(random.Next() % 17) - 8);
    }
    const CVector4 product = a * b, quotient = a / b;
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(SameBits(product[i], Once(double(a[i]) * b[i]))) << "component " << i;
      ASSERT_TRUE(SameBits(quotient[i], Once(double(a[i]) / b[i]))) << "component " << i;
    }
    CVector4 compound = a;
    compound *= b;
    ASSERT_TRUE(SameBits(compound, product));
    compound = a;
    compound /= b;
    ASSERT_TRUE(SameBits(compound, quotient));
    // The other types compute the same per component.
    const CVector3 a3 = a, b3 = b;
    ASSERT_TRUE(SameBits(a3 * b3, CVector3(product)));
    ASSERT_TRUE(SameBits(a3 / b3, CVector3(quotient)));
    ASSERT_TRUE(SameBits(CVector2(a.x, a.y) * CVector2(b.x, b.y), CVector2(product.x, product.y)));
    ASSERT_TRUE(SameBits(CUV(a.x, a.y) / CUV(b.x, b.y), CUV(quotient.x, quotient.y)));
  }
  // IEEE rules per component: a zero divisor gives a signed infinity or, for 0 / 0, a NaN.
  const CVector3 q = CVector3(1, -1, 0) / CVector3(0, 0, 0);
  EXPECT_TRUE(std::isinf(q.x) && q.x > 0 && std::isinf(q.y) && q.y < 0 && std::isnan(q.z));
}

TEST(VectorNormalized, IsACopyWithTheBitsOfNormalize) {
  VornTest::RandomFloats random(67);
  for (int round = 0; round < 500; ++round) {
    // Every fourth vector is shorter than the 1e-6 threshold and keeps its components.
    const float scale = round % 4 == 0 ? 1e-7f : random.Uniform(0.01f, 100);
    const CVector4 v(random.Uniform(-1, 1) * scale, random.Uniform(-1, 1) * scale,
                     random.Uniform(-1, 1) * scale, random.Uniform(-1, 1) * scale);
    CVector4 n4 = v;
    n4.Normalize();
    ASSERT_TRUE(SameBits(v.Normalized(), n4));
    CVector3 v3 = v, n3 = v;
    n3.Normalize();
    ASSERT_TRUE(SameBits(v3.Normalized(), n3));
    ASSERT_TRUE(SameBits(v3, CVector3(v))) << "the vector itself is left as it is";
    CVector2 v2(v.x, v.y), n2(v.x, v.y);
    n2.Normalize();
    ASSERT_TRUE(SameBits(v2.Normalized(), n2));
    const CQuat q(v.x, v.y, v.z, v.w);
    CQuat nq = q;
    nq.Normalize();
    ASSERT_TRUE(SameBits(q.Normalized(), nq));
  }
}

TEST(VectorLength, FreeFormsMatchTheMembersAndGlm) {
  // glm::length and glm::distance of a vec2 and a vec3 sum the squares in the order SqLength does
  // and take a correctly rounded root, as Length does: the same bits. A vec4's squares GLM sums in
  // pairs, so there Distance is checked against its own definition only.
  VornTest::RandomFloats random(71);
  for (int round = 0; round < 2000; ++round) {
    const CVector4 a(random.Uniform(-50, 50), random.Uniform(-1, 1), random.Uniform(-1e3f, 1e3f),
                     random.Uniform(-5, 5));
    const CVector4 b(random.Uniform(-50, 50), random.Uniform(-1, 1), random.Uniform(-1e3f, 1e3f),
                     random.Uniform(-5, 5));
    const CVector3 a3 = a, b3 = b;
    const CVector2 a2(a.x, a.y), b2(b.x, b.y);
    const glm::vec3 g3a(a.x, a.y, a.z), g3b(b.x, b.y, b.z);
    const glm::vec2 g2a(a.x, a.y), g2b(b.x, b.y);
    ASSERT_TRUE(SameBits(Length(a3), a3.Length()));
    ASSERT_TRUE(SameBits(Length(a3), glm::length(g3a)));
    ASSERT_TRUE(SameBits(Length(a2), glm::length(g2a)));
    ASSERT_TRUE(SameBits(Length(a), a.Length()));
    ASSERT_TRUE(SameBits(Distance(a3, b3), glm::distance(g3a, g3b)));
    ASSERT_TRUE(SameBits(Distance(a2, b2), glm::distance(g2a, g2b)));
    ASSERT_TRUE(SameBits(Distance(a, b), (a - b).Length()));
    ASSERT_TRUE(SameBits(Distance(a, b), Distance(b, a))) << "rounding is symmetric";
  }
  EXPECT_EQ(Distance(CVector3(1, 2, 3), CVector3(4, 6, 3)), 5.0f);
}

TEST(VectorLerp, RoundsTheDifferenceTheProductAndTheSum) {
  VornTest::RandomFloats random(73);
  for (int round = 0; round < 3000; ++round) {
    CVector4 a, b;
    for (int i = 0; i < 4; ++i) {
      a[i] = std::ldexp(random.Uniform(-1, 1), static_cast<int>(random.Next() % 13) - 6);
      b[i] = std::ldexp(random.Uniform(-1, 1), static_cast<int>(random.Next() % 13) - 6);
    }
    const float t = random.Uniform(-0.5f, 1.5f);
    const CVector4 ours = Lerp(a, b, t);
    for (int i = 0; i < 4; ++i) {
      const float step = Once(double(Once(double(b[i]) - a[i])) * t);
      ASSERT_TRUE(SameBits(ours[i], Once(double(a[i]) + step)))
          << "component " << i << " of " << VornTest::Show(a) << " to " << VornTest::Show(b)
          << " at " << t;
    }
    const CVector3 a3 = a, b3 = b;
    ASSERT_TRUE(SameBits(Lerp(a3, b3, t), CVector3(ours)));
    ASSERT_TRUE(
        SameBits(Lerp(CVector2(a.x, a.y), CVector2(b.x, b.y), t), CVector2(ours.x, ours.y)));
    ASSERT_TRUE(Lerp(a3, b3, 0.0f) == a3);
  }
  EXPECT_TRUE(Lerp(CVector3(0, 10, -2), CVector3(4, 20, 2), 0.25f) == CVector3(1, 12.5f, -1));
  EXPECT_TRUE(Lerp(CVector2(0, 0), CVector2(1, -1), 2.0f) == CVector2(2, -2)) << "not clamped";
}
