#include <VornCore/matrix.h>

#include "math/math_constants.h"

#include <cmath>

namespace VornCore {

namespace {

// Element (r, c) of a column-major block.
inline float At(const float* e, int r, int c) { return e[r + 4 * c]; }

// t = a * b without aliasing; every element summed over k = 0..3 in that order.
inline void Multiply(const float* a, const float* b, float* t) {
  for (int c = 0; c < 4; ++c) {
    const float* bc = b + 4 * c;
    for (int r = 0; r < 4; ++r)
      t[r + 4 * c] = a[r] * bc[0] + a[r + 4] * bc[1] + a[r + 8] * bc[2] + a[r + 12] * bc[3];
  }
}

// Sets the upper-left 3x3 block from rows given row by row; row 3 and column 3 become those of
// the identity.
void SetRotationBlock(float* e, float m00, float m01, float m02, float m10, float m11, float m12,
                      float m20, float m21, float m22) {
  e[0] = m00, e[4] = m01, e[8] = m02, e[12] = 0.0f;
  e[1] = m10, e[5] = m11, e[9] = m12, e[13] = 0.0f;
  e[2] = m20, e[6] = m21, e[10] = m22, e[14] = 0.0f;
  e[3] = 0.0f, e[7] = 0.0f, e[11] = 0.0f, e[15] = 1.0f;
}

// The arc tangent of the point (b, a) in degrees.
inline float Atan2Degrees(float a, float b) { return math::RoundedAtan2(a, b) * math::kRadToDeg; }

} // namespace

CMatrix4& CMatrix4::operator*=(const CMatrix4& b) {
  MatrixMult(*this, b, *this);
  return *this;
}

void CMatrix4::Transpose() {
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) {
      const float t = m[r + 4 * c];
      m[r + 4 * c] = m[c + 4 * r];
      m[c + 4 * r] = t;
    }
}

float CMatrix4::Determinant() const {
  const float* e = m;
  // 2x2 minors of rows 2 and 3 (columns 1..3), and of rows 0 and 1.
  const float c3 = At(e, 2, 1) * At(e, 3, 2) - At(e, 3, 1) * At(e, 2, 2);
  const float c4 = At(e, 2, 1) * At(e, 3, 3) - At(e, 3, 1) * At(e, 2, 3);
  const float c5 = At(e, 2, 2) * At(e, 3, 3) - At(e, 3, 2) * At(e, 2, 3);
  const float s3 = At(e, 0, 1) * At(e, 1, 2) - At(e, 1, 1) * At(e, 0, 2);
  const float s4 = At(e, 0, 1) * At(e, 1, 3) - At(e, 1, 1) * At(e, 0, 3);
  const float s5 = At(e, 0, 2) * At(e, 1, 3) - At(e, 1, 2) * At(e, 0, 3);
  // Cofactors of column 0, then the expansion along it.
  const float k0 = At(e, 1, 1) * c5 - At(e, 1, 2) * c4 + At(e, 1, 3) * c3;
  const float k1 = -At(e, 0, 1) * c5 + At(e, 0, 2) * c4 - At(e, 0, 3) * c3;
  const float k2 = At(e, 3, 1) * s5 - At(e, 3, 2) * s4 + At(e, 3, 3) * s3;
  const float k3 = -At(e, 2, 1) * s5 + At(e, 2, 2) * s4 - At(e, 2, 3) * s3;
  return At(e, 0, 0) * k0 + At(e, 1, 0) * k1 + At(e, 2, 0) * k2 + At(e, 3, 0) * k3;
}

float CMatrix4::Inverse() {
  const float a00 = m[0], a10 = m[1], a20 = m[2], a30 = m[3];
  const float a01 = m[4], a11 = m[5], a21 = m[6], a31 = m[7];
  const float a02 = m[8], a12 = m[9], a22 = m[10], a32 = m[11];
  const float a03 = m[12], a13 = m[13], a23 = m[14], a33 = m[15];

  // The twelve 2x2 minors of rows 0-1 (s) and rows 2-3 (c), from which every cofactor is built.
  const float s0 = a00 * a11 - a10 * a01;
  const float s1 = a00 * a12 - a10 * a02;
  const float s2 = a00 * a13 - a10 * a03;
  const float s3 = a01 * a12 - a11 * a02;
  const float s4 = a01 * a13 - a11 * a03;
  const float s5 = a02 * a13 - a12 * a03;
  const float c0 = a20 * a31 - a30 * a21;
  const float c1 = a20 * a32 - a30 * a22;
  const float c2 = a20 * a33 - a30 * a23;
  const float c3 = a21 * a32 - a31 * a22;
  const float c4 = a21 * a33 - a31 * a23;
  const float c5 = a22 * a33 - a32 * a23;

  // kRC: the cofactor of element (R, C).
  const float k00 = a11 * c5 - a12 * c4 + a13 * c3;
  const float k01 = -a10 * c5 + a12 * c2 - a13 * c1;
  const float k02 = a10 * c4 - a11 * c2 + a13 * c0;
  const float k03 = -a10 * c3 + a11 * c1 - a12 * c0;
  const float k10 = -a01 * c5 + a02 * c4 - a03 * c3;
  const float k11 = a00 * c5 - a02 * c2 + a03 * c1;
  const float k12 = -a00 * c4 + a01 * c2 - a03 * c0;
  const float k13 = a00 * c3 - a01 * c1 + a02 * c0;
  const float k20 = a31 * s5 - a32 * s4 + a33 * s3;
  const float k21 = -a30 * s5 + a32 * s2 - a33 * s1;
  const float k22 = a30 * s4 - a31 * s2 + a33 * s0;
  const float k23 = -a30 * s3 + a31 * s1 - a32 * s0;
  const float k30 = -a21 * s5 + a22 * s4 - a23 * s3;
  const float k31 = a20 * s5 - a22 * s2 + a23 * s1;
  const float k32 = -a20 * s4 + a21 * s2 - a23 * s0;
  const float k33 = a20 * s3 - a21 * s1 + a22 * s0;

  // Expansion along row 0. Not tested against 0: a singular matrix yields r = inf and elements
  // that are infinite or NaN, and the caller sees the 0 returned.
  const float det = a00 * k00 + a01 * k01 + a02 * k02 + a03 * k03;
  const float r = 1.0f / det;

  // Element (R, C) of the inverse is the cofactor of (C, R) over the determinant.
  m[0] = k00 * r, m[4] = k10 * r, m[8] = k20 * r, m[12] = k30 * r;
  m[1] = k01 * r, m[5] = k11 * r, m[9] = k21 * r, m[13] = k31 * r;
  m[2] = k02 * r, m[6] = k12 * r, m[10] = k22 * r, m[14] = k32 * r;
  m[3] = k03 * r, m[7] = k13 * r, m[11] = k23 * r, m[15] = k33 * r;
  return det;
}

CVector4 CMatrix4::GetLine(int i) const {
  const int r = (i >= 0 && i <= 2) ? i : 3;
  return CVector4(m[r], m[r + 4], m[r + 8], m[r + 12]);
}

CVector4 CMatrix4::GetColumn(int i) const {
  const int c = (i >= 0 && i <= 2) ? i : 3;
  return CVector4(m[4 * c], m[4 * c + 1], m[4 * c + 2], m[4 * c + 3]);
}

void CMatrix4::TranslateMatrix(float x, float y, float z) {
  IdentityMatrix();
  SetTrans(x, y, z);
}

void CMatrix4::ScaleMatrix(float x, float y, float z) {
  ZeroMatrix();
  m[0] = x;
  m[5] = y;
  m[10] = z;
  m[15] = 1.0f;
}

void CMatrix4::RotateXMatrix(float a) {
  const float c = math::RoundedCos(a), s = math::RoundedSin(a);
  SetRotationBlock(m, 1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

void CMatrix4::RotateYMatrix(float a) {
  const float c = math::RoundedCos(a), s = math::RoundedSin(a);
  SetRotationBlock(m, c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

void CMatrix4::RotateZMatrix(float a) {
  const float c = math::RoundedCos(a), s = math::RoundedSin(a);
  SetRotationBlock(m, c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

void CMatrix4::RotateYXZMatrix(float x, float y, float z) {
  const float cx = math::RoundedCos(x), sx = math::RoundedSin(x);
  const float cy = math::RoundedCos(y), sy = math::RoundedSin(y);
  const float cz = math::RoundedCos(z), sz = math::RoundedSin(z);
  SetRotationBlock(m,                                                       // Ry(y) * Rx(x) * Rz(z)
                   cz * cy + sz * sy * sx, cz * sy * sx - sz * cy, sy * cx, //
                   sz * cx, cz * cx, -sx,                                   //
                   sz * sx * cy - cz * sy, sy * sz + cz * sx * cy, cx * cy);
}

void CMatrix4::RotateZXYMatrix(float x, float y, float z) {
  const float cx = math::RoundedCos(x), sx = math::RoundedSin(x);
  const float cy = math::RoundedCos(y), sy = math::RoundedSin(y);
  const float cz = math::RoundedCos(z), sz = math::RoundedSin(z);
  SetRotationBlock(m, // Rz(z) * Rx(x) * Ry(y)
                   cz * cy - sz * sx * sy, -sz * cx, sz * sx * cy + cz * sy, //
                   sz * cy + cz * sx * sy, cz * cx, sz * sy - cz * sx * cy,  //
                   -cx * sy, sx, cx * cy);
}

void CMatrix4::PerpectiveMatrix(float fov, float aspect, float zNear, float zFar) {
  const float h = fov * 0.5f * math::kDegToRad;
  const float f = 1.0f / math::RoundedTan(h);
  const float q = zFar / (zFar - zNear);
  ZeroMatrix();
  m[0] = f / aspect;
  m[5] = f;
  m[10] = -q;
  m[14] = -q * zNear; // M(2,3)
  m[11] = -1.0f;      // M(3,2)
}

void CMatrix4::OrthoMatrix(float l, float r, float b, float t, float n, float f) {
  ZeroMatrix();
  m[0] = 2.0f / (r - l);
  m[5] = 2.0f / (t - b);
  m[10] = 2.0f / (n - f);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(n + f) / (f - n);
  m[15] = 1.0f;
}

CMatrix4 CMatrix4::GetRotationMatx() const {
  CMatrix4 out(*this);
  out.m[12] = out.m[13] = out.m[14] = 0.0f;
  out.m[15] = 1.0f;
  return out;
}

CQuat CMatrix4::GetQuat() const {
  const float* e = m;
  const float trace = At(e, 0, 0) + At(e, 1, 1) + At(e, 2, 2);
  if (trace > 0.0f) {
    const float s = math::RoundedSqrt(trace + 1.0f);
    const float r = 0.5f / s;
    return CQuat((At(e, 2, 1) - At(e, 1, 2)) * r, (At(e, 0, 2) - At(e, 2, 0)) * r,
                 (At(e, 1, 0) - At(e, 0, 1)) * r, 0.5f * s);
  }

  // Near a half turn w is small: derive the quaternion from its largest-looking vector
  // component instead, trying the axes in a fixed order until one is large enough to divide by.
  int order[3];
  if (At(e, 2, 2) > At(e, 0, 0)) {
    order[0] = 2, order[1] = 0, order[2] = 1;
  } else if (At(e, 0, 0) > At(e, 1, 1)) {
    order[0] = 0, order[1] = 2, order[2] = 1;
  } else {
    order[0] = 1, order[1] = 2, order[2] = 0;
  }
  for (const int i : order) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float s = math::RoundedSqrt(1.0f + At(e, i, i) - At(e, j, j) - At(e, k, k));
    // A negative argument gives NaN, which fails this test as well.
    if (!(s > 0.1)) continue;
    const float r = 0.5f / s;
    float q[3];
    q[i] = 0.5f * s;
    q[j] = (At(e, i, j) + At(e, j, i)) * r;
    q[k] = (At(e, i, k) + At(e, k, i)) * r;
    return CQuat(q[0], q[1], q[2], (At(e, k, j) - At(e, j, k)) * r);
  }
  return CQuat(0.0f, 0.0f, 0.0f, 0.0f);
}

CVector3 CMatrix4::GetAnglesYXZ() const {
  const float* e = m;
  const float len = CVector3(At(e, 0, 2), At(e, 1, 2), At(e, 2, 2)).Length();
  const float k = math::kPoleFactor * len;
  const float pole = At(e, 1, 2);
  if (pole > k)
    return CVector3(-math::kRightAngleDegrees, Atan2Degrees(-At(e, 0, 1), At(e, 0, 0)), 0.0f);
  if (pole < -k)
    return CVector3(math::kRightAngleDegrees, Atan2Degrees(At(e, 0, 1), At(e, 0, 0)), 0.0f);
  if (len == 0.0f) return CVector3(0.0f, 0.0f, 0.0f);
  return CVector3(-(math::RoundedAsin(pole / len) * math::kRadToDeg),
                  Atan2Degrees(At(e, 0, 2), At(e, 2, 2)), Atan2Degrees(At(e, 1, 0), At(e, 1, 1)));
}

CVector3 CMatrix4::GetAnglesZXY() const {
  const float* e = m;
  const float len = CVector3(At(e, 0, 2), At(e, 1, 2), At(e, 2, 2)).Length();
  const float k = math::kPoleFactor * len;
  const float pole = At(e, 2, 1);
  if (pole > k)
    return CVector3(math::kRightAngleDegrees, Atan2Degrees(At(e, 1, 0), At(e, 0, 0)), 0.0f);
  if (pole < -k)
    return CVector3(-math::kRightAngleDegrees, Atan2Degrees(-At(e, 1, 0), At(e, 0, 0)), 0.0f);
  if (len == 0.0f) return CVector3(0.0f, 0.0f, 0.0f);
  return CVector3(math::RoundedAsin(pole / len) * math::kRadToDeg,
                  Atan2Degrees(-At(e, 2, 0), At(e, 2, 2)), Atan2Degrees(-At(e, 0, 1), At(e, 1, 1)));
}

CMatrix4 IdentityMatrix() { return CMatrix4(); }

CMatrix4 ZeroMatrix() {
  CMatrix4 out;
  out.ZeroMatrix();
  return out;
}

CMatrix4 ScaleMatrix(float x, float y, float z) {
  CMatrix4 out;
  out.ScaleMatrix(x, y, z);
  return out;
}

CMatrix4 ScaleMatrix(const CVector3& s) { return ScaleMatrix(s.x, s.y, s.z); }
CMatrix4 ScaleMatrix(float s) { return ScaleMatrix(s, s, s); }

CMatrix4 MyRotateXMatrix(float a) {
  CMatrix4 out;
  out.RotateXMatrix(a);
  return out;
}

CMatrix4 MyRotateYMatrix(float a) {
  CMatrix4 out;
  out.RotateYMatrix(a);
  return out;
}

CMatrix4 MyRotateZMatrix(float a) {
  CMatrix4 out;
  out.RotateZMatrix(a);
  return out;
}

CMatrix4 RotateYXZMatrix(const CVector3& a) {
  CMatrix4 out;
  out.RotateYXZMatrix(a.x, a.y, a.z);
  return out;
}

CMatrix4 PerpectiveMatrix(float fov, float aspect, float zNear, float zFar) {
  CMatrix4 out;
  out.PerpectiveMatrix(fov, aspect, zNear, zFar);
  return out;
}

CMatrix4 OrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar) {
  CMatrix4 out;
  out.OrthoMatrix(left, right, bottom, top, zNear, zFar);
  return out;
}

CMatrix4 MatrixMult(const CMatrix4& a, const CMatrix4& b) {
  CMatrix4 out;
  Multiply(a.m, b.m, out.m);
  return out;
}

void MatrixMult(const CMatrix4& a, const CMatrix4& b, CMatrix4& out) {
  // Through a temporary, so that out may be a or b.
  float t[16];
  Multiply(a.m, b.m, t);
  for (int i = 0; i < 16; ++i) out.m[i] = t[i];
}

void VectorMult(const CMatrix4& m, const CVector4& v, CVector4& out) {
  const float* e = m.m;
  const float x = v.x, y = v.y, z = v.z, w = v.w;
  out.x = e[0] * x + e[4] * y + e[8] * z + e[12] * w;
  out.y = e[1] * x + e[5] * y + e[9] * z + e[13] * w;
  out.z = e[2] * x + e[6] * y + e[10] * z + e[14] * w;
  out.w = e[3] * x + e[7] * y + e[11] * z + e[15] * w;
}

} // namespace VornCore
