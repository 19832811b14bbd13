// CMatrix4: 4x4 matrix of 32-bit floats, and the free functions that build and multiply matrices.
//
// Conventions, shared by every math type of the library:
// - column vectors: M transforms v as M * v, a point p as M * (p, 1);
// - element M(r, c) is stored at index r + 4 * c (columns one after another, as OpenGL and GLM
//   store them), so the translation lies in column 3 at indices 12, 13, 14;
// - products compose right to left: in A * B, B acts first;
// - rotations are right-handed: a positive angle turns Y towards Z (about X), Z towards X (about Y)
//   and X towards Y (about Z);
// - the rotation builders take radians, the Euler-angle extractors return degrees;
// - PerpectiveMatrix looks down -Z and maps depth to 0 (near) .. 1 (far); OrthoMatrix maps depth to
//   -1 (near) .. 1 (far).
//
//   CMatrix4 t;
//   t.TranslateMatrix(0, 0, -5);
//   CMatrix4 m = MatrixMult(t, MyRotateYMatrix(0.5f)); // turns 0.5 rad about Y, then moves
//
// Unlike most matrix classes:
// - a default-constructed matrix is the identity;
// - the 16-float constructor takes its arguments row by row (the first four are row 0), although
//   storage is by columns;
// - Inverse() returns the determinant and does not test it: a singular matrix returns 0 and is left
//   full of infinities and NaNs;
// - GetLine/GetColumn clamp their index: any value outside 0 to 2 selects row/column 3.
//
// Rounding: every product, sum and quotient is a 32-bit float operation, without contraction into
// fused multiply-adds; sines, cosines, tangents, square roots and arc functions are the C library's
// double-precision functions, rounded to float. All of it is compiled once, in the library, except
// the point and vector products p *= m, v *= m, m * p and m * v: those are inline, for loops over
// many points, and give the library's bits in every caller (see the end of this file).
#pragma once

#include <VornCore/export.h>
#include <VornCore/portability.h>
#include <VornCore/vector.h>

#include <cstring>

// CQuat and CMatrix4 convert into each other; quaternion.h declares CQuat with CMatrix4 only
// forward-declared and includes this header at its end, so either header may be included first.
#include <VornCore/quaternion.h>

namespace VornCore {

class VORN_CORE_API CMatrix4 {
public:
  // Element (r, c) at m[r + 4 * c].
  float m[16];

  // The identity.
  constexpr CMatrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  // The elements row by row: argument k becomes M(k / 4, k % 4).
  constexpr CMatrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                     float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                     float m32, float m33)
      : m{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33} {}
  CMatrix4(const CMatrix4&) = default;
  CMatrix4& operator=(const CMatrix4&) = default;

  // M(r, c); the indices are not validated and must lie in 0 to 3.
  float& operator()(int r, int c) { return m[r + 4 * c]; }
  const float& operator()(int r, int c) const { return m[r + 4 * c]; }
  float& Get(int r, int c) { return m[r + 4 * c]; }
  const float& Get(int r, int c) const { return m[r + 4 * c]; }

  // All sixteen elements exactly equal (0.0 equals -0.0, a NaN equals nothing).
  bool operator==(const CMatrix4& o) const {
    for (int i = 0; i < 16; ++i)
      if (!(m[i] == o.m[i])) return false;
    return true;
  }
  bool operator!=(const CMatrix4& o) const { return !(*this == o); }

  // this = this * b: b acts first.
  CMatrix4& operator*=(const CMatrix4& b);
  CMatrix4& operator*=(float f) {
    for (float& e : m) e *= f;
    return *this;
  }
  CMatrix4& operator+=(const CMatrix4& o) {
    for (int i = 0; i < 16; ++i) m[i] += o.m[i];
    return *this;
  }
  CMatrix4& operator-=(const CMatrix4& o) {
    for (int i = 0; i < 16; ++i) m[i] -= o.m[i];
    return *this;
  }

  void IdentityMatrix() { *this = CMatrix4(); }
  void ZeroMatrix() {
    for (float& e : m) e = 0.0f;
  }
  void Transpose();
  float Determinant() const;
  // Replaces the matrix by its inverse (Cramer's rule) and returns the determinant. The
  // determinant is not tested: a singular matrix returns 0 and is left with non-finite elements.
  float Inverse();

  // Row i or column i; any i outside 0 to 2 selects row/column 3.
  CVector4 GetLine(int i) const;
  CVector4 GetColumn(int i) const;
  CVector3 GetTrans() const { return CVector3(m[12], m[13], m[14]); }
  // Sets M(0,3), M(1,3), M(2,3) and nothing else.
  void SetTrans(float x, float y, float z) {
    m[12] = x;
    m[13] = y;
    m[14] = z;
  }
  void SetTrans(const CVector3& t) { SetTrans(t.x, t.y, t.z); }

  // The setters below replace the whole matrix.
  void TranslateMatrix(float x, float y, float z);
  void ScaleMatrix(float x, float y, float z);
  void ScaleMatrix(float s) { ScaleMatrix(s, s, s); }
  // Angles in radians.
  void RotateXMatrix(float a);
  void RotateYMatrix(float a);
  void RotateZMatrix(float a);
  // Ry(y) * Rx(x) * Rz(z): Z acts first, then X, then Y.
  void RotateYXZMatrix(float x, float y, float z);
  void RotateYXZMatrix(const CVector3& a) { RotateYXZMatrix(a.x, a.y, a.z); }
  // Rz(z) * Rx(x) * Ry(y): Y acts first, then X, then Z.
  void RotateZXYMatrix(float x, float y, float z);
  // fov: the full vertical field of view in degrees. View space looks down -Z; a point at
  // z = -zNear gets depth 0, one at z = -zFar depth 1 (after division by w = -z).
  void PerpectiveMatrix(float fov, float aspect, float zNear, float zFar);
  // Maps x in [left, right] and y in [bottom, top] to -1 .. 1, z = -zNear to -1 and z = -zFar to 1.
  void OrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar);

  // A copy with M(0,3), M(1,3), M(2,3) set to 0 and M(3,3) to 1; row 3 is otherwise kept.
  CMatrix4 GetRotationMatx() const;
  // The rotation of the upper-left 3x3 block as a quaternion (not normalised); w >= 0 whenever the
  // trace is positive; (0, 0, 0, 0) when the block is no rotation at all.
  CQuat GetQuat() const;
  // Euler angles in degrees, (x, y, z), inverting RotateYXZMatrix / RotateZXYMatrix. Near the
  // poles (x within about 0.26 degrees of +-90) the whole turn about the vertical axis is reported
  // in y and z is 0. A zero third column gives (0, 0, 0).
  CVector3 GetAnglesYXZ() const;
  CVector3 GetAnglesZXY() const;
};

static_assert(sizeof(CMatrix4) == 64 && detail::IsPlainValue<CMatrix4>(), "CMatrix4: 16 floats");

// Builders: each returns what the member of the same name would set.
VORN_CORE_API CMatrix4 IdentityMatrix();
VORN_CORE_API CMatrix4 ZeroMatrix();
VORN_CORE_API CMatrix4 ScaleMatrix(float x, float y, float z);
VORN_CORE_API CMatrix4 ScaleMatrix(const CVector3& s);
VORN_CORE_API CMatrix4 ScaleMatrix(float s);
VORN_CORE_API CMatrix4 MyRotateXMatrix(float a);
VORN_CORE_API CMatrix4 MyRotateYMatrix(float a);
VORN_CORE_API CMatrix4 MyRotateZMatrix(float a);
// Ry(a.y) * Rx(a.x) * Rz(a.z), radians.
VORN_CORE_API CMatrix4 RotateYXZMatrix(const CVector3& a);
VORN_CORE_API CMatrix4 PerpectiveMatrix(float fov, float aspect, float zNear, float zFar);
VORN_CORE_API CMatrix4 OrthoMatrix(float left, float right, float bottom, float top, float zNear,
                                   float zFar);

// a * b (b acts first).
VORN_CORE_API CMatrix4 MatrixMult(const CMatrix4& a, const CMatrix4& b);
// out = a * b; out may be a or b.
VORN_CORE_API void MatrixMult(const CMatrix4& a, const CMatrix4& b, CMatrix4& out);
// out = m * v; out may be v.
VORN_CORE_API void VectorMult(const CMatrix4& m, const CVector4& v, CVector4& out);

// The batch forms of the point and vector products, for whole meshes: out[i] becomes in[i] *= m
// (CVector3: the point (x, y, z, 1), row 3 ignored; CVector4: M * v), every result the same bits
// as the product of that one element. in and out may be the same array; otherwise they must not
// overlap. A count of 0 or less does nothing.
VORN_CORE_API void TransformPoints(const CMatrix4& m, const CVector3* in, CVector3* out, int count);
VORN_CORE_API void TransformVectors(const CMatrix4& m, const CVector4* in, CVector4* out,
                                    int count);

// Products as operators, each the same bits as the named form: a * b is MatrixMult(a, b) (b acts
// first); m * p takes the CVector3 p as a point, (x, y, z, 1), as p *= m does (row 3 ignored, no
// division by w); m * v is v *= m for a CVector4 (M * v). There is no v * m: vectors are columns.
inline CMatrix4 operator*(const CMatrix4& a, const CMatrix4& b) { return MatrixMult(a, b); }
inline CVector3 operator*(const CMatrix4& m, CVector3 p) { return p *= m; }
inline CVector4 operator*(const CMatrix4& m, CVector4 v) { return v *= m; }

// Row by row: "((m00, m01, m02, m03), (m10, ...), (m20, ...), (m30, ...))", as the 16-float
// constructor takes the elements, with the stream's flags, precision and locale; a width set on
// the stream applies to the whole text.
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CMatrix4& m);

namespace detail {
// The point and vector products, inline: the columns weighted by the coordinates and summed lane
// by lane, ((col0 * x + col1 * y) + col2 * z) + col3 (or + col3 * w), every product and sum
// rounded to float, as the library computes them. Each weighted column is kept rounded (see
// VornCore/portability.h), so that no product is merged with the sum it feeds. Where there are no
// such lanes the products call the library's batch functions instead, which give the same bits.
#if defined(VORN_POINT_LANES) && !defined(VORN_MATH_SCALAR_LANES)
#define VORN_CORE_INLINE_POINT_PRODUCT 1
inline PointLanes Column(const CMatrix4& m, int c) {
  PointLanes v;
  std::memcpy(&v, m.m + 4 * c, sizeof v);
  return v;
}
inline PointLanes WeightedColumn(const CMatrix4& m, int c, float f) {
  return KeepRounded(Column(m, c) * PointLanes{f, f, f, f});
}
#endif
} // namespace detail

// Each product and sum rounded on its own, also where the caller lets the compiler fuse them.
VORN_EXACT_FLOAT_BEGIN
inline CVector3& CVector3::operator*=(const CMatrix4& m) {
#if defined(VORN_CORE_INLINE_POINT_PRODUCT)
  const detail::PointLanes sum = detail::WeightedColumn(m, 0, x) + detail::WeightedColumn(m, 1, y) +
                                 detail::WeightedColumn(m, 2, z) + detail::Column(m, 3);
  // The first three lanes as one copy: assigned member by member, Clang extracts and stores each
  // lane on its own.
  std::memcpy(static_cast<void*>(this), &sum, sizeof(CVector3));
#else
  TransformPoints(m, this, this, 1);
#endif
  return *this;
}

inline CVector4& CVector4::operator*=(const CMatrix4& m) {
#if defined(VORN_CORE_INLINE_POINT_PRODUCT)
  const detail::PointLanes sum = detail::WeightedColumn(m, 0, x) + detail::WeightedColumn(m, 1, y) +
                                 detail::WeightedColumn(m, 2, z) + detail::WeightedColumn(m, 3, w);
  x = sum[0];
  y = sum[1];
  z = sum[2];
  w = sum[3];
#else
  VectorMult(m, *this, *this);
#endif
  return *this;
}

VORN_EXACT_FLOAT_END

} // namespace VornCore
