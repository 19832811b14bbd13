#include <VornCore/matrix.h>

#include "lanes.h"
#include "math_constants.h"

#include <cmath>
#include <cstddef>

namespace VornCore {

namespace {

using detail::Lane;
using detail::Lanes;
using detail::Load;
using detail::LoadBytes;
using detail::Make;
using detail::Shuffle;
using detail::Splat;
using detail::Store;
using detail::StoreBytes;

// Element (r, c) of a column-major block.
inline float At(const float* e, int r, int c) { return e[r + 4 * c]; }

// out = a * b, every element summed over k = 0..3 in that order: column c of the product is
// a's columns weighted by column c of b. All of it is formed before anything is stored, so out may
// be a or b.
inline void Multiply(const float* a, const float* b, float* out) {
  const Lanes a0 = Load(a), a1 = Load(a + 4), a2 = Load(a + 8), a3 = Load(a + 12);
  Lanes t[4];
  for (int c = 0; c < 4; ++c) {
    const Lanes bc = Load(b + 4 * c);
    t[c] = a0 * Shuffle<0, 0, 0, 0>(bc) + a1 * Shuffle<1, 1, 1, 1>(bc) +
           a2 * Shuffle<2, 2, 2, 2>(bc) + a3 * Shuffle<3, 3, 3, 3>(bc);
  }
  for (int c = 0; c < 4; ++c) Store(out + 4 * c, t[c]);
}

// Sets row r of a column-major block.
inline void SetRow(float* e, int r, float c0, float c1, float c2, float c3) {
  e[r] = c0;
  e[r + 4] = c1;
  e[r + 8] = c2;
  e[r + 12] = c3;
}

// Sets the upper-left 3x3 block from rows given row by row; row 3 and column 3 become those of
// the identity.
void SetRotationBlock(float* e, float m00, float m01, float m02, float m10, float m11, float m12,
                      float m20, float m21, float m22) {
  SetRow(e, 0, m00, m01, m02, 0.0f);
  SetRow(e, 1, m10, m11, m12, 0.0f);
  SetRow(e, 2, m20, m21, m22, 0.0f);
  SetRow(e, 3, 0.0f, 0.0f, 0.0f, 1.0f);
}

// The arc tangent of the point (b, a) in degrees.
inline float Atan2Degrees(float a, float b) {
  return detail::RoundedAtan2(a, b) * detail::kRadToDeg;
}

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
  // Rows r0..r3 of the matrix, from its columns.
  const Lanes col0 = Load(m), col1 = Load(m + 4), col2 = Load(m + 8), col3 = Load(m + 12);
  const Lanes t0 = Shuffle<0, 4, 1, 5>(col0, col1), t1 = Shuffle<0, 4, 1, 5>(col2, col3);
  const Lanes t2 = Shuffle<2, 6, 3, 7>(col0, col1), t3 = Shuffle<2, 6, 3, 7>(col2, col3);
  const Lanes r0 = Shuffle<0, 1, 4, 5>(t0, t1), r1 = Shuffle<2, 3, 6, 7>(t0, t1);
  const Lanes r2 = Shuffle<0, 1, 4, 5>(t2, t3), r3 = Shuffle<2, 3, 6, 7>(t2, t3);

  // The twelve 2x2 minors from which every cofactor is built: sK of rows 0-1 and cK of rows 2-3,
  // over the column pairs (0,1), (0,2), (0,3), (1,2), (1,3), (2,3) for K = 0..5; for instance
  // s0 = a00 a11 - a10 a01. Held as (s0, s1, s2, s3), (c0, c1, c2, c3) and (s4, s5, c4, c5).
  const Lanes s03 = Shuffle<0, 0, 0, 1>(r0) * Shuffle<1, 2, 3, 2>(r1) -
                    Shuffle<0, 0, 0, 1>(r1) * Shuffle<1, 2, 3, 2>(r0);
  const Lanes c03 = Shuffle<0, 0, 0, 1>(r2) * Shuffle<1, 2, 3, 2>(r3) -
                    Shuffle<0, 0, 0, 1>(r3) * Shuffle<1, 2, 3, 2>(r2);
  const Lanes sc45 = Shuffle<1, 2, 5, 6>(r0, r2) * Shuffle<3, 3, 7, 7>(r1, r3) -
                     Shuffle<1, 2, 5, 6>(r1, r3) * Shuffle<3, 3, 7, 7>(r0, r2);

  // Row R of cofactors, (cofactor of (R, 0), ..., of (R, 3)): in each lane one sum
  // x p - y q + z r of three elements of another row and three minors, for instance
  // cofactor(0, 0) = a11 c5 - a12 c4 + a13 c3; the alternating signs are applied afterwards.
  const Lanes p = Shuffle<3, 3, 2, 7>(sc45, c03), q = Shuffle<2, 6, 6, 5>(sc45, c03);
  const Lanes r = Shuffle<3, 1, 0, 0>(c03);
  const Lanes pS = Shuffle<1, 1, 0, 7>(sc45, s03), qS = Shuffle<0, 6, 6, 5>(sc45, s03);
  const Lanes rS = Shuffle<3, 1, 0, 0>(s03);
  const Lanes plus = Make(1.0f, -1.0f, 1.0f, -1.0f), minus = Make(-1.0f, 1.0f, -1.0f, 1.0f);
  const Lanes k0 =
      (Shuffle<1, 0, 0, 0>(r1) * p - Shuffle<2, 2, 1, 1>(r1) * q + Shuffle<3, 3, 3, 2>(r1) * r) *
      plus;
  const Lanes k1 =
      (Shuffle<1, 0, 0, 0>(r0) * p - Shuffle<2, 2, 1, 1>(r0) * q + Shuffle<3, 3, 3, 2>(r0) * r) *
      minus;
  const Lanes k2 =
      (Shuffle<1, 0, 0, 0>(r3) * pS - Shuffle<2, 2, 1, 1>(r3) * qS + Shuffle<3, 3, 3, 2>(r3) * rS) *
      plus;
  const Lanes k3 =
      (Shuffle<1, 0, 0, 0>(r2) * pS - Shuffle<2, 2, 1, 1>(r2) * qS + Shuffle<3, 3, 3, 2>(r2) * rS) *
      minus;

  // Expansion along row 0. Not tested against 0: a singular matrix yields 1 / det = inf and
  // elements that are infinite or NaN, and the caller sees the 0 returned.
  const Lanes terms = r0 * k0;
  const float det = Lane(terms, 0) + Lane(terms, 1) + Lane(terms, 2) + Lane(terms, 3);
  const Lanes scale = Splat(1.0f / det);

  // Column C of the inverse is row C of the cofactors over the determinant.
  Store(m, k0 * scale);
  Store(m + 4, k1 * scale);
  Store(m + 8, k2 * scale);
  Store(m + 12, k3 * scale);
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
  const float c = detail::RoundedCos(a), s = detail::RoundedSin(a);
  SetRotationBlock(m, 1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

void CMatrix4::RotateYMatrix(float a) {
  const float c = detail::RoundedCos(a), s = detail::RoundedSin(a);
  SetRotationBlock(m, c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

void CMatrix4::RotateZMatrix(float a) {
  const float c = detail::RoundedCos(a), s = detail::RoundedSin(a);
  SetRotationBlock(m, c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

void CMatrix4::RotateYXZMatrix(float x, float y, float z) {
  const float cx = detail::RoundedCos(x), sx = detail::RoundedSin(x);
  const float cy = detail::RoundedCos(y), sy = detail::RoundedSin(y);
  const float cz = detail::RoundedCos(z), sz = detail::RoundedSin(z);
  // Ry(y) * Rx(x) * Rz(z), written out from the six sines and cosines.
  SetRotationBlock(m,                                                       //
                   cz * cy + sz * sy * sx, cz * sy * sx - sz * cy, sy * cx, //
                   sz * cx, cz * cx, -sx,                                   //
                   sz * sx * cy - cz * sy, sy * sz + cz * sx * cy, cx * cy);
}

void CMatrix4::RotateZXYMatrix(float x, float y, float z) {
  const float cx = detail::RoundedCos(x), sx = detail::RoundedSin(x);
  const float cy = detail::RoundedCos(y), sy = detail::RoundedSin(y);
  const float cz = detail::RoundedCos(z), sz = detail::RoundedSin(z);
  // Rz(z) * Rx(x) * Ry(y), written out from the six sines and cosines.
  SetRotationBlock(m,                                                        //
                   cz * cy - sz * sx * sy, -sz * cx, sz * sx * cy + cz * sy, //
                   sz * cy + cz * sx * sy, cz * cx, sz * sy - cz * sx * cy,  //
                   -cx * sy, sx, cx * cy);
}

void CMatrix4::PerpectiveMatrix(float fov, float aspect, float zNear, float zFar) {
  const float h = fov * 0.5f * detail::kDegToRad;
  const float f = 1.0f / detail::RoundedTan(h);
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
    const float s = detail::RoundedSqrt(trace + 1.0f);
    const float r = 0.5f / s;
    return CQuat((At(e, 2, 1) - At(e, 1, 2)) * r, (At(e, 0, 2) - At(e, 2, 0)) * r,
                 (At(e, 1, 0) - At(e, 0, 1)) * r, 0.5f * s);
  }

  // Near a half turn w is small: derive the quaternion from its largest-looking vector
  // component instead, trying the axes in a fixed order until one is large enough to divide by.
  int order[3];
  if (At(e, 2, 2) > At(e, 0, 0)) {
    order[0] = 2;
    order[1] = 0;
    order[2] = 1;
  } else if (At(e, 0, 0) > At(e, 1, 1)) {
    order[0] = 0;
    order[1] = 2;
    order[2] = 1;
  } else {
    order[0] = 1;
    order[1] = 2;
    order[2] = 0;
  }
  for (const int i : order) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float s = detail::RoundedSqrt(1.0f + At(e, i, i) - At(e, j, j) - At(e, k, k));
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
  const float k = detail::kPoleFactor * len;
  const float pole = At(e, 1, 2);
  if (pole > k)
    return CVector3(-detail::kRightAngleDegrees, Atan2Degrees(-At(e, 0, 1), At(e, 0, 0)), 0.0f);
  if (pole < -k)
    return CVector3(detail::kRightAngleDegrees, Atan2Degrees(At(e, 0, 1), At(e, 0, 0)), 0.0f);
  if (len == 0.0f) return CVector3(0.0f, 0.0f, 0.0f);
  return CVector3(-(detail::RoundedAsin(pole / len) * detail::kRadToDeg),
                  Atan2Degrees(At(e, 0, 2), At(e, 2, 2)), Atan2Degrees(At(e, 1, 0), At(e, 1, 1)));
}

CVector3 CMatrix4::GetAnglesZXY() const {
  const float* e = m;
  const float len = CVector3(At(e, 0, 2), At(e, 1, 2), At(e, 2, 2)).Length();
  const float k = detail::kPoleFactor * len;
  const float pole = At(e, 2, 1);
  if (pole > k)
    return CVector3(detail::kRightAngleDegrees, Atan2Degrees(At(e, 1, 0), At(e, 0, 0)), 0.0f);
  if (pole < -k)
    return CVector3(-detail::kRightAngleDegrees, Atan2Degrees(-At(e, 1, 0), At(e, 0, 0)), 0.0f);
  if (len == 0.0f) return CVector3(0.0f, 0.0f, 0.0f);
  return CVector3(detail::RoundedAsin(pole / len) * detail::kRadToDeg,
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

void MatrixMult(const CMatrix4& a, const CMatrix4& b, CMatrix4& out) { Multiply(a.m, b.m, out.m); }

void VectorMult(const CMatrix4& m, const CVector4& v, CVector4& out) {
  // Component i is M(i,0) x + M(i,1) y + M(i,2) z + M(i,3) w, summed in that order.
  const Lanes sum = Load(m.m) * Splat(v.x) + Load(m.m + 4) * Splat(v.y) +
                    Load(m.m + 8) * Splat(v.z) + Load(m.m + 12) * Splat(v.w);
  out = CVector4(Lane(sum, 0), Lane(sum, 1), Lane(sum, 2), Lane(sum, 3));
}

void TransformPoints(const CMatrix4& m, const CVector3* in, CVector3* out, int count) {
  if (count <= 0) return;
  // Four points at a time, in the order their twelve floats lie, x0 y0 z0 x1 | y1 z1 x2 y2 |
  // z2 x3 y3 z3: each lane holds component r of one point and forms
  // ((M(r,0) x + M(r,1) y) + M(r,2) z) + M(r,3), the point product's sum in its order. The first
  // of the three results holds components (0, 1, 2, 0) of points (0, 0, 0, 1), the second
  // (1, 2, 0, 1) of points (1, 1, 2, 2), the third (2, 0, 1, 2) of points (2, 3, 3, 3); the
  // matrix columns are rotated to match, once.
  const Lanes col0 = Load(m.m), col1 = Load(m.m + 4), col2 = Load(m.m + 8), col3 = Load(m.m + 12);
  const Lanes a0 = Shuffle<0, 1, 2, 0>(col0), b0 = Shuffle<0, 1, 2, 0>(col1);
  const Lanes c0 = Shuffle<0, 1, 2, 0>(col2), d0 = Shuffle<0, 1, 2, 0>(col3);
  const Lanes a1 = Shuffle<1, 2, 0, 1>(col0), b1 = Shuffle<1, 2, 0, 1>(col1);
  const Lanes c1 = Shuffle<1, 2, 0, 1>(col2), d1 = Shuffle<1, 2, 0, 1>(col3);
  const Lanes a2 = Shuffle<2, 0, 1, 2>(col0), b2 = Shuffle<2, 0, 1, 2>(col1);
  const Lanes c2 = Shuffle<2, 0, 1, 2>(col2), d2 = Shuffle<2, 0, 1, 2>(col3);
  const unsigned char* source = reinterpret_cast<const unsigned char*>(in);
  unsigned char* target = reinterpret_cast<unsigned char*>(out);
  const std::size_t whole = static_cast<std::size_t>(count) / 4 * 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    // Four floats from every fourth byte of the block: the load at byte 4 k starts with
    // component k % 3 of point k / 3, so one shuffle of it spreads one component of two
    // points over a result's lanes. All is read before anything is written, so out may be in.
    const unsigned char* block = source + i * sizeof(CVector3);
    const Lanes x0 = Shuffle<0, 0, 0, 3>(LoadBytes(block));      // x0 x0 x0 x1
    const Lanes y0 = Shuffle<0, 0, 0, 3>(LoadBytes(block + 4));  // y0 y0 y0 y1
    const Lanes z0 = Shuffle<0, 0, 0, 3>(LoadBytes(block + 8));  // z0 z0 z0 z1
    const Lanes x1 = Shuffle<0, 0, 3, 3>(LoadBytes(block + 12)); // x1 x1 x2 x2
    const Lanes y1 = Shuffle<0, 0, 3, 3>(LoadBytes(block + 16)); // y1 y1 y2 y2
    const Lanes z1 = Shuffle<0, 0, 3, 3>(LoadBytes(block + 20)); // z1 z1 z2 z2
    const Lanes x2 = Shuffle<0, 3, 3, 3>(LoadBytes(block + 24)); // x2 x3 x3 x3
    const Lanes y2 = Shuffle<0, 3, 3, 3>(LoadBytes(block + 28)); // y2 y3 y3 y3
    const Lanes z2 = Shuffle<0, 3, 3, 3>(LoadBytes(block + 32)); // z2 z3 z3 z3
    const Lanes r0 = a0 * x0 + b0 * y0 + c0 * z0 + d0;
    const Lanes r1 = a1 * x1 + b1 * y1 + c1 * z1 + d1;
    const Lanes r2 = a2 * x2 + b2 * y2 + c2 * z2 + d2;
    unsigned char* result = target + i * sizeof(CVector3);
    StoreBytes(result, r0);
    StoreBytes(result + 16, r1);
    StoreBytes(result + 32, r2);
  }
  // The last one to three points, by the columns as the header's point product weighs them (it
  // calls this function where it has no lanes of its own).
  for (std::size_t i = whole; i < static_cast<std::size_t>(count); ++i) {
    const CVector3 p = in[i];
    const Lanes sum = col0 * Splat(p.x) + col1 * Splat(p.y) + col2 * Splat(p.z) + col3;
    out[i] = CVector3(Lane(sum, 0), Lane(sum, 1), Lane(sum, 2));
  }
}

void TransformVectors(const CMatrix4& m, const CVector4* in, CVector4* out, int count) {
  if (count <= 0) return;
  // One vector at a time across the lanes, summed as VectorMult sums.
  const Lanes c0 = Load(m.m), c1 = Load(m.m + 4), c2 = Load(m.m + 8), c3 = Load(m.m + 12);
  const unsigned char* source = reinterpret_cast<const unsigned char*>(in);
  unsigned char* target = reinterpret_cast<unsigned char*>(out);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    const Lanes v = LoadBytes(source + i * sizeof(CVector4));
    StoreBytes(target + i * sizeof(CVector4),
               c0 * Shuffle<0, 0, 0, 0>(v) + c1 * Shuffle<1, 1, 1, 1>(v) +
                   c2 * Shuffle<2, 2, 2, 2>(v) + c3 * Shuffle<3, 3, 3, 3>(v));
  }
}

} // namespace VornCore
