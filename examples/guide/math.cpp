// Vector, matrix and quaternion arithmetic with the operators, and the values written to a stream.
#include <VornCore/VornCore.h>

#include <cmath>
#include <iostream>

using namespace VornCore;

int main() {
  // The operators round as the compound forms do: a + b is a copy of a, += b.
  const CVector3 a(1.0f, 2.0f, 3.0f), b(4.0f, 5.0f, 6.0f);
  const CVector3 mid = (a + b) * 0.5f;
  const float along = Dot(b - a, CVector3(1.0f, 0.0f, 0.0f));
  const CVector3 up = Cross(CVector3(1, 0, 0), CVector3(0, 1, 0)); // right-handed: +Z
  std::cout << "mid " << mid << ", along x " << along << ", x cross y " << up << '\n';

  // Matrices apply to column vectors, right to left: in move * turn the turn acts first. A
  // CVector3 is a point (w = 1, so it moves); a CVector4 with w = 0 is a direction (it does not).
  CMatrix4 move;
  move.TranslateMatrix(0.0f, 0.0f, -5.0f);
  const CMatrix4 turn = MyRotateYMatrix(1.5707964f); // radians
  const CMatrix4 placed = move * turn;
  const CVector3 point = placed * CVector3(1.0f, 0.0f, 0.0f);
  const CVector4 direction = placed * CVector4(1.0f, 0.0f, 0.0f, 0.0f);
  std::cout.precision(3);
  std::cout << "point " << point << ", direction " << direction << '\n';

  // Quaternions compose as the matrices do: in yaw * pitch the pitch acts first. Degrees here.
  const CQuat pitch = CQuat::FromAxisAngle(CVector3(1, 0, 0), 90.0f);
  const CQuat yaw = CQuat::FromAxisAngle(CVector3(0, 1, 0), 90.0f);
  CQuat both = yaw * pitch;
  both.Normalize(); // a product of many turns drifts from unit length: normalise now and then
  const CMatrix4 asMatrices = yaw.GetMatrix() * pitch.GetMatrix();
  const CVector3 byQuat = both.GetMatrix() * CVector3(0, 0, 1);
  const CVector3 byMatrices = asMatrices * CVector3(0, 0, 1);
  std::cout << "(0, 0, 1) turned " << byQuat << " and " << byMatrices << '\n';

  const CQuat back = both * both.Conjugate(); // the conjugate undoes a unit quaternion
  const bool ok = std::fabs(along - 3.0f) < 1e-6f && up == CVector3(0, 0, 1) &&
                  (byQuat - byMatrices).Length() < 1e-5f && std::fabs(back.w - 1.0f) < 1e-5f;
  std::cout << "math: " << (ok ? "ok" : "FAILED") << '\n';
  return ok ? 0 : 1;
}
