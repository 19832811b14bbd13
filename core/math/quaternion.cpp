#include <VornCore/quaternion.h>

#include "lanes.h"
#include "math_constants.h"
#include "vector_products.h"

#include <cstddef>

namespace VornCore {

namespace {

using detail::Lane;
using detail::LoadPair;
using detail::Pair;
using detail::SplatPair;
using detail::StorePair;

// Where the second half (z, w) of a quaternion begins.
constexpr std::size_t kHalf = offsetof(CQuat, z);

} // namespace

CMatrix4 CQuat::GetMatrix() const {
  // Dividing by the squared norm makes the matrix that of the normalised quaternion.
  const float s = 2.0f / (x * x + y * y + z * z + w * w);
  const float xs = x * s, ys = y * s, zs = z * s;
  const float xx = x * xs, yy = y * ys, zz = z * zs;
  const float xy = x * ys, xz = x * zs, yz = y * zs;
  const float wx = w * xs, wy = w * ys, wz = w * zs;
  return CMatrix4(1.0f - (yy + zz), xy - wz, xz + wy, 0.0f, //
                  xy + wz, 1.0f - (xx + zz), yz - wx, 0.0f, //
                  xz - wy, yz + wx, 1.0f - (xx + yy), 0.0f, //
                  0.0f, 0.0f, 0.0f, 1.0f);
}

CQuat CQuat::FromAxisAngle(const CVector3& axis, float degrees) {
  CVector3 n = axis;
  n.Normalize();
  const float half = detail::ToRadians(degrees) * 0.5f;
  const float s = detail::RoundedSin(half);
  return CQuat(n.x * s, n.y * s, n.z * s, detail::RoundedCos(half));
}

CQuat& CQuat::Normalize() {
  // Through CVector4, which shares the layout: the same rule and the same bits by construction.
  CVector4 v(x, y, z, w);
  v.Normalize();
  SetCoord(v.x, v.y, v.z, v.w);
  return *this;
}

CQuat operator*(const CQuat& a, const CQuat& b) {
  return CQuat(
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

CVector3 operator*(const CQuat& q, const CVector3& v) {
  // v + 2 w (u x v) + 2 u x (u x v), grouped as GLM groups it.
  const CVector3 u(q.x, q.y, q.z);
  const CVector3 c = detail::CrossProduct(u, v);
  const CVector3 d = detail::CrossProduct(u, c);
  CVector3 sum = c;
  sum *= q.w;
  sum += d;
  sum *= 2.0f;
  CVector3 result = v;
  return result += sum;
}

CVector3 CQuat::GetAnglesYXZ() const { return GetMatrix().GetAnglesYXZ(); }
CVector3 CQuat::GetAnglesZXY() const { return GetMatrix().GetAnglesZXY(); }

CQuat quatSlerp(CQuat a, CQuat b, float t) {
  // Worked on in halves (x, y) and (z, w), the way common targets pass a quaternion by value,
  // so that nothing is packed through memory; every component goes through the same operations
  // in the same order as written out one by one.
  const unsigned char* first = reinterpret_cast<const unsigned char*>(&a);
  const unsigned char* second = reinterpret_cast<const unsigned char*>(&b);
  Pair a0 = LoadPair(first), a1 = LoadPair(first + kHalf);
  const Pair b0 = LoadPair(second), b1 = LoadPair(second + kHalf);
  const Pair p0 = a0 * b0, p1 = a1 * b1;
  float c = Lane(p0, 0) + Lane(p0, 1) + Lane(p1, 0) + Lane(p1, 1);
  // The shorter arc: turn the first quaternion round (same rotation); the second is kept, so
  // that t = 1 lands exactly on b.
  if (c < 0.0f) {
    a0 = -a0;
    a1 = -a1;
    c = -c;
  }
  float s0, s1;
  if (1.0 - c > 0.001) {
    const float theta = detail::RoundedAcos(c);
    const float sinTheta = detail::RoundedSin(theta);
    s0 = detail::RoundedSin((1.0f - t) * theta) / sinTheta;
    s1 = detail::RoundedSin(t * theta) / sinTheta;
  } else {
    // Nearly equal rotations: sin(theta) is too small to divide by, and the arc is a line.
    s0 = 1.0f - t;
    s1 = t;
  }
  const Pair w0 = SplatPair(s0), w1 = SplatPair(s1);
  CQuat r;
  unsigned char* out = reinterpret_cast<unsigned char*>(&r);
  StorePair(out, w0 * a0 + w1 * b0);
  StorePair(out + kHalf, w0 * a1 + w1 * b1);
  return r;
}

CQuat AngToQuat(CVector3 angles) {
  CMatrix4 rotation;
  rotation.RotateYXZMatrix(detail::ToRadians(angles.x), detail::ToRadians(angles.y),
                           detail::ToRadians(angles.z));
  return rotation.GetQuat();
}

} // namespace VornCore
