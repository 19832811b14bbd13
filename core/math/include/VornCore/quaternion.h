// CQuat: a rotation as a quaternion (x, y, z, w), vector part first and the scalar w last; a turn
// by angle a about the unit axis n is (n * sin(a/2), cos(a/2)), and q and -q are the same rotation.
//
// The quaternion is an exchange form between rotation matrices, Euler angles and animation keys:
// it converts to a matrix (GetMatrix) and to Euler angles, is built from Euler angles (AngToQuat),
// from an axis and an angle (FromAxisAngle) or from a matrix (CMatrix4::GetQuat), and
// interpolates (quatSlerp). Rotations compose with the Hamilton product a * b, in the order of
// the matrices: b acts first, and (a * b).GetMatrix() is MatrixMult(a.GetMatrix(), b.GetMatrix())
// up to rounding; q * v turns a vector. The other arithmetic (q * f, q / f, q + r, q - r, -q) is
// component-wise, one rounding per component.
//
//   CQuat turn = CQuat::FromAxisAngle(CVector3(0, 1, 0), 90.0f); // degrees
//   CQuat both = turn * tilt;                                   // tilt first, then turn
//   CVector3 v = both * CVector3(1, 0, 0);                      // v turned by both
//
// Unlike most quaternion types:
// - a default-constructed CQuat is (0, 0, 0, 0), not the identity (0, 0, 0, 1) that
//   CQuat::Identity() gives: give it a value before converting it (the zero quaternion makes a
//   matrix of infinities and NaNs);
// - the constructor takes (x, y, z, w), scalar last;
// - equality is exact per component, so q and -q compare unequal;
// - GetMatrix normalises implicitly: (0, 0, 0, 2) gives the identity too;
// - quatSlerp negates the first quaternion, never the second, to take the shorter arc.
//
// The layout is that of CVector4; the members the two share behave identically.
#pragma once

#include <VornCore/export.h>
#include <VornCore/vector.h>

namespace VornCore {

class CMatrix4;

class VORN_CORE_API CQuat {
public:
  float x, y, z, w;

  constexpr CQuat() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  constexpr CQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // (0, 0, 0, 1), the rotation that turns nothing.
  static constexpr CQuat Identity() { return CQuat(0.0f, 0.0f, 0.0f, 1.0f); }
  // The turn by degrees about axis, right-handed: (n * sin(a / 2), cos(a / 2)) with n the axis
  // normalised as CVector3::Normalize does (an axis shorter than 1e-6 is taken as it is, so a
  // zero axis gives (0, 0, 0, cos(a / 2))). a = degrees * (pi / 180 rounded to float), then
  // a * 0.5, each rounded to float; the sine and cosine are the C library's double functions,
  // rounded to float; each component of n is multiplied by the sine once.
  static CQuat FromAxisAngle(const CVector3& axis, float degrees);

  CQuat& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
    return *this;
  }
  // Every component divided by f (a division each, not a product with 1 / f).
  CQuat& operator/=(float f) {
    x /= f;
    y /= f;
    z /= f;
    w /= f;
    return *this;
  }
  CQuat& operator+=(const CQuat& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  CQuat& operator-=(const CQuat& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  bool operator==(const CQuat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const CQuat& o) const { return !(*this == o); }

  void SetCoord(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }

  // (-x, -y, -z, w): for a unit quaternion, the inverse rotation.
  constexpr CQuat Conjugate() const { return CQuat(-x, -y, -z, w); }
  // Scales to length 1 exactly as CVector4::Normalize does (same bits); a quaternion shorter than
  // 1e-6 keeps its components.
  CQuat& Normalize();
  // A normalised copy, the bits of Normalize(); the quaternion itself is left as it is.
  CQuat Normalized() const {
    CQuat n(*this);
    return n.Normalize();
  }

  // The rotation matrix of the normalised quaternion (column vectors, translation zero).
  CMatrix4 GetMatrix() const;
  // GetMatrix() followed by CMatrix4::GetAnglesYXZ() / GetAnglesZXY(): degrees.
  CVector3 GetAnglesYXZ() const;
  CVector3 GetAnglesZXY() const;
};

static_assert(sizeof(CQuat) == 16 && detail::IsPlainValue<CQuat>(), "CQuat: 4 floats");
static_assert(offsetof(CQuat, x) == offsetof(CVector4, x) &&
                  offsetof(CQuat, y) == offsetof(CVector4, y) &&
                  offsetof(CQuat, z) == offsetof(CVector4, z) &&
                  offsetof(CQuat, w) == offsetof(CVector4, w),
              "CQuat and CVector4 share one layout");

// From a (t = 0) to b (t = 1) along the shorter arc: when a . b < 0, a is negated, so the result
// at t = 0 is then -a. t is not clamped (outside 0 .. 1 it extrapolates) and the result is not
// normalised. Rotations less than about 5 degrees apart (|a . b| >= 0.999) are blended linearly.
VORN_CORE_API CQuat quatSlerp(CQuat a, CQuat b, float t);
// The rotation Ry(y) * Rx(x) * Rz(z) of the angles in degrees, through CMatrix4::GetQuat.
VORN_CORE_API CQuat AngToQuat(CVector3 angles);

// The Hamilton product: the rotation b followed by the rotation a (as the matrix product A * B).
// Each component is four products rounded to float and summed left to right, never fused:
//   w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z
//   x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y
//   y = a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z
//   z = a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x
// The product of unit quaternions drifts from unit length by a few units of rounding per product;
// Normalize a quaternion that accumulates many.
VORN_CORE_API CQuat operator*(const CQuat& a, const CQuat& b);

// v turned by the unit quaternion q: the rotation that q.GetMatrix() applies to the point v,
// computed without the matrix, in GLM's order (the same bits as GLM's q * v), u = (q.x, q.y, q.z):
//   c = Cross(u, v), d = Cross(u, c), result = v + (c * q.w + d) * 2
// every product, difference and sum rounded to float, never fused. Each component of the result
// lies within (16 * 2^-24 + 2 * ||q|^2 - 1|) * |v| of the exact rotation of v by q / |q|: the
// rounding, and the length of q. Unlike GetMatrix this does not divide by |q|^2, so normalise q
// first; a float quaternion normalised by Normalize has ||q|^2 - 1| within a few 2^-24.
VORN_CORE_API CVector3 operator*(const CQuat& q, const CVector3& v);

// Component-wise arithmetic, each one compound operation on a copy (the bits of *=, /=, += and
// -=). Negation multiplies by -1, flipping the sign of zeros too; -q is the same rotation as q.
inline CQuat operator*(CQuat q, float f) { return q *= f; }
inline CQuat operator*(float f, CQuat q) { return q *= f; }
inline CQuat operator/(CQuat q, float f) { return q /= f; }
inline CQuat operator+(CQuat a, const CQuat& b) { return a += b; }
inline CQuat operator-(CQuat a, const CQuat& b) { return a -= b; }
inline CQuat operator-(CQuat q) { return q *= -1.0f; }

// "(x, y, z, w)", with the stream's flags, precision and locale; a width applies to the whole.
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CQuat& q);

} // namespace VornCore

#include <VornCore/matrix.h>
