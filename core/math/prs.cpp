#include <VornCore/prs.h>

#include "math_constants.h"

namespace VornCore {

namespace {

CMatrix4 RotationOfDegrees(const CVector3& degrees) {
  CMatrix4 rotation;
  rotation.RotateYXZMatrix(detail::ToRadians(degrees.x), detail::ToRadians(degrees.y),
                           detail::ToRadians(degrees.z));
  return rotation;
}

} // namespace

void CPRS::SetPos(float x, float y, float z) {
  pos.SetCoord(x, y, z);
  dirty = true;
}
void CPRS::SetPos(CVector3 p) { SetPos(p.x, p.y, p.z); }

void CPRS::SetAng(float x, float y, float z) {
  ang.SetCoord(x, y, z);
  dirty = true;
}
void CPRS::SetAng(const CVector3& a) { SetAng(a.x, a.y, a.z); }

void CPRS::SetScale(float x, float y, float z) {
  scale.SetCoord(x, y, z);
  dirty = true;
  UpdateHandSide();
}
void CPRS::SetScale(const CVector3& s) { SetScale(s.x, s.y, s.z); }
void CPRS::SetScale(float s) { SetScale(s, s, s); }

void CPRS::AddPos(float x, float y, float z) {
  pos += CVector3(x, y, z);
  dirty = true;
}
void CPRS::AddPos(CVector3 d) { AddPos(d.x, d.y, d.z); }

void CPRS::AddAng(float x, float y, float z) {
  ang += CVector3(x, y, z);
  dirty = true;
}
void CPRS::AddAng(const CVector3& d) { AddAng(d.x, d.y, d.z); }

void CPRS::AddScale(float x, float y, float z) {
  scale += CVector3(x, y, z);
  dirty = true;
  UpdateHandSide();
}
void CPRS::AddScale(const CVector3& d) { AddScale(d.x, d.y, d.z); }
void CPRS::AddScale(float s) { AddScale(s, s, s); }

void CPRS::UpdateHandSide() {
  // A zero factor or a NaN product is not "less than 0": both count as not mirrored.
  const float product = scale.x * scale.y * scale.z;
  handSide = product < 0.0f ? HAND_SIDE_MIRRORED : HAND_SIDE_DIRECT;
}

void CPRS::CreateMatrix() {
  if (!dirty) return;
  rotMatrix = RotationOfDegrees(ang);
  // The scale acts first, then the rotation, then the translation.
  MatrixMult(rotMatrix, ScaleMatrix(scale), matrix);
  matrix.m[12] = pos.x;
  matrix.m[13] = pos.y;
  matrix.m[14] = pos.z;
  matrix.m[15] = 1.0f;
  dirty = false;
}

void CPRS::MoveInSelfAxis(const CVector3& d) {
  CreateMatrix();
  // rotMatrix has no translation, so the point product only turns d.
  CVector3 moved(d);
  moved *= rotMatrix;
  pos += moved;
  dirty = true;
}

void CPRS::RotateInSelfAxis(const CVector3& d) {
  CreateMatrix();
  // The new turn acts in the object's own frame, before (inside) the current rotation.
  const CMatrix4 turned = MatrixMult(rotMatrix, RotationOfDegrees(d));
  ang = turned.GetAnglesYXZ();
  dirty = true;
}

} // namespace VornCore
