#include "math_test_util.h"

#include <limits>

using namespace VornCore;
using VornTest::Near;

namespace {

CVector3 Transformed(const CMatrix4& m, CVector3 p) {
  p *= m;
  return p;
}

} // namespace

TEST(CPRS, NewTransformIsIdentity) {
  CPRS prs;
  EXPECT_TRUE(prs.dirty);
  EXPECT_EQ(prs.GetPos(), CVector3(0, 0, 0));
  EXPECT_EQ(prs.GetAng(), CVector3(0, 0, 0));
  EXPECT_EQ(prs.GetScale(), CVector3(1, 1, 1));
  EXPECT_EQ(prs.GetHandSide(), HAND_SIDE_DIRECT);
  EXPECT_EQ(prs.GetMatrix(), CMatrix4());
  EXPECT_EQ(prs.GetRotMatrix(), CMatrix4());
  EXPECT_FALSE(prs.dirty) << "reading a matrix rebuilds and clears the flag";
  EXPECT_EQ(static_cast<int>(HAND_SIDE_DIRECT), 1);
  EXPECT_EQ(static_cast<int>(HAND_SIDE_MIRRORED), -1);
}

TEST(CPRS, MatrixIsTranslationRotationScale) {
  CPRS prs;
  prs.SetPos(1, 2, 3);
  EXPECT_EQ(prs.GetMatrix().GetColumn(3), CVector4(1, 2, 3, 1));
  EXPECT_EQ(prs.GetRotMatrix(), CMatrix4()) << "the position stays out of the rotation";

  // Y by 90 degrees and scale 2: (1, 0, 0) -> (2, 0, 0) -> (0, 0, -2) -> + position.
  CPRS turned;
  turned.SetAng(0, 90, 0);
  turned.SetScale(2, 2, 2);
  EXPECT_TRUE(Near(Transformed(turned.GetMatrix(), CVector3(1, 0, 0)), CVector3(0, 0, -2), 1e-6));
  turned.SetPos(CVector3(10, 0, 0));
  EXPECT_TRUE(Near(Transformed(turned.GetMatrix(), CVector3(1, 0, 0)), CVector3(10, 0, -2), 1e-6));

  // The scale acts along the object's own axes, before the rotation.
  CPRS stretched;
  stretched.SetAng(0, 0, 90);
  stretched.SetScale(3, 1, 1);
  EXPECT_TRUE(Near(Transformed(stretched.GetMatrix(), CVector3(1, 0, 0)), CVector3(0, 3, 0), 1e-6));
  EXPECT_TRUE(
      Near(Transformed(stretched.GetMatrix(), CVector3(0, 1, 0)), CVector3(-1, 0, 0), 1e-6));

  // The rotation is Ry(y) * Rx(x) * Rz(z) of the angles in radians.
  CPRS general;
  general.SetAng(CVector3(10, -20, 30));
  general.SetScale(CVector3(1, 2, -3));
  general.SetPos(4, 5, 6);
  const float d = 0.01745329238474369f;
  CMatrix4 rotation;
  rotation.RotateYXZMatrix(10 * d, -20 * d, 30 * d);
  EXPECT_EQ(general.GetRotMatrix(), rotation);
  CMatrix4 expected = MatrixMult(rotation, ScaleMatrix(1, 2, -3));
  expected.SetTrans(4, 5, 6);
  EXPECT_EQ(general.GetMatrix(), expected);
}

TEST(CPRS, HandSideFollowsTheSignOfTheScaleProduct) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    CVector3 scale;
    HAND_SIDE expected;
  } cases[] = {
      {CVector3(-1, 1, 1), HAND_SIDE_MIRRORED},
      {CVector3(-1, -1, 1), HAND_SIDE_DIRECT},
      {CVector3(-1, -1, -1), HAND_SIDE_MIRRORED},
      {CVector3(0, 1, 1), HAND_SIDE_DIRECT},  // zero is not negative
      {CVector3(0, -1, 1), HAND_SIDE_DIRECT}, // -0 is not less than 0 either
      {CVector3(nan, -1, 1), HAND_SIDE_DIRECT},
      {CVector3(1e-30f, -1e-30f, 1e-30f), HAND_SIDE_DIRECT}, // the product underflows to -0
      {CVector3(2, 3, 4), HAND_SIDE_DIRECT},
  };
  for (const Case& c : cases) {
    CPRS prs;
    prs.SetScale(c.scale);
    EXPECT_EQ(prs.GetHandSide(), c.expected) << VornTest::Show(c.scale);
  }

  CPRS uniform;
  uniform.SetScale(-2.0f);
  EXPECT_EQ(uniform.GetScale(), CVector3(-2, -2, -2));
  EXPECT_EQ(uniform.GetHandSide(), HAND_SIDE_MIRRORED);

  CPRS added;
  added.AddScale(-3.0f);
  EXPECT_EQ(added.GetScale(), CVector3(-2, -2, -2));
  EXPECT_EQ(added.GetHandSide(), HAND_SIDE_MIRRORED);
  added.AddScale(CVector3(3, 0, 0));
  EXPECT_EQ(added.GetHandSide(), HAND_SIDE_DIRECT);
  added.AddScale(0, 0, 4);
  EXPECT_EQ(added.GetScale(), CVector3(1, -2, 2));
  EXPECT_EQ(added.GetHandSide(), HAND_SIDE_MIRRORED);

  // Writing through GetScale does not update the hand side.
  CPRS direct;
  direct.GetScale().x = -1;
  EXPECT_EQ(direct.GetHandSide(), HAND_SIDE_DIRECT);
}

TEST(CPRS, MatricesAreRebuiltOnlyAfterAChange) {
  CPRS prs;
  prs.SetPos(1, 2, 3);
  EXPECT_EQ(prs.GetMatrix().GetTrans(), CVector3(1, 2, 3));

  // Writing through the reference marks nothing: the old translation stays.
  prs.GetPos() = CVector3(7, 8, 9);
  EXPECT_FALSE(prs.dirty);
  EXPECT_EQ(prs.GetMatrix().GetTrans(), CVector3(1, 2, 3));
  prs.GetAng().y = 90;
  EXPECT_EQ(prs.GetRotMatrix(), CMatrix4());

  // Any setter brings it up to date, even one that changes nothing.
  prs.SetAng(prs.GetAng());
  EXPECT_TRUE(prs.dirty);
  EXPECT_EQ(prs.GetMatrix().GetTrans(), CVector3(7, 8, 9));
  EXPECT_TRUE(Near(Transformed(prs.GetRotMatrix(), CVector3(0, 0, 1)), CVector3(1, 0, 0), 1e-6));

  // While up to date, CreateMatrix does not touch the matrices.
  prs.matrix(3, 0) = 42;
  prs.CreateMatrix();
  EXPECT_EQ(prs.GetMatrix()(3, 0), 42.0f);
  prs.AddPos(1, 0, 0);
  EXPECT_EQ(prs.GetMatrix()(3, 0), 0.0f);
}

TEST(CPRS, AddersAccumulateWithoutWrapping) {
  CPRS prs;
  prs.AddAng(0, 350, 0);
  prs.AddAng(CVector3(0, 20, 0));
  EXPECT_EQ(prs.GetAng(), CVector3(0, 370, 0));
  prs.AddPos(1, 2, 3);
  prs.AddPos(CVector3(1, 1, 1));
  EXPECT_EQ(prs.GetPos(), CVector3(2, 3, 4));
  EXPECT_TRUE(prs.dirty);
  prs.SetPos(CVector3(-1, -1, -1));
  EXPECT_EQ(prs.GetPos(), CVector3(-1, -1, -1));
}

TEST(CPRS, MoveInSelfAxisFollowsTheRotationNotTheScale) {
  CPRS prs;
  prs.SetAng(0, 90, 0);
  prs.SetScale(5);
  prs.SetPos(1, 1, 1);
  const CVector3 forward(0, 0, 1);
  prs.MoveInSelfAxis(forward);
  EXPECT_TRUE(Near(prs.GetPos(), CVector3(2, 1, 1), 1e-6));
  EXPECT_TRUE(prs.dirty);
  EXPECT_TRUE(Near(prs.GetMatrix().GetTrans(), CVector3(2, 1, 1), 1e-6));
  EXPECT_EQ(forward, CVector3(0, 0, 1));
}

TEST(CPRS, RotateInSelfAxisTurnsInTheObjectsFrame) {
  CPRS fresh;
  fresh.RotateInSelfAxis(CVector3(0, 0, 90));
  EXPECT_TRUE(Near(fresh.GetAng(), CVector3(0, 0, 90), 1e-4));
  EXPECT_TRUE(fresh.dirty);

  // The turn about the object's own Z comes after its Y turn of 90 degrees.
  CPRS turned;
  turned.SetAng(0, 90, 0);
  turned.RotateInSelfAxis(CVector3(0, 0, 90));
  EXPECT_TRUE(Near(turned.GetAng(), CVector3(0, 90, 90), 1e-4));

  // 90 about X reaches the pole of the extractor: reported as (90, 0, 0).
  CPRS pole;
  pole.RotateInSelfAxis(CVector3(90, 0, 0));
  EXPECT_TRUE(Near(pole.GetAng(), CVector3(90, 0, 0), 1e-4));
  EXPECT_EQ(pole.GetAng().z, 0.0f);

  // The new angles come back normalised to the extractor's ranges.
  CPRS wrapped;
  wrapped.SetAng(0, 350, 0);
  wrapped.RotateInSelfAxis(CVector3(0, 20, 0));
  EXPECT_TRUE(Near(wrapped.GetAng(), CVector3(0, 10, 0), 1e-3));

  // The rebuilt rotation equals the old rotation followed (inside) by the turn.
  CPRS general;
  general.SetAng(20, -30, 40);
  const CMatrix4 before = general.GetRotMatrix();
  general.RotateInSelfAxis(CVector3(-10, 15, 5));
  CMatrix4 turn;
  const float d = 0.01745329238474369f;
  turn.RotateYXZMatrix(-10 * d, 15 * d, 5 * d);
  EXPECT_TRUE(Near(general.GetRotMatrix(), MatrixMult(before, turn), 2e-6));
}

TEST(CPRS, CopiesCarryEveryField) {
  CPRS a;
  a.SetPos(1, 2, 3);
  a.SetScale(-1, 2, 2);
  a.GetMatrix();
  a.SetAng(4, 5, 6); // dirty again, matrices from before
  const CPRS b(a);
  EXPECT_TRUE(b.dirty);
  EXPECT_EQ(b.matrix, a.matrix);
  EXPECT_EQ(b.handSide, HAND_SIDE_MIRRORED);
  CPRS c;
  c = a;
  EXPECT_EQ(c.GetMatrix(), a.GetMatrix());
  EXPECT_EQ(c.ang, CVector3(4, 5, 6));
}
