// CQuat: a rotation as a quaternion (x, y, z, w), vector part first and the scalar w last; a turn
// by angle a about the unit axis n is (n * sin(a/2), cos(a/2)), and q and -q are the same rotation.
//
// The quaternion is an exchange form between rotation matrices, Euler angles and animation keys:
// it converts to a matrix (GetMatrix) and to Euler angles, is built from Euler angles (AngToQuat)
// or from a matrix (CMatrix4::GetQuat), and interpolates (quatSlerp). There is deliberately no
// quaternion product, conjugate, inverse or normalisation; the arithmetic is component-wise.
//
// Unlike most quaternion types:
// - a default-constructed CQuat is (0, 0, 0, 0), not the identity (0, 0, 0, 1): give it a value
//   before converting it (the zero quaternion makes a matrix of infinities and NaNs);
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

  CQuat() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  CQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  CQuat& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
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

  void SetCoord(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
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

} // namespace VornCore

#include <VornCore/matrix.h>
