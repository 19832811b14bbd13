#include <VornCore/geometry.h>

#include "lanes.h"
#include "math_constants.h"
#include "vector_products.h"

namespace VornCore {

namespace {

using detail::AnyNotAtMostZero;
using detail::Lanes;
using detail::Make;
using detail::Splat;

using detail::CrossProduct;
using detail::DotProduct;

inline CVector3 Difference(const CVector3& a, const CVector3& b) {
  return CVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The determinant below which a triangle counts as back-facing, edge-on or degenerate.
constexpr float kFrontFaceEpsilon = 0.000001f;

} // namespace

CVector3 ConstructNormal(const CVector3& p0, const CVector3& p1, const CVector3& p2) {
  // Collinear points give a zero cross product, which Normalize leaves at zero.
  return CrossProduct(Difference(p1, p0), Difference(p2, p0)).Normalize();
}

CPlane::CPlane(const CVector3& p0, const CVector3& p1, const CVector3& p2)
    : normal(ConstructNormal(p0, p1, p2)), d(-DotProduct(normal, p0)) {}

float CPlane::DistanceFromPoint(const CVector3& p) const { return DotProduct(normal, p) + d; }

bool CPlane::Intersect(const CRay& r) const {
  const float s0 = DistanceFromPoint(r.origin);
  const float s1 = DistanceFromPoint(r.GetEnd());
  return (s0 > 0.0f && s1 < 0.0f) || (s0 < 0.0f && s1 > 0.0f);
}

CVector3 CPlane::GetIntersection(const CRay& r) const {
  const float a = DotProduct(normal, r.origin);
  const float b = DotProduct(normal, r.dir);
  const float t = -(a + d) / b;
  return CVector3(r.origin.x + t * r.dir.x, r.origin.y + t * r.dir.y, r.origin.z + t * r.dir.z);
}

CMatrix4 CPlane::GetMatrixMirror() const {
  const float n[3] = {normal.x, normal.y, normal.z};
  CMatrix4 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out(r, c) = 2.0f * n[r] * n[c];
    out(r, 3) = 2.0f * d * n[r];
  }
  return out; // row 3 keeps the identity's (0, 0, 0, 1)
}

CVector3 CRay::GetEnd() const {
  return CVector3(origin.x + dir.x, origin.y + dir.y, origin.z + dir.z);
}

float CRay::GetLength() const { return dir.Length(); }

bool CRay::IntersectTriangle(const CVector3& vert0, const CVector3& vert1, const CVector3& vert2,
                             float* t, float* u, float* v) const {
  const CVector3 e1 = Difference(vert1, vert0);
  const CVector3 e2 = Difference(vert2, vert0);
  const CVector3 p = CrossProduct(dir, e2);
  const float det = DotProduct(e1, p);
  // Culls back faces along with edge-on and degenerate triangles; the threshold itself passes.
  // The bounds are written so that a NaN fails them: every component of dir and of the three
  // vertices enters det, and every component of origin enters uu, so a NaN anywhere in the input
  // is a miss rather than a hit with NaN coordinates.
  if (!(det >= kFrontFaceEpsilon)) return false;

  const CVector3 s = Difference(origin, vert0);
  const float uu = DotProduct(s, p);
  if (!(uu >= 0.0f && uu <= det)) return false;

  const CVector3 q = CrossProduct(s, e1);
  const float vv = DotProduct(dir, q);
  if (!(vv >= 0.0f && uu + vv <= det)) return false;

  // The only division, taken on a hit.
  const float r = 1.0f / det;
  if (t) *t = DotProduct(e2, q) * r;
  if (u) *u = uu * r;
  if (v) *v = vv * r;
  return true;
}

void CFrustum::Generate(float angle, float aspect, float zNear, float zFar) {
  const float a = detail::ToRadians(angle);
  const float c = detail::RoundedCos(a), s = detail::RoundedSin(a);
  const float w = s / c * aspect; // tangent of the horizontal half-angle
  const float k = detail::RoundedSqrt(1.0f / (w * w + 1.0f));
  planes[0] = CPlane(0.0f, 0.0f, -1.0f, -zNear);
  planes[1] = CPlane(0.0f, 0.0f, 1.0f, zFar);
  planes[2] = CPlane(k, 0.0f, -k * w, 0.0f);
  planes[3] = CPlane(-k, 0.0f, -k * w, 0.0f);
  planes[4] = CPlane(0.0f, c, -s, 0.0f);
  planes[5] = CPlane(0.0f, -c, -s, 0.0f);
  // Already of unit length up to rounding.
  for (int i = 2; i < 6; ++i) planes[i].normal.Normalize();
}

bool CFrustum::IsVisiblePoint(const CVector3& p) const {
  for (const CPlane& plane : planes)
    if (DotProduct(plane.normal, p) + plane.d <= 0.0f) return false; // NaN is not <= 0: kept
  return true;
}

bool CFrustum::IsVisibleOBB(const CMatrix4& m, const CVector3& a, const CVector3& b) const {
  // Corner i takes x from b when bit 0 of i is set, y when bit 1 is, z when bit 2 is. The corners
  // are held coordinate by coordinate, corners 0-3 in "low" lanes and 4-7 (z from b) in "high"
  // ones; coordinate r of a corner is M(r,0) x + M(r,1) y + M(r,2) z + M(r,3), summed in that
  // order, and the products are shared between the corners, which changes no rounding.
  const float* e = m.m;
  const Lanes xs = Make(a.x, b.x, a.x, b.x), ys = Make(a.y, a.y, b.y, b.y);
  Lanes low[3], high[3];
  for (int r = 0; r < 3; ++r) {
    const Lanes xy = Splat(e[r]) * xs + Splat(e[r + 4]) * ys;
    low[r] = xy + Splat(e[r + 8] * a.z) + Splat(e[r + 12]);
    high[r] = xy + Splat(e[r + 8] * b.z) + Splat(e[r + 12]);
  }
  // A plane is passed when one corner is not outside it; the box is culled when all eight corners
  // lie outside or on one plane. A NaN distance is not outside, as for IsVisiblePoint, so a box
  // with NaN corners is kept. The six planes are tested without early exits: whether a
  // box is culled, and by which plane, is unpredictable for the processor, and the mispredicted
  // branches would cost more than the rest of the arithmetic. The answer is the same.
  bool visible = true;
  for (const CPlane& plane : planes) {
    const Lanes nx = Splat(plane.normal.x), ny = Splat(plane.normal.y), nz = Splat(plane.normal.z);
    const Lanes d = Splat(plane.d);
    visible &= AnyNotAtMostZero(nx * low[0] + ny * low[1] + nz * low[2] + d,
                                nx * high[0] + ny * high[1] + nz * high[2] + d);
  }
  return visible;
}

} // namespace VornCore
