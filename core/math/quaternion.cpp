#include <VornCore/quaternion.h>

#include "math_constants.h"

namespace VornCore {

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

CVector3 CQuat::GetAnglesYXZ() const { return GetMatrix().GetAnglesYXZ(); }
CVector3 CQuat::GetAnglesZXY() const { return GetMatrix().GetAnglesZXY(); }

CQuat quatSlerp(CQuat a, CQuat b, float t) {
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // The shorter arc: turn the first quaternion round (same rotation); the second is kept, so
  // that t = 1 lands exactly on b.
  if (c < 0.0f) {
    a = CQuat(-a.x, -a.y, -a.z, -a.w);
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
  return CQuat(s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w);
}

CQuat AngToQuat(CVector3 angles) {
  CMatrix4 rotation;
  rotation.RotateYXZMatrix(detail::ToRadians(angles.x), detail::ToRadians(angles.y),
                           detail::ToRadians(angles.z));
  return rotation.GetQuat();
}

} // namespace VornCore
