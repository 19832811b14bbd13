// Seeded randomised cross-checks against GLM. Each comparison states its tolerance and why it
// suffices; u = 2^-24 is the unit roundoff of single precision and gamma(n) = n u / (1 - n u) the
// usual bound on the relative error of n rounded operations in a row.
#define GLM_ENABLE_EXPERIMENTAL
#include "math/glm_frustum.h"
#include "math_test_util.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

using namespace VornCore;
using VornTest::kU;

namespace {

constexpr int kRounds = 4000;

double Gamma(int n) { return n * kU / (1 - n * kU); }

// Both store element (r, c) at index r + 4 c.
static_assert(sizeof(glm::mat4) == sizeof(CMatrix4), "same sixteen floats");
glm::mat4 ToGlm(const CMatrix4& m) {
  glm::mat4 g;
  std::memcpy(static_cast<void*>(&g), m.m, sizeof g);
  return g;
}
CMatrix4 FromGlm(const glm::mat4& g) {
  CMatrix4 m;
  std::memcpy(m.m, &g, sizeof m.m);
  return m;
}
float GlmAt(const glm::mat4& g, int r, int c) { return g[c][r]; }

// A fixed generator, and uniform floats derived from its raw output alone, so that every standard
// library draws the same inputs.
class Random : public VornTest::RandomFloats {
public:
  using RandomFloats::RandomFloats;
  CMatrix4 Matrix(float range) {
    CMatrix4 m;
    for (float& e : m.m) e = Uniform(-range, range);
    return m;
  }
  // A unit quaternion (normalised in double, then rounded to float).
  CQuat UnitQuat() {
    double q[4], n = 0;
    do {
      n = 0;
      for (double& c : q) {
        c = Uniform(-1, 1);
        n += c * c;
      }
    } while (n < 1e-4 || n > 1);
    n = std::sqrt(n);
    return CQuat(static_cast<float>(q[0] / n), static_cast<float>(q[1] / n),
                 static_cast<float>(q[2] / n), static_cast<float>(q[3] / n));
  }
};

glm::quat ToGlm(const CQuat& q) { return glm::quat(q.w, q.x, q.y, q.z); }
CQuat FromGlm(const glm::quat& q) { return CQuat(q.x, q.y, q.z, q.w); }

// Permanent of |M| (the sum of the absolute values of the 24 products of the determinant) and of
// a 3x3 minor: every evaluation of a determinant by sums and products of elements, with at most n
// roundings on the path of each product, is within gamma(n) times this of the exact value.
double AbsPermanent3(const double a[3][3]) {
  const int p[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  double s = 0;
  for (const auto& q : p) s += std::fabs(a[0][q[0]] * a[1][q[1]] * a[2][q[2]]);
  return s;
}

void Minor(const CMatrix4& m, int row, int col, double out[3][3]) {
  for (int r = 0, i = 0; r < 4; ++r) {
    if (r == row) continue;
    for (int c = 0, j = 0; c < 4; ++c) {
      if (c == col) continue;
      out[i][j++] = m(r, c);
    }
    ++i;
  }
}

double Det3(const double a[3][3]) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

double AbsPermanent4(const CMatrix4& m) {
  double s = 0;
  for (int c = 0; c < 4; ++c) {
    double minor[3][3];
    Minor(m, 0, c, minor);
    for (auto& row : minor)
      for (double& e : row) e = std::fabs(e);
    s += std::fabs(m(0, c)) * AbsPermanent3(minor);
  }
  return s;
}

// Tracks the largest error as a fraction of its tolerance, for the failure messages.
struct Worst {
  double ratio = 0;
  void Add(double error, double tolerance) {
    ratio = std::max(ratio, tolerance > 0 ? error / tolerance : (error > 0 ? 1e30 : 0));
  }
};

float SignedSameRotation(const CQuat& a, const CQuat& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
}

} // namespace

TEST(CMatrix4, ProductMatchesGlm) {
  // Tolerance per element: 2 gamma(4) sum_k |A(r,k) B(k,c)|. Four products and three sums lie on
  // each path, so either implementation is within gamma(4) of that magnitude from the exact
  // product, whatever order it sums in; the two are within twice that of each other.
  Random random(1001);
  Worst worst;
  for (int round = 0; round < kRounds; ++round) {
    const CMatrix4 a = random.Matrix(10), b = random.Matrix(10);
    const CMatrix4 ours = MatrixMult(a, b);
    const glm::mat4 theirs = ToGlm(a) * ToGlm(b);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        double magnitude = 0;
        for (int k = 0; k < 4; ++k) magnitude += std::fabs(a(r, k) * double(b(k, c)));
        const double tolerance = 2 * Gamma(4) * magnitude;
        const double error = std::fabs(ours(r, c) - double(GlmAt(theirs, r, c)));
        worst.Add(error, tolerance);
        ASSERT_LE(error, tolerance) << "element " << r << "," << c << " of" << VornTest::Show(a)
                                    << "times" << VornTest::Show(b);
      }
  }
  RecordProperty("worst_error_over_tolerance", std::to_string(worst.ratio));
}

TEST(CMatrix4, VectorProductsMatchGlm) {
  // Same bound as the matrix product: 2 gamma(4) sum_j |M(i,j) v_j| per component.
  Random random(1002);
  for (int round = 0; round < kRounds; ++round) {
    const CMatrix4 m = random.Matrix(10);
    const CVector4 v(random.Uniform(-5, 5), random.Uniform(-5, 5), random.Uniform(-5, 5),
                     random.Uniform(-5, 5));
    CVector4 ours;
    VectorMult(m, v, ours);
    const glm::vec4 theirs = ToGlm(m) * glm::vec4(v.x, v.y, v.z, v.w);
    CVector3 point(v.x, v.y, v.z);
    point *= m;
    const glm::vec4 theirsPoint = ToGlm(m) * glm::vec4(v.x, v.y, v.z, 1.0f);
    for (int i = 0; i < 4; ++i) {
      double magnitude = 0, pointMagnitude = std::fabs(m(i, 3));
      for (int j = 0; j < 4; ++j) magnitude += std::fabs(m(i, j) * double(v[j]));
      for (int j = 0; j < 3; ++j) pointMagnitude += std::fabs(m(i, j) * double(v[j]));
      ASSERT_LE(std::fabs(ours[i] - theirs[i]), 2 * Gamma(4) * magnitude) << "VectorMult " << i;
      if (i < 3) {
        const float p = i == 0 ? point.x : (i == 1 ? point.y : point.z);
        ASSERT_LE(std::fabs(p - theirsPoint[i]), 2 * Gamma(4) * pointMagnitude) << "point " << i;
      }
    }
  }
}

TEST(CMatrix4, DeterminantMatchesGlm) {
  // Tolerance: 2 gamma(10) perm|M|. Both expansions build the 24 products through 2x2 minors and
  // 3x3 cofactors with at most 9 roundings on the path of each product (GLM's as well as ours), so
  // each is within gamma(9) perm|M| of the exact determinant.
  Random random(1003);
  for (int round = 0; round < kRounds; ++round) {
    const CMatrix4 m = random.Matrix(2);
    const double tolerance = 2 * Gamma(10) * AbsPermanent4(m);
    EXPECT_LE(std::fabs(m.Determinant() - double(glm::determinant(ToGlm(m)))), tolerance)
        << VornTest::Show(m);
    CMatrix4 copy = m;
    // Inverse expands along row 0 instead of column 0: the same bound holds.
    EXPECT_LE(std::fabs(copy.Inverse() - double(glm::determinant(ToGlm(m)))), tolerance);
  }
}

TEST(CMatrix4, InverseMatchesGlm) {
  // Element (r, c) of the inverse is K / det, K the cofactor of (c, r). Each implementation
  // computes K within eK = gamma(6) perm|minor| and det within eD = gamma(10) perm|M|, then
  // divides (one or two more roundings), so it is within
  //   (eK + |K| eD / (|det| - eD)) / |det| + gamma(2) |K / det|
  // of the exact element; the tolerance is twice that. Matrices so close to singular that
  // eD >= |det| / 2 are skipped: there the bound says nothing.
  Random random(1004);
  int compared = 0;
  for (int round = 0; round < kRounds; ++round) {
    const CMatrix4 m = random.Matrix(2);
    const double permanent = AbsPermanent4(m);
    CMatrix4 ours = m;
    ours.Inverse();
    const glm::mat4 theirs = glm::inverse(ToGlm(m));
    double det = 0;
    for (int c = 0; c < 4; ++c) {
      double minor[3][3];
      Minor(m, 0, c, minor);
      det += ((c & 1) ? -1 : 1) * m(0, c) * Det3(minor);
    }
    const double eD = Gamma(10) * permanent;
    if (eD >= std::fabs(det) / 2) continue;
    ++compared;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        double minor[3][3];
        Minor(m, c, r, minor);
        const double k = (((r + c) & 1) ? -1 : 1) * Det3(minor);
        for (auto& row : minor)
          for (double& e : row) e = std::fabs(e);
        const double eK = Gamma(6) * AbsPermanent3(minor);
        const double bound = (eK + std::fabs(k) * eD / (std::fabs(det) - eD)) / std::fabs(det) +
                             Gamma(2) * std::fabs(k / det);
        ASSERT_LE(std::fabs(ours(r, c) - double(GlmAt(theirs, r, c))), 2 * bound)
            << "element " << r << "," << c << " of the inverse of" << VornTest::Show(m);
      }
  }
  EXPECT_GT(compared, kRounds * 9 / 10);
}

TEST(CMatrix4, RotationBuildersMatchGlm) {
  // Single rotations: the elements are a cosine and a sine of the same float angle. Ours are the
  // double functions rounded to float (within 0.5 ulp and a hair), GLM's cosf/sinf (glibc: within
  // 1 ulp), so they differ by at most 2 ulp of the element: 4 u |element| relative.
  Random random(1005);
  for (int round = 0; round < kRounds; ++round) {
    const float a = random.Uniform(-7, 7);
    const CMatrix4 ours[3] = {MyRotateXMatrix(a), MyRotateYMatrix(a), MyRotateZMatrix(a)};
    const glm::mat4 theirs[3] = {glm::eulerAngleX(a), glm::eulerAngleY(a), glm::eulerAngleZ(a)};
    for (int axis = 0; axis < 3; ++axis)
      for (int i = 0; i < 16; ++i) {
        const float g = theirs[axis][i / 4][i % 4];
        ASSERT_LE(std::fabs(ours[axis].m[i] - g), 4 * kU * std::fabs(g))
            << "axis " << axis << " angle " << a << " element " << i;
      }
  }
}

TEST(CMatrix4, CompositeRotationsMatchGlm) {
  // Each element is a sum of at most two products of three sines and cosines. Ours: each factor
  // within u, each product within 5u, the element within 11u (absolute, all terms <= 1). GLM's
  // element-wise builders: factors within 2u (1 ulp), the element within 17u; GLM's product of
  // three single rotations within 12u. Tolerance 32u absolute covers the sum of either pair (28u).
  Random random(1006);
  const double tolerance = 32 * kU;
  for (int round = 0; round < kRounds; ++round) {
    const float x = random.Uniform(-7, 7), y = random.Uniform(-7, 7), z = random.Uniform(-7, 7);
    CMatrix4 yxz, zxy;
    yxz.RotateYXZMatrix(x, y, z);
    zxy.RotateZXYMatrix(x, y, z);
    ASSERT_TRUE(VornTest::Near(yxz, FromGlm(glm::eulerAngleYXZ(y, x, z)), tolerance));
    ASSERT_TRUE(VornTest::Near(
        yxz, FromGlm(glm::eulerAngleY(y) * glm::eulerAngleX(x) * glm::eulerAngleZ(z)), tolerance));
    ASSERT_TRUE(VornTest::Near(zxy, FromGlm(glm::eulerAngleZXY(z, x, y)), tolerance));
    ASSERT_TRUE(VornTest::Near(
        zxy, FromGlm(glm::eulerAngleZ(z) * glm::eulerAngleX(x) * glm::eulerAngleY(y)), tolerance));
    ASSERT_EQ(RotateYXZMatrix(CVector3(x, y, z)), yxz);
  }
}

TEST(CMatrix4, ProjectionsMatchGlm) {
  // PerpectiveMatrix is GLM's right-handed projection with depth 0 to 1 (perspectiveRH_ZO), and
  // OrthoMatrix the right-handed one with depth -1 to 1 (orthoRH_NO). Both receive the same
  // tangent argument (fov * 0.5 * (pi/180)f equals GLM's fovy / 2 exactly). Perspective: at most
  // three roundings after a tangent within 2u per element on either side: 8u relative.
  // Ortho: the same formulas; 2u relative leaves room for a reordered sum.
  Random random(1007);
  for (int round = 0; round < kRounds; ++round) {
    const float fov = random.Uniform(5, 170), aspect = random.Uniform(0.3f, 4);
    const float zNear = random.Uniform(0.01f, 10), zFar = zNear + random.Uniform(0.5f, 5000);
    const CMatrix4 ours = PerpectiveMatrix(fov, aspect, zNear, zFar);
    const glm::mat4 theirs = glm::perspectiveRH_ZO(fov * 0.01745329238474369f, aspect, zNear, zFar);
    for (int i = 0; i < 16; ++i) {
      const float g = theirs[i / 4][i % 4];
      ASSERT_LE(std::fabs(ours.m[i] - g), 8 * kU * std::fabs(g))
          << "element " << i << " of fov " << fov << " aspect " << aspect << " near " << zNear
          << " far " << zFar;
    }

    const float l = random.Uniform(-100, 100), r = l + random.Uniform(0.1f, 100);
    const float b = random.Uniform(-100, 100), t = b + random.Uniform(0.1f, 100);
    const CMatrix4 ortho = OrthoMatrix(l, r, b, t, zNear, zFar);
    const glm::mat4 glmOrtho = glm::orthoRH_NO(l, r, b, t, zNear, zFar);
    for (int i = 0; i < 16; ++i) {
      const float g = glmOrtho[i / 4][i % 4];
      ASSERT_LE(std::fabs(ortho.m[i] - g), 2 * kU * std::fabs(g)) << "ortho element " << i;
    }
  }
}

TEST(CQuat, GetMatrixMatchesGlm) {
  // For a unit quaternion the elements are 1 - 2(b^2 + c^2) and 2(ab +- cd). Ours divides by the
  // float norm (the scale factor within 5u, each product within 7u, so each element within 17u);
  // GLM assumes unit length (each element within 5u, plus 4u because the float quaternion's norm
  // is 1 only within 2u). Tolerance 32u absolute covers the sum (26u).
  Random random(1008);
  for (int round = 0; round < kRounds; ++round) {
    const CQuat q = random.UnitQuat();
    ASSERT_TRUE(VornTest::Near(q.GetMatrix(), FromGlm(glm::mat4_cast(ToGlm(q))), 32 * kU))
        << VornTest::Show(q);
  }
}

TEST(CMatrix4, GetQuatMatchesGlmUpToSign) {
  // The matrices come from GLM's mat4_cast and differ from exact rotations by e <= 9u per
  // element. GLM divides by its largest quaternion component (>= 1/2); we divide by the first
  // acceptable candidate s, which may be as small as 0.1 (or s = sqrt(trace + 1) >= 1). First
  // order, a component then moves by at most e (2 + 1/s + 1.5/s^2) under the element errors and
  // again as much under our own roundings; the tolerance is that bound with 13u for e + own
  // rounding, with s bounded below by the smallest candidate above 0.1.
  Random random(1009);
  Worst worst;
  for (int round = 0; round < kRounds; ++round) {
    const CQuat q = random.UnitQuat();
    const glm::mat4 g = glm::mat4_cast(ToGlm(q));
    const CMatrix4 m = FromGlm(g);
    const CQuat ours = m.GetQuat();
    const CQuat theirs = FromGlm(glm::quat_cast(g));

    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    double s = trace > 0 ? std::sqrt(trace + 1.0) : 2.0;
    if (trace <= 0)
      for (int i = 0; i < 3; ++i) {
        const double arg =
            1.0 + m(i, i) - m((i + 1) % 3, (i + 1) % 3) - m((i + 2) % 3, (i + 2) % 3);
        if (arg > 0.0099) s = std::min(s, std::sqrt(arg));
      }
    const double tolerance = 2 * 13 * kU * (2 + 1 / s + 1.5 / (s * s));
    CQuat aligned = theirs;
    aligned *= SignedSameRotation(ours, theirs);
    double error = 0;
    error = std::max({std::fabs(ours.x - aligned.x), std::fabs(ours.y - aligned.y),
                      std::fabs(ours.z - aligned.z), std::fabs(ours.w - aligned.w)});
    worst.Add(error, tolerance);
    ASSERT_LE(error, tolerance) << VornTest::Show(ours) << " vs GLM " << VornTest::Show(theirs)
                                << " from " << VornTest::Show(q) << " (s >= " << s << ")";
    // And back to the quaternion we started from, up to sign.
    CQuat source = q;
    source *= SignedSameRotation(ours, q);
    ASSERT_TRUE(VornTest::Near(ours, source, tolerance + 4 * kU)) << VornTest::Show(q);
  }
  RecordProperty("worst_error_over_tolerance", std::to_string(worst.ratio));
}

TEST(quatSlerp, MatchesGlmUpToSign) {
  // GLM negates the second quaternion where we negate the first, so on the spherical path our
  // result is minus GLM's whenever a . b < 0. Both use sin((1 - t) theta) / sin theta and
  // sin(t theta) / sin theta: ours within 4u (rounded double sines), GLM's within 8u (sinf, and a
  // final division), weights summing to at most sqrt 2; the dot products differ in order, which
  // moves theta but hardly the weights. Tolerance 32u absolute (the sum is about 24u).
  // Where |a . b| >= 0.999 we blend linearly and GLM does not yet: there we compare with GLM's
  // lerp of the same (possibly negated) quaternions, the same formula: 4u.
  Random random(1010);
  int linear = 0;
  for (int round = 0; round < kRounds; ++round) {
    const CQuat a = random.UnitQuat();
    CQuat b = random.UnitQuat();
    if (round % 4 == 0) {
      // Close pairs, to reach the linear path and the threshold around it.
      const float spread = random.Uniform(0.0f, 0.08f);
      b = CQuat(a.x + random.Uniform(-spread, spread), a.y + random.Uniform(-spread, spread),
                a.z + random.Uniform(-spread, spread), a.w + random.Uniform(-spread, spread));
      if (round % 8 == 0) b *= -1.0f;
    }
    const float t = random.Uniform(0, 1);
    const CQuat ours = quatSlerp(a, b, t);
    const float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float sign = c < 0 ? -1.0f : 1.0f;
    if (1.0 - std::fabs(c) > 0.001) {
      CQuat theirs = FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t));
      theirs *= sign;
      ASSERT_TRUE(VornTest::Near(ours, theirs, 32 * kU))
          << "slerp of " << VornTest::Show(a) << " and " << VornTest::Show(b) << " at " << t;
    } else {
      ++linear;
      CQuat p = a;
      p *= sign;
      const CQuat theirs = FromGlm(glm::lerp(ToGlm(p), ToGlm(b), t));
      ASSERT_TRUE(VornTest::Near(ours, theirs, 4 * kU))
          << "linear blend of " << VornTest::Show(a) << " and " << VornTest::Show(b) << " at " << t;
    }
  }
  EXPECT_GT(linear, kRounds / 50) << "the linear path must be exercised";
}

TEST(CPRS, GetMatrixMatchesGlm) {
  // GLM's translate * eulerAngleYXZ * scale. The rotation block is the composite rotation (32u,
  // see above) with column c scaled by scale.c: one more rounding, so 33u |scale.c| per column.
  // The translation is copied on both sides: exact.
  Random random(1011);
  const float degToRad = 0.01745329238474369f;
  for (int round = 0; round < kRounds; ++round) {
    CPRS prs;
    const CVector3 pos(random.Uniform(-100, 100), random.Uniform(-100, 100),
                       random.Uniform(-100, 100));
    const CVector3 ang(random.Uniform(-360, 360), random.Uniform(-360, 360),
                       random.Uniform(-360, 360));
    const CVector3 scale(random.Uniform(-3, 3), random.Uniform(-3, 3), random.Uniform(-3, 3));
    prs.SetPos(pos);
    prs.SetAng(ang);
    prs.SetScale(scale);
    const glm::mat4 theirs =
        glm::translate(glm::mat4(1.0f), glm::vec3(pos.x, pos.y, pos.z)) *
        glm::eulerAngleYXZ(ang.y * degToRad, ang.x * degToRad, ang.z * degToRad) *
        glm::scale(glm::mat4(1.0f), glm::vec3(scale.x, scale.y, scale.z));
    const CMatrix4& ours = prs.GetMatrix();
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 4; ++r)
        ASSERT_LE(std::fabs(ours(r, c) - GlmAt(theirs, r, c)), 33 * kU * std::fabs(s[c]))
            << "element " << r << "," << c;
    for (int r = 0; r < 4; ++r) ASSERT_EQ(ours(r, 3), GlmAt(theirs, r, 3)) << "translation " << r;
  }
}

TEST(CFrustum, IsVisibleOBBMatchesAGlmTranscription) {
  // The GLM version transforms each corner with mat4 * vec4(corner, 1) and tests dot(n, p) + d:
  // the same products summed in the same order as ours, so the answers agree exactly (a
  // disagreement would need a distance within rounding of 0, which random boxes do not hit).
  Random random(1012);
  CFrustum frustum;
  frustum.Generate(35, 1.6f, 0.5f, 300);
  VornTest::GlmFrustum glmFrustum;
  static_assert(sizeof glmFrustum.planes == sizeof frustum.planes, "six (n, d) planes");
  std::memcpy(static_cast<void*>(glmFrustum.planes), frustum.planes, sizeof frustum.planes);
  int visible = 0;
  for (int round = 0; round < 20000; ++round) {
    CMatrix4 m;
    m.RotateYXZMatrix(random.Uniform(-3, 3), random.Uniform(-3, 3), random.Uniform(-3, 3));
    m = MatrixMult(m, ScaleMatrix(random.Uniform(0.2f, 20), random.Uniform(0.2f, 20),
                                  random.Uniform(0.2f, 20)));
    m.SetTrans(random.Uniform(-300, 300), random.Uniform(-300, 300), random.Uniform(-350, 50));
    const CVector3 a(random.Uniform(-1, 0), random.Uniform(-1, 0), random.Uniform(-1, 0));
    const CVector3 b(random.Uniform(0, 1), random.Uniform(0, 1), random.Uniform(0, 1));
    const bool ours = frustum.IsVisibleOBB(m, a, b);
    ASSERT_EQ(ours, VornTest::GlmIsVisibleOBB(glmFrustum, ToGlm(m), glm::vec3(a.x, a.y, a.z),
                                              glm::vec3(b.x, b.y, b.z)))
        << "box " << round;
    visible += ours;
  }
  EXPECT_GT(visible, 1000);
  EXPECT_LT(visible, 19000);
}
