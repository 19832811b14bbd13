// Angles: the rotation builders of CMatrix4 take radians; everything else that names an angle
// (Euler angles in and out, CPRS, AngToQuat, the field of view, the frustum) uses degrees.
#include <VornCore/VornCore.h>

#include <cmath>
#include <cstdio>

using namespace VornCore;

namespace {

constexpr float kPi = 3.14159265f;

bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

bool SameRotation(const CMatrix4& a, const CMatrix4& b) {
  for (int i = 0; i < 16; ++i) {
    if (!Near(a.m[i], b.m[i])) return false;
  }
  return true;
}

bool Report(const char* what, bool holds) {
  std::printf("%-62s %s\n", what, holds ? "yes" : "FAILED");
  return holds;
}

} // namespace

int main() {
  DisableMessageBoxOnCriticalLog();
  bool ok = true;
  const CMatrix4 quarterTurn = MyRotateYMatrix(kPi / 2); // radians

  CPRS placed;
  placed.SetAng(0.0f, 90.0f, 0.0f); // degrees
  ok &= Report("MyRotateYMatrix(pi / 2) turns as CPRS::SetAng(0, 90, 0)",
               SameRotation(quarterTurn, placed.GetRotMatrix()));
  ok &= Report("... and as AngToQuat((0, 90, 0))",
               SameRotation(quarterTurn, AngToQuat(CVector3(0.0f, 90.0f, 0.0f)).GetMatrix()));

  CMatrix4 turned;
  turned.RotateYXZMatrix(0.5f, -1.0f, 0.25f); // radians
  CVector3 angles = turned.GetAnglesYXZ();    // degrees
  ok &= Report("GetAnglesYXZ of RotateYXZMatrix(0.5, -1, 0.25) gives degrees",
               Near(angles.x, 0.5f * 180 / kPi) && Near(angles.y, -180 / kPi) &&
                   Near(angles.z, 0.25f * 180 / kPi));

  // fov is the whole vertical field of view in degrees: 90 puts the top edge 45 degrees up.
  CMatrix4 projection = PerpectiveMatrix(90.0f, 1.0f, 1.0f, 100.0f);
  CVector4 edge(0.0f, 1.0f, -1.0f, 1.0f);
  CVector4 clip;
  VectorMult(projection, edge, clip);
  ok &= Report("PerpectiveMatrix(90, ...) puts a point 45 degrees up at y = 1",
               Near(clip.y / clip.w, 1.0f));

  // The frustum takes half that angle, between the view direction and the top plane.
  CFrustum frustum;
  frustum.Generate(45.0f, 1.0f, 1.0f, 100.0f);
  ok &= Report("CFrustum::Generate(45, ...) sees 44 degrees up, not 46",
               frustum.IsVisiblePoint(CVector3(0.0f, std::tan(44 * kPi / 180) * 10, -10.0f)) &&
                   !frustum.IsVisiblePoint(CVector3(0.0f, std::tan(46 * kPi / 180) * 10, -10.0f)));

  // quatSlerp's t is a fraction of the way, 0 to 1.
  CQuat half =
      quatSlerp(CQuat(0.0f, 0.0f, 0.0f, 1.0f), AngToQuat(CVector3(0.0f, 90.0f, 0.0f)), 0.5f);
  ok &= Report("quatSlerp(identity, 90 degrees about Y, 0.5) turns 45 degrees",
               Near(half.GetAnglesYXZ().y, 45.0f));
  std::printf("units: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
