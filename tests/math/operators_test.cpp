// The free operators, Dot and Cross, the matrix and quaternion products, the quaternion helpers,
// the constexpr constructors and the text forms of the math types. Where a result has an
// independent truth (double arithmetic rounded once, GLM) it is checked against it.
#include "math_test_util.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

using namespace VornCore;
using VornTest::kU;

namespace {

template <class T> bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Whether a + b (a * b) names an operator for these operand types.
template <class A, class B, class = void> struct CanAdd : std::false_type {};
template <class A, class B>
struct CanAdd<A, B, decltype(void(std::declval<A>() + std::declval<B>()))> : std::true_type {};
template <class A, class B, class = void> struct CanMultiply : std::false_type {};
template <class A, class B>
struct CanMultiply<A, B, decltype(void(std::declval<A>() * std::declval<B>()))> : std::true_type {};
template <class A, class B, class = void> struct CanDivide : std::false_type {};
template <class A, class B>
struct CanDivide<A, B, decltype(void(std::declval<A>() / std::declval<B>()))> : std::true_type {};

// Both operands of one type: a CVector4 is not turned into a CVector3 (dropping w) to match.
static_assert(CanAdd<CVector3, CVector3>::value && CanAdd<CVector3i, CVector3i>::value, "");
static_assert(!CanAdd<CVector4, CVector3>::value && !CanAdd<CVector3, CVector4>::value, "");
static_assert(!CanAdd<CVector2, CUV>::value && !CanAdd<CVector3, CVector3i>::value, "");
static_assert(!CanDivide<CVector3i, int>::value, "integer vectors have no division");
static_assert(!CanMultiply<CVector3, CMatrix4>::value, "vectors are columns: M * v only");
static_assert(CanAdd<CQuat, CQuat>::value && !CanAdd<CQuat, CVector4>::value, "");

// What C++17 lets be computed at compile time.
constexpr CVector3 kPoint(1.0f, 2.0f, 3.0f);
constexpr CVector3 kFromFour = CVector3(CVector4(4.0f, 5.0f, 6.0f, 7.0f));
constexpr CMatrix4 kIdentity;
constexpr CMatrix4 kRows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
constexpr CQuat kTurnNothing = CQuat::Identity();
constexpr CQuat kConjugate = CQuat(1, 2, 3, 4).Conjugate();
constexpr CPlane kPlane(0, 1, 0, -2);
constexpr CRay kRay(kPoint, CVector3(0, 0, 1));
constexpr KeyScale kKey;
static_assert(kPoint.y == 2.0f && kFromFour.z == 6.0f, "");
static_assert(kIdentity.m[0] == 1.0f && kIdentity.m[1] == 0.0f && kIdentity.m[15] == 1.0f, "");
static_assert(kRows.m[1] == 5.0f && kRows.m[4] == 2.0f, "row by row into column storage");
static_assert(kTurnNothing.w == 1.0f && kTurnNothing.x == 0.0f, "");
static_assert(kConjugate.x == -1.0f && kConjugate.z == -3.0f && kConjugate.w == 4.0f, "");
static_assert(kPlane.d == -2.0f && kRay.dir.z == 1.0f && kKey.orientation.w == 0.0f, "");
static_assert(CVector2i(3, -4).y == -4 && CVector4i().w == 0 && CUV(0.5f, 1).u == 0.5f, "");

// A seeded generator with a wide spread of magnitudes, so that sums and products round.
class Floats {
public:
  explicit Floats(uint32_t seed) : m_engine(seed) {}
  float Next() {
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 8);
    return static_cast<float>(std::ldexp(mantissa(m_engine), exponent(m_engine)));
  }
  CVector3 Vector3() { return CVector3(Next(), Next(), Next()); }
  CVector4 Vector4() { return CVector4(Next(), Next(), Next(), Next()); }
  // A unit quaternion, normalised in double.
  CQuat UnitQuat() {
    double q[4];
    double n = 0;
    do {
      n = 0;
      for (double& c : q) {
        c = std::uniform_real_distribution<double>(-1.0, 1.0)(m_engine);
        n += c * c;
      }
    } while (n < 1e-4 || n > 1);
    n = std::sqrt(n);
    return CQuat(static_cast<float>(q[0] / n), static_cast<float>(q[1] / n),
                 static_cast<float>(q[2] / n), static_cast<float>(q[3] / n));
  }

private:
  std::mt19937 m_engine;
};

// One float operation on doubles, rounded once: exact for +, -, * and / of floats (a double holds
// more than twice a float's precision, so the second rounding changes nothing).
float Once(double v) { return static_cast<float>(v); }

glm::quat ToGlm(const CQuat& q) { return glm::quat(q.w, q.x, q.y, q.z); }

} // namespace

TEST(VectorOperators, RoundOncePerComponentAsTheCompoundOnes) {
  Floats random(17);
  for (int round = 0; round < 2000; ++round) {
    const CVector4 a = random.Vector4(), b = random.Vector4();
    const float f = random.Next();
    const CVector4 sum = a + b, difference = a - b, scaled = a * f, divided = a / f;
    const CVector4 scaledLeft = f * a;
    for (int i = 0; i < 4; ++i) {
      const double x = a[i], y = b[i];
      ASSERT_EQ(sum[i], Once(x + y)) << "component " << i;
      ASSERT_EQ(difference[i], Once(x - y)) << "component " << i;
      ASSERT_EQ(scaled[i], Once(x * f)) << "component " << i;
      ASSERT_EQ(scaledLeft[i], Once(x * f)) << "component " << i;
      // A division, not a product with the rounded reciprocal.
      ASSERT_EQ(divided[i], Once(x / f)) << "component " << i;
    }
    CVector4 compound = a;
    compound /= f;
    ASSERT_TRUE(SameBits(compound, divided));

    const CVector3 a3 = a, b3 = b;
    ASSERT_TRUE(SameBits(a3 + b3, CVector3(sum)));
    ASSERT_TRUE(SameBits(a3 / f, CVector3(divided)));
    const CVector2 a2(a.x, a.y), b2(b.x, b.y);
    ASSERT_TRUE(SameBits(a2 - b2, CVector2(difference.x, difference.y)));
    ASSERT_TRUE(SameBits(CUV(a.x, a.y) * f, CUV(scaled.x, scaled.y)));
  }
}

TEST(VectorOperators, NegationFlipsEverySignAndIntegersWrap) {
  const CVector3 negated = -CVector3(0.0f, -0.0f, 2.5f);
  EXPECT_TRUE(std::signbit(negated.x)) << "-(+0) is -0";
  EXPECT_FALSE(std::signbit(negated.y)) << "-(-0) is +0";
  EXPECT_EQ(negated.z, -2.5f);
  EXPECT_TRUE(SameBits(-CUV(1.0f, -0.0f), CUV(-1.0f, 0.0f)));

  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* what;
    CVector2i result, expected;
  };
  const Case cases[] = {
      {"sum past the top", CVector2i(kMax, 1) + CVector2i(1, 2), CVector2i(kMin, 3)},
      {"difference past the bottom", CVector2i(kMin, 0) - CVector2i(1, 5), CVector2i(kMax, -5)},
      {"negation of the smallest", -CVector2i(kMin, 7), CVector2i(kMin, -7)},
      {"product that wraps", CVector2i(65536, -3) * 65536, CVector2i(0, -196608)},
      {"factor on the left", 3 * CVector2i(2, -2), CVector2i(6, -6)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.result == c.expected)
        << c.what << ": (" << c.result.x << ", " << c.result.y << ")";
  }
  EXPECT_TRUE(CVector4i(1, 2, 3, 4) - CVector4i(4, 3, 2, 1) == CVector4i(-3, -1, 1, 3));
  EXPECT_TRUE(-CVector3i(1, -2, 0) == CVector3i(-1, 2, 0));
}

TEST(Dot, SumsLeftToRightAsGlmAndSqLengthDo) {
  // glm::dot sums the products of a vec2 and a vec3 in the order Dot states, so with neither side
  // fusing products the two agree bit for bit; for a vec4 it sums in pairs, (x + y) + (z + w),
  // so there the stated order is checked step by step instead.
  Floats random(23);
  for (int round = 0; round < 2000; ++round) {
    const CVector4 a = random.Vector4(), b = random.Vector4();
    const CVector3 a3 = a, b3 = b;
    ASSERT_TRUE(
        SameBits(Dot(a3, b3), glm::dot(glm::vec3(a.x, a.y, a.z), glm::vec3(b.x, b.y, b.z))));
    ASSERT_TRUE(SameBits(Dot(CVector2(a.x, a.y), CVector2(b.x, b.y)),
                         glm::dot(glm::vec2(a.x, a.y), glm::vec2(b.x, b.y))));
    // The stated order, step by step, each rounded once.
    const float xy = Once(double(Once(double(a.x) * b.x)) + Once(double(a.y) * b.y));
    const float xyz = Once(double(xy) + Once(double(a.z) * b.z));
    ASSERT_EQ(Dot(a3, b3), xyz);
    ASSERT_EQ(Dot(a, b), Once(double(xyz) + Once(double(a.w) * b.w)));
    CVector3 self = a3;
    ASSERT_TRUE(SameBits(Dot(self, self), self.SqLength()));
    ASSERT_TRUE(SameBits(Dot(a, a), CVector4(a).SqLength()));
  }
}

TEST(Cross, IsRightHandedAndMatchesGlm) {
  const CVector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  struct Case {
    CVector3 a, b, expected;
  };
  const Case cases[] = {{x, y, z}, {y, z, x}, {z, x, y}, {y, x, -z}, {x, x, CVector3()}};
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBits(Cross(c.a, c.b), c.expected + CVector3()))
        << VornTest::Show(c.a) << " x " << VornTest::Show(c.b) << " gave "
        << VornTest::Show(Cross(c.a, c.b));
  }
  // glm::cross forms each component as the same two rounded products and their difference.
  Floats random(29);
  for (int round = 0; round < 2000; ++round) {
    const CVector3 a = random.Vector3(), b = random.Vector3();
    const glm::vec3 g = glm::cross(glm::vec3(a.x, a.y, a.z), glm::vec3(b.x, b.y, b.z));
    ASSERT_TRUE(SameBits(Cross(a, b), CVector3(g.x, g.y, g.z)))
        << VornTest::Show(a) << " x " << VornTest::Show(b);
    ASSERT_EQ(Cross(a, b).x, Once(double(Once(double(a.y) * b.z)) - Once(double(a.z) * b.y)));
  }
}

TEST(CMatrix4, ProductOperatorsGiveTheBitsOfTheNamedForms) {
  Floats random(31);
  for (int round = 0; round < 500; ++round) {
    CMatrix4 a, b;
    for (float& e : a.m) e = random.Next();
    for (float& e : b.m) e = random.Next();
    ASSERT_TRUE(SameBits(a * b, MatrixMult(a, b)));

    const CVector3 p = random.Vector3();
    CVector3 point = p;
    point *= a;
    ASSERT_TRUE(SameBits(a * p, point));

    const CVector4 v = random.Vector4();
    CVector4 named;
    VectorMult(a, v, named);
    ASSERT_TRUE(SameBits(a * v, named));
  }
  // A CVector3 is a point and moves with the translation; a CVector4 with w = 0 is a direction.
  CMatrix4 move;
  move.TranslateMatrix(10, 20, 30);
  EXPECT_TRUE(move * CVector3(1, 2, 3) == CVector3(11, 22, 33));
  EXPECT_TRUE(move * CVector4(1, 2, 3, 0) == CVector4(1, 2, 3, 0));
  // b acts first: translate after turning, so the turn does not move the translation.
  const CVector3 moved = (move * MyRotateZMatrix(1.5707964f)) * CVector3(1, 0, 0);
  EXPECT_TRUE(VornTest::Near(moved, CVector3(10, 21, 30), 1e-5));
}

TEST(CQuat, HamiltonProductMatchesGlmAndComposesAsTheMatrices) {
  // The components are summed in GLM's order, so GLM's product is the same bits. The matrix of
  // the product then equals the product of the matrices within 64 u per element: each matrix
  // element of a unit quaternion is within about 6 u of the exact rotation, the quaternion
  // product adds up to 4 u per component, which GetMatrix turns into at most about 16 u, and the
  // matrix product of two rotations adds three rows' worth of both errors and 3 u of its own.
  Floats random(37);
  double worst = 0;
  for (int round = 0; round < 4000; ++round) {
    const CQuat a = random.UnitQuat(), b = random.UnitQuat();
    const CQuat ours = a * b;
    const glm::quat theirs = ToGlm(a) * ToGlm(b);
    ASSERT_TRUE(SameBits(ours, CQuat(theirs.x, theirs.y, theirs.z, theirs.w)))
        << VornTest::Show(a) << " * " << VornTest::Show(b);
    const CMatrix4 fromProduct = ours.GetMatrix();
    const CMatrix4 ofMatrices = MatrixMult(a.GetMatrix(), b.GetMatrix());
    for (int i = 0; i < 16; ++i) {
      worst = std::fmax(worst, std::fabs(double(fromProduct.m[i]) - ofMatrices.m[i]));
    }
  }
  EXPECT_LE(worst, 64 * kU) << "largest difference " << worst / kU << " u";

  // b first: a quarter turn about X (Y to Z), then one about Z (X to Y) sends Y to Z and X to Y.
  const CQuat aboutX = CQuat::FromAxisAngle(CVector3(1, 0, 0), 90);
  const CQuat aboutZ = CQuat::FromAxisAngle(CVector3(0, 0, 1), 90);
  const CMatrix4 both = (aboutZ * aboutX).GetMatrix();
  EXPECT_TRUE(VornTest::Near(both * CVector3(0, 1, 0), CVector3(0, 0, 1), 1e-6));
  EXPECT_TRUE(VornTest::Near(both * CVector3(1, 0, 0), CVector3(0, 1, 0), 1e-6));
}

TEST(CQuat, IdentityConjugateAndNormalize) {
  Floats random(41);
  for (int round = 0; round < 500; ++round) {
    const CQuat q = random.UnitQuat();
    ASSERT_TRUE(SameBits(CQuat::Identity() * q, q));
    ASSERT_TRUE(SameBits(q * CQuat::Identity(), q));
    // The conjugate undoes the turn: the product is the identity up to the rounding of a sum of
    // four rounded products (gamma(4) < 5 u).
    const CQuat none = q * q.Conjugate();
    EXPECT_NEAR(none.w, 1.0, 5 * kU);
    EXPECT_NEAR(std::fabs(none.x) + std::fabs(none.y) + std::fabs(none.z), 0.0, 15 * kU);

    // Normalize is CVector4's, bit for bit, on a quaternion far from unit length.
    CQuat scaled = q;
    scaled *= 7.0f;
    CVector4 asVector(scaled.x, scaled.y, scaled.z, scaled.w);
    asVector.Normalize();
    scaled.Normalize();
    ASSERT_TRUE(SameBits(scaled, CQuat(asVector.x, asVector.y, asVector.z, asVector.w)));
  }
  CQuat tiny(1e-7f, 0, 0, 0);
  EXPECT_TRUE(SameBits(tiny.Normalize(), CQuat(1e-7f, 0, 0, 0))) << "too short: kept as it is";
}

TEST(CQuat, ComponentWiseArithmeticMatchesGlm) {
  // GLM's quaternion scaling, quotient, sum, difference and negation are one operation per
  // component, as ours: the same bits (negation as a product with -1 flips the sign of zeros as
  // GLM's negation does).
  Floats random(47);
  for (int round = 0; round < 2000; ++round) {
    const CVector4 p = random.Vector4(), r = random.Vector4();
    const CQuat a(p.x, p.y, p.z, p.w), b(r.x, r.y, r.z, r.w);
    const float f = random.Next();
    const glm::quat ga = ToGlm(a), gb = ToGlm(b);
    struct Case {
      const char* what;
      CQuat ours;
      glm::quat theirs;
    };
    const Case cases[] = {{"q * f", a * f, ga * f},  {"f * q", f * a, f * ga},
                          {"q / f", a / f, ga / f},  {"q + r", a + b, ga + gb},
                          {"q - r", a - b, ga - gb}, {"-q", -a, -ga}};
    for (const Case& c : cases)
      ASSERT_TRUE(SameBits(c.ours, CQuat(c.theirs.x, c.theirs.y, c.theirs.z, c.theirs.w)))
          << c.what << " of " << VornTest::Show(a) << ", " << VornTest::Show(b) << ", " << f;
    CQuat compound = a;
    compound /= f;
    ASSERT_TRUE(SameBits(compound, a / f));
  }
  EXPECT_TRUE(SameBits(-CQuat(0.0f, -0.0f, 1, -2), CQuat(-0.0f, 0.0f, -1, 2)));
}

TEST(CQuat, RotatesAVectorAsGlmAndAsItsMatrix) {
  // q * v is GLM's q * v transcribed (two cross products, then v + (c w + d) 2), so the bits are
  // GLM's. Against the exact rotation of v by q / |q|, worked out in double from the matrix of
  // the normalised quaternion, each component is within the bound the header states,
  // (16 u + 2 ||q|^2 - 1|) |v|; q.GetMatrix() * v is the same rotation with its own rounding
  // (each element of the matrix within about 6 u, the point product adding 3 u), so the two agree
  // within 30 u |v| for these unit quaternions.
  Floats random(53);
  double worst = 0;
  for (int round = 0; round < 4000; ++round) {
    const CQuat q = random.UnitQuat();
    const CVector3 v = random.Vector3();
    const CVector3 ours = q * v;
    const glm::vec3 theirs = ToGlm(q) * glm::vec3(v.x, v.y, v.z);
    ASSERT_TRUE(SameBits(ours, CVector3(theirs.x, theirs.y, theirs.z)))
        << VornTest::Show(q) << " * " << VornTest::Show(v);

    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = x * x + y * y + z * z + w * w, s = 2 / n;
    const double r[3][3] = {{1 - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y)},
                            {s * (x * y + w * z), 1 - s * (x * x + z * z), s * (y * z - w * x)},
                            {s * (x * z - w * y), s * (y * z + w * x), 1 - s * (x * x + y * y)}};
    const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    const double bound = (16 * kU + 2 * std::fabs(n - 1)) * length;
    const CVector3 viaMatrix = q.GetMatrix() * v;
    for (int i = 0; i < 3; ++i) {
      const double exact = r[i][0] * v.x + r[i][1] * v.y + r[i][2] * v.z;
      const double error = std::fabs(ours[i] - exact);
      worst = std::fmax(worst, error / (kU * length));
      ASSERT_LE(error, bound) << "component " << i << " of " << VornTest::Show(q) << " * "
                              << VornTest::Show(v);
      ASSERT_LE(std::fabs(ours[i] - viaMatrix[i]), 30 * kU * length) << "component " << i;
    }
  }
  RecordProperty("worst_error_in_u_times_length", std::to_string(worst));

  // Right-handed quarter turns: about X, Y goes to Z; about Z, X goes to Y.
  const CQuat aboutX = CQuat::FromAxisAngle(CVector3(1, 0, 0), 90);
  const CQuat aboutZ = CQuat::FromAxisAngle(CVector3(0, 0, 1), 90);
  EXPECT_TRUE(VornTest::Near(aboutX * CVector3(0, 2, 0), CVector3(0, 0, 2), 1e-6));
  EXPECT_TRUE(VornTest::Near(aboutZ * CVector3(3, 0, 0), CVector3(0, 3, 0), 1e-6));
  EXPECT_TRUE(SameBits(CQuat::Identity() * CVector3(1, -2, 3), CVector3(1, -2, 3)));
}

TEST(CQuat, FromAxisAngleMatchesGlmAndTheRotationBuilders) {
  // glm::angleAxis of the normalised axis, in single precision: the two differ by the rounding
  // of the angle conversion, the half angle and the sine (a few u each, relative), and the
  // normalisation of the axis (a few u): 16 u per component is ample.
  Floats random(43);
  for (int round = 0; round < 2000; ++round) {
    CVector3 axis = random.Vector3();
    if (axis.Length() < 1e-3f) continue;
    const float degrees = random.Next() * 40.0f;
    const CQuat ours = CQuat::FromAxisAngle(axis, degrees);
    const glm::vec3 n = glm::normalize(glm::vec3(axis.x, axis.y, axis.z));
    const glm::quat theirs = glm::angleAxis(glm::radians(degrees), n);
    ASSERT_TRUE(VornTest::Near(CVector4(ours.x, ours.y, ours.z, ours.w),
                               CVector4(theirs.x, theirs.y, theirs.z, theirs.w), 16 * kU))
        << "axis " << VornTest::Show(axis) << ", " << degrees << " degrees";
  }
  // Degrees, right-handed, and the same turn as the matrix builder's (radians).
  const CQuat quarter = CQuat::FromAxisAngle(CVector3(0, 0, 3), 90);
  EXPECT_TRUE(VornTest::Near(CVector4(quarter.x, quarter.y, quarter.z, quarter.w),
                             CVector4(0, 0, 0.70710678f, 0.70710678f), 2 * kU));
  const CMatrix4 built = MyRotateYMatrix(0.5f);
  const CMatrix4 fromAxis = CQuat::FromAxisAngle(CVector3(0, 1, 0), 0.5f * 57.29578f).GetMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(fromAxis.m[i], built.m[i], 1e-6) << "element " << i;
  // A zero axis cannot be normalised: only the angle's cosine remains.
  const CQuat noAxis = CQuat::FromAxisAngle(CVector3(), 120);
  EXPECT_EQ(noAxis.x, 0.0f);
  EXPECT_NEAR(noAxis.w, 0.5, 4 * kU);
}

TEST(MathText, EveryTypeWritesItsFieldsInOrder) {
  struct Case {
    std::string written, expected;
  };
  auto text = [](const auto& value) {
    std::ostringstream out;
    out << value;
    return out.str();
  };
  KeyFloat key;
  key.time = 10;
  key.value = 1.5f;
  key.params[4] = 2;
  CFrustum frustum;
  frustum.planes[5] = CPlane(0, -1, 0, 1);
  CPRS prs;
  prs.SetPos(1, 2, 3);
  const Case cases[] = {
      {text(CVector2(1.5f, -2)), "(1.5, -2)"},
      {text(CVector2i(3, -4)), "(3, -4)"},
      {text(CVector3(0.25f, 0, -1e-3f)), "(0.25, 0, -0.001)"},
      {text(CVector3i(-1, 0, 1)), "(-1, 0, 1)"},
      {text(CVector4(1, 2, 3, 4)), "(1, 2, 3, 4)"},
      {text(CVector4i(1, 2, 3, 4)), "(1, 2, 3, 4)"},
      {text(CUV(0.5f, 1)), "(0.5, 1)"},
      {text(CQuat::Identity()), "(0, 0, 0, 1)"},
      {text(kRows), "((1, 2, 3, 4), (5, 6, 7, 8), (9, 10, 11, 12), (13, 14, 15, 16))"},
      {text(kPlane), "((0, 1, 0), -2)"},
      {text(kRay), "((1, 2, 3), (0, 0, 1))"},
      {text(frustum), "(((0, 0, 0), 0), ((0, 0, 0), 0), ((0, 0, 0), 0), ((0, 0, 0), 0), "
                      "((0, 0, 0), 0), ((0, -1, 0), 1))"},
      {text(prs), "((1, 2, 3), (0, 0, 0), (1, 1, 1))"},
      {text(key), "(10, 1.5, (0, 0, 0, 0, 2), 0, 0)"},
      {text(KeyQuat()), "(0, (0, 0, 0, 0), (0, 0, 0, 0, 0))"},
      {text(KeyScale()), "(0, (0, 0, 0), (0, 0, 0, 0), (0, 0, 0, 0, 0), (0, 0, 0), (0, 0, 0))"},
      {text(KeyVector4()), "(0, (0, 0, 0, 0), (0, 0, 0, 0, 0), (0, 0, 0), (0, 0, 0))"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(MathText, FollowsTheStreamsFormatAndPadsTheWhole) {
  // The numbers are written as the stream writes floats; the width pads the whole value, once.
  const float third = 1.0f / 3.0f;
  std::ostringstream expected;
  expected << std::setprecision(3) << std::fixed << "(" << third << ", " << -third << ")";
  std::ostringstream out;
  out << std::setprecision(3) << std::fixed << CVector2(third, -third);
  EXPECT_EQ(out.str(), expected.str());

  std::ostringstream padded;
  padded << std::setw(12) << std::setfill('.') << CVector2i(1, 2) << '|' << CVector2i(3, 4);
  EXPECT_EQ(padded.str(), "......(1, 2)|(3, 4)") << "the width is used up by the first value";

  std::ostringstream left;
  left << std::left << std::setw(10) << CUV(1, 2) << '|';
  EXPECT_EQ(left.str(), "(1, 2)    |");
}
