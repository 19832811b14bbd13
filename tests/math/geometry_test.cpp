#include "math_test_util.h"

#include <cmath>
#include <limits>

using namespace VornCore;
using VornTest::Near;

TEST(CPlane, ThroughThreePointsCounterClockwise) {
  // The edges from the first point are (1, 0, 0) and (0, 1, 0); their cross product is +Z, and d =
  // -(normal . first point) = -1. Positive distances lie on the side the normal points to.
  const CPlane p(CVector3(0, 0, 1), CVector3(1, 0, 1), CVector3(0, 1, 1));
  EXPECT_EQ(p.normal, CVector3(0, 0, 1));
  EXPECT_EQ(p.d, -1.0f);
  EXPECT_EQ(p.DistanceFromPoint(CVector3(0, 0, 1)), 0.0f);
  EXPECT_EQ(p.DistanceFromPoint(CVector3(1, 0, 1)), 0.0f);
  EXPECT_EQ(p.DistanceFromPoint(CVector3(0, 1, 1)), 0.0f);
  EXPECT_EQ(p.DistanceFromPoint(CVector3(0, 0, 3)), 2.0f);
  EXPECT_EQ(p.DistanceFromPoint(CVector3(5, -7, -1)), -2.0f);

  const CPlane reversed(CVector3(0, 0, 1), CVector3(0, 1, 1), CVector3(1, 0, 1));
  EXPECT_EQ(reversed.normal, CVector3(0, 0, -1)) << "clockwise order flips the normal";
  EXPECT_EQ(reversed.d, 1.0f);

  // The edge cross product is (1, 1, 1), so normalising divides by sqrt 3. The distance of the
  // origin is d itself, -1 / sqrt 3.
  const CPlane tilted(CVector3(1, 0, 0), CVector3(0, 1, 0), CVector3(0, 0, 1));
  EXPECT_NEAR(tilted.normal.Length(), 1.0f, 1e-7) << "normalised";
  EXPECT_NEAR(tilted.DistanceFromPoint(CVector3(0, 0, 0)), -0.57735026f, 1e-7);
}

TEST(CPlane, CollinearPointsGiveZeroNormal) {
  // The edges (1, 1, 1) and (3, 3, 3) are parallel, so their cross product has length 0. The
  // result must stay a zero normal; dividing by that length would spread NaN into d and later
  // distances.
  const CPlane p(CVector3(1, 1, 1), CVector3(2, 2, 2), CVector3(4, 4, 4));
  EXPECT_EQ(p.normal, CVector3(0, 0, 0));
  EXPECT_EQ(p.d, 0.0f);
  EXPECT_EQ(ConstructNormal(CVector3(0, 0, 0), CVector3(0, 0, 0), CVector3(0, 1, 0)),
            CVector3(0, 0, 0));
  EXPECT_EQ(ConstructNormal(CVector3(0, 0, 0), CVector3(2, 0, 0), CVector3(0, 3, 0)),
            CVector3(0, 0, 1));
  EXPECT_EQ(ConstructNormal(CVector3(0, 0, 0), CVector3(0, 0, 5), CVector3(5, 0, 0)),
            CVector3(0, 1, 0))
      << "right-hand rule: Z x X = Y";
}

TEST(CPlane, ConstructorsKeepTheirArguments) {
  const CPlane p(CVector3(0, 2, 0), 3.0f);
  EXPECT_EQ(p.normal, CVector3(0, 2, 0)) << "not normalised";
  // 2 * 1 + 3 = 5: with a normal of length 2 the result is not a true distance, so callers who
  // need one must pass a unit normal.
  EXPECT_EQ(p.DistanceFromPoint(CVector3(0, 1, 0)), 5.0f);
  const CPlane q(1, 2, 3, 4);
  EXPECT_EQ(q.normal, CVector3(1, 2, 3));
  EXPECT_EQ(q.d, 4.0f);
  const CPlane none;
  EXPECT_EQ(none.normal, CVector3(0, 0, 0));
}

// The ends of the segment, origin and origin + dir, must have distances of strictly opposite sign.
// The first case gives 1 and -1 and crosses; the third gives 1 and 0, and the last 1 and 0.5, so
// neither does.
TEST(CPlane, IntersectRequiresAStrictCrossing) {
  const CPlane ground(0, 0, 1, 0);
  struct Case {
    CVector3 origin, dir;
    bool crosses;
  } cases[] = {
      {CVector3(0, 0, 1), CVector3(0, 0, -2), true},
      {CVector3(0, 0, -1), CVector3(3, 0, 2), true},     // from below
      {CVector3(0, 0, 1), CVector3(0, 0, -1), false},    // ends on the plane
      {CVector3(0, 0, 0), CVector3(0, 0, 1), false},     // starts on the plane
      {CVector3(1, 1, 0), CVector3(1, 0, 0), false},     // lies in it
      {CVector3(0, 0, 1), CVector3(5, 5, 1), false},     // stays above
      {CVector3(0, 0, 1), CVector3(0, 0, -0.5f), false}, // stops short
  };
  for (const Case& c : cases)
    EXPECT_EQ(ground.Intersect(CRay(c.origin, c.dir)), c.crosses)
        << "ray from " << VornTest::Show(c.origin) << " along " << VornTest::Show(c.dir);
}

TEST(CPlane, GetIntersectionIsOnTheInfiniteLine) {
  // The point is origin + t dir with t = -distance(origin) / (normal . dir), and t is not limited
  // to 0..1. A caller who wants a hit on the segment has to ask Intersect first.
  const CPlane ground(0, 0, 1, 0);
  EXPECT_EQ(ground.GetIntersection(CRay(CVector3(0, 0, 1), CVector3(0, 0, -2))), CVector3(0, 0, 0));
  EXPECT_EQ(ground.GetIntersection(CRay(CVector3(0, 0, 1), CVector3(0, 0, -1))), CVector3(0, 0, 0))
      << "found although Intersect says no (the end touches)";
  EXPECT_EQ(ground.GetIntersection(CRay(CVector3(1, 2, 4), CVector3(1, 1, -1))), CVector3(5, 6, 0))
      << "t = 4, beyond the segment";
  const CPlane raised(0, 0, 1, -2);
  // The plane is z = 2: the origin's distance is -2 and normal . dir is 1, so t = 2.
  EXPECT_EQ(raised.GetIntersection(CRay(CVector3(0, 0, 0), CVector3(0, 1, 1))), CVector3(0, 2, 2));
  // normal . dir is 0 here, so t has no finite value. x is the component to check because it is
  // the one dir moves along.
  const CVector3 parallel = ground.GetIntersection(CRay(CVector3(0, 0, 1), CVector3(1, 0, 0)));
  EXPECT_FALSE(std::isfinite(parallel.x)) << "a parallel ray is not tested: no finite point";
}

TEST(CPlane, MirrorMatrixGivesTheOffsetToTheImage) {
  const CPlane plane(0, 0, 1, -1); // z = 1
  const CMatrix4 m = plane.GetMatrixMirror();
  CVector4 offset;
  // The matrix yields 2 * distance * normal, the step to subtract from the point, not the mirrored
  // point itself. For z = 3 the distance is 2 and the step 4, which puts the image at z = -1, as
  // far below the plane as the point was above.
  VectorMult(m, CVector4(0, 0, 3, 1), offset);
  EXPECT_EQ(offset, CVector4(0, 0, 4, 1));
  CVector3 image(0, 0, 3);
  image -= CVector3(offset);
  EXPECT_EQ(image, CVector3(0, 0, -1));

  // A slanted unit normal: p - M (p, 1) is the mirror image for any point.
  const CVector3 n = CVector3(1, 2, 2) *= 1.0f / 3.0f;
  const CPlane slanted(n, 0.5f);
  const CMatrix4 s = slanted.GetMatrixMirror();
  // This last row keeps w at 1. Above it, element (r, c) is 2 n[r] n[c] and the fourth column is 2
  // d n[r], which the next two checks sample.
  EXPECT_EQ(s.GetLine(3), CVector4(0, 0, 0, 1));
  EXPECT_EQ(s(1, 2), 2 * n.y * n.z);
  EXPECT_EQ(s(2, 3), 2 * 0.5f * n.z);
  const CVector3 p(3, -1, 2);
  CVector3 moved = p;
  // Multiplying a CVector3 by the matrix treats it as a point with w = 1, so the plane's d takes
  // part through the fourth column.
  moved *= s;
  CVector3 mirrored = p;
  mirrored -= moved;
  EXPECT_NEAR(slanted.DistanceFromPoint(mirrored), -slanted.DistanceFromPoint(p), 1e-5);
}

TEST(CRay, EndAndLength) {
  // dir runs from the origin to the end and is not a unit vector, so its length is the ray's
  // length: 3, 4, 0 gives 5.
  const CRay ray(CVector3(1, 2, 3), CVector3(3, 4, 0));
  EXPECT_EQ(ray.GetEnd(), CVector3(4, 6, 3));
  EXPECT_EQ(ray.GetLength(), 5.0f);
  const CRay none;
  EXPECT_EQ(none.origin, CVector3(0, 0, 0));
  EXPECT_EQ(none.dir, CVector3(0, 0, 0));
}

TEST(CRay, IntersectTriangleHitsTheFrontFace) {
  const CVector3 v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0); // counter-clockwise seen from +Z
  const CRay down(CVector3(0.25f, 0.25f, 1), CVector3(0, 0, -2));
  float t = -1, u = -1, v = -1;
  // t counts in multiples of dir, not in units of distance: from z = 1 with dir.z = -2 the
  // triangle at z = 0 is reached at t = 0.5.
  ASSERT_TRUE(down.IntersectTriangle(v0, v1, v2, &t, &u, &v));
  EXPECT_EQ(t, 0.5f);
  EXPECT_EQ(u, 0.25f);
  EXPECT_EQ(v, 0.25f);
  EXPECT_TRUE(down.IntersectTriangle(v0, v1, v2, nullptr, nullptr, nullptr))
      << "null outputs skipped";
  float onlyT = 0;
  EXPECT_TRUE(down.IntersectTriangle(v0, v1, v2, &onlyT, nullptr, nullptr));
  EXPECT_EQ(onlyT, 0.5f);

  // Values no hit in this test's triangle would give for u and v, and that t would show if
  // overwritten, so the check after the miss can tell that the outputs were left alone.
  t = u = v = -1;
  EXPECT_FALSE(down.IntersectTriangle(v0, v2, v1, &t, &u, &v)) << "the back face is culled";
  EXPECT_EQ(t, -1.0f) << "nothing written on a miss";
  const CRay away(CVector3(0.25f, 0.25f, 1), CVector3(0, 0, 2));
  EXPECT_FALSE(away.IntersectTriangle(v0, v1, v2, &t, &u, &v)) << "seen from behind";
  const CRay up(CVector3(0.25f, 0.25f, -1), CVector3(0, 0, 2));
  // Swapping v1 and v2 turns the front face towards -Z, so the ray from below now meets it.
  ASSERT_TRUE(up.IntersectTriangle(v0, v2, v1, &t, &u, &v));
  EXPECT_EQ(t, 0.5f);
  EXPECT_EQ(v, 0.25f);

  // t is not limited to the segment: behind the origin and beyond the end are hits too.
  const CRay shortRay(CVector3(0.25f, 0.25f, 4), CVector3(0, 0, -1));
  // Callers who treat the ray as a segment must test 0 <= t <= 1 themselves; this hit at t = 4
  // lies three lengths past the end.
  ASSERT_TRUE(shortRay.IntersectTriangle(v0, v1, v2, &t, nullptr, nullptr));
  EXPECT_EQ(t, 4.0f);
  const CRay behind(CVector3(0.25f, 0.25f, -1), CVector3(0, 0, -1));
  ASSERT_TRUE(behind.IntersectTriangle(v0, v1, v2, &t, nullptr, nullptr));
  EXPECT_EQ(t, -1.0f);
}

TEST(CRay, IntersectTriangleBarycentricBounds) {
  // With legs of length 2, u = x / 2 and v = y / 2, and det is 4. At (1, 1) the undivided U and V
  // are 2 each and add up to det, a hit; at (1.01, 1) u + v is 1.005, a miss.
  const CVector3 v0(0, 0, 0), v1(2, 0, 0), v2(0, 2, 0);
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {
      {0.5f, 0.5f, true},   {0.0f, 0.0f, true}, // a vertex: U = V = 0 passes
      {1.0f, 1.0f, true},                       // on the long edge: U + V = det passes
      {2.0f, 0.0f, true},   {-0.01f, 0.5f, false}, {0.5f, -0.01f, false},
      {1.01f, 1.0f, false}, {2.01f, 0.0f, false},
  };
  for (const Case& c : cases) {
    const CRay ray(CVector3(c.x, c.y, 1), CVector3(0, 0, -1));
    float t, u, v;
    EXPECT_EQ(ray.IntersectTriangle(v0, v1, v2, &t, &u, &v), c.hit) << c.x << ", " << c.y;
  }
  // The hit point is vert0 + u e1 + v e2.
  const CRay ray(CVector3(0.5f, 1.0f, 3), CVector3(0, 0, -1));
  float t, u, v;
  ASSERT_TRUE(ray.IntersectTriangle(v0, v1, v2, &t, &u, &v));
  EXPECT_EQ(u, 0.25f);
  EXPECT_EQ(v, 0.5f);
  EXPECT_EQ(t, 3.0f);
}

TEST(CRay, IntersectTriangleDeterminantThreshold) {
  // With dir (0, 0, -1) and e2 = (0, 1, 0), det is exactly e1.x: the threshold 1e-6f itself
  // passes, the float below it is culled.
  const CRay ray(CVector3(2.5e-7f, 0.25f, 1), CVector3(0, 0, -1));
  // The ray's x of 2.5e-7 is a quarter of the triangle's tiny width, so u and v are about 0.25 and
  // the hit lies well inside. The determinant threshold alone decides the outcome.
  const CVector3 v0(0, 0, 0), v2(0, 1, 0);
  float t = 0;
  EXPECT_TRUE(ray.IntersectTriangle(v0, CVector3(1e-6f, 0, 0), v2, &t, nullptr, nullptr));
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_FALSE(ray.IntersectTriangle(v0, CVector3(std::nextafter(1e-6f, 0.0f), 0, 0), v2, &t,
                                     nullptr, nullptr));
  // Edge-on and degenerate triangles, and a zero direction, have det 0.
  EXPECT_FALSE(
      ray.IntersectTriangle(v0, CVector3(0, 0, 1), CVector3(0, 1, 1), &t, nullptr, nullptr));
  EXPECT_FALSE(ray.IntersectTriangle(v0, v0, v2, &t, nullptr, nullptr));
  const CRay still(CVector3(0.1f, 0.1f, 1), CVector3(0, 0, 0));
  EXPECT_FALSE(still.IntersectTriangle(v0, CVector3(1, 0, 0), v2, &t, nullptr, nullptr));
}

TEST(CRay, IntersectTriangleMissesWhenAnyInputIsNaN) {
  // A hit (t = 0.5, u = v = 0.25) until one coordinate of one input is NaN.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const CVector3 hit[5] = {CVector3(0.25f, 0.25f, 1), CVector3(0, 0, -2), CVector3(0, 0, 0),
                           CVector3(1, 0, 0), CVector3(0, 1, 0)};
  const char* names[5] = {"origin", "dir", "vert0", "vert1", "vert2"};
  float t = -1, u = -1, v = -1;
  ASSERT_TRUE(CRay(hit[0], hit[1]).IntersectTriangle(hit[2], hit[3], hit[4], &t, &u, &v));
  for (int input = 0; input < 5; ++input) {
    for (int axis = 0; axis < 3; ++axis) {
      CVector3 in[5] = {hit[0], hit[1], hit[2], hit[3], hit[4]};
      (axis == 0 ? in[input].x : axis == 1 ? in[input].y : in[input].z) = nan;
      t = u = v = -1;
      EXPECT_FALSE(CRay(in[0], in[1]).IntersectTriangle(in[2], in[3], in[4], &t, &u, &v))
          << names[input] << " coordinate " << axis << " is NaN";
      EXPECT_TRUE(t == -1 && u == -1 && v == -1) << "nothing written on a miss";
    }
  }
}

// Shared volume with the eye at the origin looking along -Z, rebuilt before each test. The angle
// passed is half the opening angle: with 45 degrees and aspect 1 the sides lie at |x| = |y| =
// depth, which makes boundary points easy to work out.
class CFrustumTest : public ::testing::Test {
protected:
  void SetUp() override { frustum.Generate(45, 1, 1, 100); }
  CFrustum frustum;
};

TEST_F(CFrustumTest, PlanesPointInwardsWithUnitNormals) {
  const float k = 0.70710677f;
  // Plane 0 is near and 1 is far, then come left, right, bottom and top. The near plane measures
  // -z - 1, positive beyond depth 1, and the far plane z + 100, positive before depth 100.
  EXPECT_EQ(frustum.planes[0].normal, CVector3(0, 0, -1));
  EXPECT_EQ(frustum.planes[0].d, -1.0f);
  EXPECT_EQ(frustum.planes[1].normal, CVector3(0, 0, 1));
  EXPECT_EQ(frustum.planes[1].d, 100.0f);
  EXPECT_TRUE(Near(frustum.planes[2].normal, CVector3(k, 0, -k), 1e-7));
  EXPECT_TRUE(Near(frustum.planes[3].normal, CVector3(-k, 0, -k), 1e-7));
  EXPECT_TRUE(Near(frustum.planes[4].normal, CVector3(0, k, -k), 1e-7));
  EXPECT_TRUE(Near(frustum.planes[5].normal, CVector3(0, -k, -k), 1e-7));
  for (int i = 2; i < 6; ++i) {
    EXPECT_NEAR(frustum.planes[i].normal.Length(), 1.0f, 1e-7) << "plane " << i;
    EXPECT_EQ(frustum.planes[i].d, 0.0f) << "side planes pass through the eye";
  }
}

TEST_F(CFrustumTest, PointsOnAPlaneAreOutside) {
  struct Case {
    CVector3 p;
    bool visible;
  } cases[] =
      {
          {CVector3(0, 0, -10), true},    {CVector3(0, 0, -1), false},   // on the near plane
          {CVector3(0, 0, -0.5f), false}, {CVector3(0, 0, -100), false}, // on the far plane
          {CVector3(0, 0, -99.9f), true}, {CVector3(0, 0, -101), false},
          {CVector3(20, 0, -10), false},  {CVector3(-9.9f, 0, -10), true},
          {CVector3(0, 10, -10), false},  // on the top plane: |y| = tan(45) * 10
          {CVector3(0, -10, -10), false}, // on the bottom plane
          {CVector3(0, 9.9f, -10), true}, {CVector3(0, 0, 10), false}, // behind the eye
      };
  for (const Case& c : cases)
    EXPECT_EQ(frustum.IsVisiblePoint(c.p), c.visible) << VornTest::Show(c.p);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so a point is dropped when distance <= 0 holds. Rewriting that
  // as a negated distance > 0 would reverse this result.
  EXPECT_TRUE(frustum.IsVisiblePoint(CVector3(nan, nan, nan))) << "a NaN distance rejects nothing";
}

TEST_F(CFrustumTest, MatchesTheProjectionsVolume) {
  // Generate(a) and PerpectiveMatrix(2a) describe the same volume: inside points project into
  // the unit cube (depth 0 to 1), outside points do not.
  CFrustum wide;
  wide.Generate(30, 1.5f, 0.5f, 40);
  const CMatrix4 projection = PerpectiveMatrix(60, 1.5f, 0.5f, 40);
  int inside = 0;
  for (int i = 0; i < 2000; ++i) {
    // The multipliers and prime moduli scatter the samples repeatably, without a random generator.
    // The ranges reach outside the volume on purpose: z runs from -45, past the far plane at 40,
    // up to 0 at the eye.
    const float x = -40 + 80 * ((i * 37) % 101) / 100.0f;
    const float y = -30 + 60 * ((i * 53) % 97) / 96.0f;
    const float z = -45 + 45 * ((i * 71) % 89) / 88.0f;
    CVector4 clip;
    VectorMult(projection, CVector4(x, y, z, 1), clip);
    // w is the depth in front of the eye and is 0 for samples with z = 0. Testing it first makes
    // those count as outside before the quotients are used.
    const bool projected = clip.w > 0 && std::fabs(clip.x / clip.w) < 1 &&
                           std::fabs(clip.y / clip.w) < 1 && clip.z / clip.w > 0 &&
                           clip.z / clip.w < 1;
    const float margin = 1e-3f; // rounding right on a boundary may go either way
    const bool nearBoundary = std::fabs(std::fabs(clip.x / clip.w) - 1) < margin ||
                              std::fabs(std::fabs(clip.y / clip.w) - 1) < margin ||
                              std::fabs(clip.z / clip.w) < margin ||
                              std::fabs(clip.z / clip.w - 1) < margin;
    if (nearBoundary) continue;
    EXPECT_EQ(wide.IsVisiblePoint(CVector3(x, y, z)), projected) << x << ", " << y << ", " << z;
    inside += projected;
  }
  // Without this, a sample that missed the volume entirely would let an IsVisiblePoint that
  // rejects everything pass.
  EXPECT_GT(inside, 50) << "the sample must reach inside the volume";
}

TEST_F(CFrustumTest, OrientedBoxesAreCulledOnlyWhollyOutsideOnePlane) {
  const CVector3 a(-1, -1, -1), b(1, 1, 1);
  CMatrix4 m;
  // TranslateMatrix replaces the previous placement instead of adding to it: the later call with 0
  // must put the box back at the origin, where its nearest face has distance 0 to the near plane.
  m.TranslateMatrix(0, 0, -10);
  EXPECT_TRUE(frustum.IsVisibleOBB(m, a, b));
  m.TranslateMatrix(0, 0, 10);
  EXPECT_FALSE(frustum.IsVisibleOBB(m, a, b)) << "behind the near plane";
  m.TranslateMatrix(0, 0, -1.5f);
  EXPECT_TRUE(frustum.IsVisibleOBB(m, a, b)) << "straddles the near plane";
  m.TranslateMatrix(0, 0, 0);
  EXPECT_FALSE(frustum.IsVisibleOBB(m, a, b)) << "touching the near plane (z = -1) is not inside";
  m.TranslateMatrix(0, 0, -101);
  EXPECT_FALSE(frustum.IsVisibleOBB(m, a, b)) << "its nearest face lies on the far plane";
  m.TranslateMatrix(30, 0, -10);
  EXPECT_FALSE(frustum.IsVisibleOBB(m, a, b)) << "right of the right plane";

  // Conservative: a thin box across the corner of the volume (x + y = 20.5 at depth 10, where the
  // volume is |x|, |y| < 10). Every corner is outside, but each plane sees one of them inside.
  CMatrix4 across = MatrixMult(MyRotateZMatrix(-0.7853982f), ScaleMatrix(3.889f, 0.1f, 0.1f));
  // The half length 3.889 turned by 45 degrees reaches 2.75 along x and y, so the ends lie near
  // (13, 7.5) and (7.5, 13). The first is inside the top plane, the second inside the right one,
  // so no single plane excludes both.
  across.SetTrans(10.25f, 10.25f, -10);
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i pick the sign for x, y and z; i = 5 gives (1, -1, 1).
    CVector3 corner((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    corner *= across;
    EXPECT_FALSE(frustum.IsVisiblePoint(corner)) << "corner " << i << " " << VornTest::Show(corner);
  }
  EXPECT_TRUE(frustum.IsVisibleOBB(across, a, b));

  // The matrix places the box: a scale and a turn move its corners, not just its centre. The
  // long thin box turned by 90 degrees about Y lies along Z and reaches past the near plane.
  CMatrix4 placed = MatrixMult(MyRotateYMatrix(1.5707964f), ScaleMatrix(20, 0.1f, 0.1f));
  // After the turn the half length of 20 lies along Z, so the box spans z = -5 to 35 and passes
  // the near plane at -1. Unturned, as tested next, it spans 14.9 to 15.1, wholly behind the eye.
  placed.SetTrans(0, 0, 15);
  EXPECT_TRUE(frustum.IsVisibleOBB(placed, a, b));
  placed = ScaleMatrix(20, 0.1f, 0.1f);
  placed.SetTrans(0, 0, 15);
  EXPECT_FALSE(frustum.IsVisibleOBB(placed, a, b));

  // The corners may be given in any order.
  m.TranslateMatrix(0, 0, -10);
  EXPECT_TRUE(frustum.IsVisibleOBB(m, b, a));
  EXPECT_EQ(a, CVector3(-1, -1, -1)) << "the corners are not modified";
}

TEST_F(CFrustumTest, OrientedBoxesWithNaNCornersAreKept) {
  // Behind the eye, so the finite box is culled by the near plane. A NaN distance is not outside
  // a plane, as for IsVisiblePoint: a NaN corner passes every plane.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CMatrix4 behind;
  behind.TranslateMatrix(0, 0, 10);
  const CVector3 a(-1, -1, -1), b(1, 1, 1);
  ASSERT_FALSE(frustum.IsVisibleOBB(behind, a, b));
  ASSERT_TRUE(frustum.IsVisiblePoint(CVector3(nan, 0, 10))) << "the rule the box test follows";

  CMatrix4 scaledByNaN = behind;
  scaledByNaN(0, 0) = nan;
  CMatrix4 nanBottomRow = behind;
  nanBottomRow(3, 0) = nan; // not used to place a point: the corners stay finite
  const struct {
    const char* name;
    CMatrix4 m;
    CVector3 a, b;
    bool visible;
  } cases[] = {
      {"a.x is NaN (four corners)", behind, CVector3(nan, -1, -1), b, true},
      {"b.z is NaN (four corners)", behind, a, CVector3(1, 1, nan), true},
      {"both corners NaN", behind, CVector3(nan, nan, nan), CVector3(nan, nan, nan), true},
      {"the matrix scales x by NaN", scaledByNaN, a, b, true},
      {"NaN in the matrix's bottom row", nanBottomRow, a, b, false},
  };
  for (const auto& c : cases) EXPECT_EQ(frustum.IsVisibleOBB(c.m, c.a, c.b), c.visible) << c.name;
}
