// Planes, ray segments and view frustums, and the normal of a triangle.
//
// One sign convention throughout: the signed distance of a point p from a plane (n, d) is
// s(p) = n . p + d, and points with s > 0 lie on the side the normal points to. The frustum's
// normals point inwards, so s > 0 is inside.
//
// - CPlane: normal and distance term (layout of CVector4: nx, ny, nz, d). Its normal has unit
//   length when built from three points or by CFrustum::Generate, otherwise it is what the
//   caller gave.
// - CRay: a segment from origin to origin + dir; dir is not normalised, its length is the segment's
//   length, and ray parameters t are measured in units of dir (t = 1 at GetEnd()).
// - CFrustum: six planes of a symmetric perspective view volume in view space (eye at the origin,
//   looking down -Z, +X right, +Y up: the space of PerpectiveMatrix), in the order near, far, left,
//   right, bottom, top.
//
// Triangles are front-facing when their vertices run counter-clockwise as seen by the viewer:
// IntersectTriangle reports hits on that face only. Degenerate input is not tested: collinear
// points give a zero normal, and a ray parallel to a plane gives a non-finite GetIntersection.
#pragma once

#include <VornCore/export.h>
#include <VornCore/matrix.h>
#include <VornCore/vector.h>

namespace VornCore {

class CRay;

class VORN_CORE_API CPlane {
public:
  CVector3 normal;
  float d;

  // Normal (0, 0, 0) and d 0: a plane that contains every point, to be assigned before use.
  constexpr CPlane() : normal(), d(0.0f) {}
  CPlane(const CPlane&) = default;
  constexpr CPlane(float a, float b, float c, float d_) : normal(a, b, c), d(d_) {}
  // n is taken as given, not normalised.
  constexpr CPlane(const CVector3& n, float d_) : normal(n), d(d_) {}
  // Through the three points, the normal seen counter-clockwise (ConstructNormal).
  CPlane(const CVector3& p0, const CVector3& p1, const CVector3& p2);
  CPlane& operator=(const CPlane&) = default;

  // s(p) = normal . p + d; a true distance when the normal has unit length.
  float DistanceFromPoint(const CVector3& p) const;
  // Whether the segment crosses the plane strictly: one end on each side. Touching the plane with
  // an end, lying in it or staying on one side is no intersection.
  bool Intersect(const CRay& r) const;
  // Where the ray's infinite line meets the plane (t not limited to the segment). A ray parallel
  // to the plane gives non-finite values: test with Intersect first.
  CVector3 GetIntersection(const CRay& r) const;
  // The mirror offset matrix M = [2 n n^T | 2 d n]: for a unit normal the mirror image of p is
  // p - M * (p, 1). M itself is not the reflection.
  CMatrix4 GetMatrixMirror() const;
};

class VORN_CORE_API CRay {
public:
  CVector3 origin;
  // From the start to the end of the segment; not normalised.
  CVector3 dir;

  CRay() = default;
  CRay(const CRay&) = default;
  // The second argument is the direction vector, not the end point.
  constexpr CRay(const CVector3& origin_, const CVector3& dir_) : origin(origin_), dir(dir_) {}
  CRay& operator=(const CRay&) = default;

  CVector3 GetEnd() const;
  float GetLength() const;
  // Moller-Trumbore with back-face culling: whether the ray's line hits the front face of the
  // triangle (whose normal (vert1 - vert0) x (vert2 - vert0) points against dir). On a hit, writes
  // the ray parameter and the barycentric coordinates through the pointers that are not null; the
  // hit point is vert0 + u * (vert1 - vert0) + v * (vert2 - vert0). Hits behind the origin (t < 0)
  // and beyond the end (t > 1) are reported too: compare t yourself. A NaN in any input is a miss.
  bool IntersectTriangle(const CVector3& vert0, const CVector3& vert1, const CVector3& vert2,
                         float* t, float* u, float* v) const;
};

class VORN_CORE_API CFrustum {
public:
  // 0 near, 1 far, 2 left, 3 right, 4 bottom, 5 top; all normals point inwards.
  CPlane planes[6];

  CFrustum() = default;
  CFrustum(const CFrustum&) = default;
  CFrustum& operator=(const CFrustum&) = default;

  // The view volume that PerpectiveMatrix(2 * angle, aspect, zNear, zFar) maps to the screen:
  // angle (degrees) lies between the view direction and the top and bottom planes.
  void Generate(float angle, float aspect, float zNear, float zFar);
  // Strictly inside all six planes: a point on a plane is outside. A NaN distance rejects nothing.
  bool IsVisiblePoint(const CVector3& p) const;
  // Conservative test of the box with opposite corners a and b in its own space, placed in view
  // space by m: false only when all eight corners lie outside one single plane. Boxes near an edge
  // or a corner of the volume may be reported visible though outside. A corner whose distance is
  // NaN is not outside, as for IsVisiblePoint, so a box with NaN corners is kept.
  bool IsVisibleOBB(const CMatrix4& m, const CVector3& a, const CVector3& b) const;
};

static_assert(sizeof(CPlane) == 16 && detail::IsPlainValue<CPlane>(), "CPlane: 4 floats");
static_assert(offsetof(CPlane, normal) == 0 && offsetof(CPlane, d) == 12, "normal, then d");
static_assert(sizeof(CRay) == 24 && detail::IsPlainValue<CRay>(), "CRay: 6 floats");
static_assert(offsetof(CRay, origin) == 0 && offsetof(CRay, dir) == 12, "origin, then dir");
static_assert(sizeof(CFrustum) == 96 && detail::IsPlainValue<CFrustum>(), "CFrustum: 6 planes");

// Text forms: a plane "((nx, ny, nz), d)", a ray "((origin), (dir))", a frustum its six planes in
// order, "(near, far, left, right, bottom, top)"; numbers with the stream's flags, precision and
// locale; a width applies to the whole text.
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CPlane& plane);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CRay& ray);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CFrustum& frustum);

// ((p1 - p0) x (p2 - p0)) normalised: the normal seen counter-clockwise (right-hand rule). For
// collinear points the cross product is zero and so is the result.
VORN_CORE_API CVector3 ConstructNormal(const CVector3& p0, const CVector3& p1, const CVector3& p2);

} // namespace VornCore
