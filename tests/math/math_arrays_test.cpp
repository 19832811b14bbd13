// The exported arrays of math values and keys: exact element equality and default slots.
#include "math_test_util.h"

#include <limits>

using namespace VornCore;

TEST(ArrayOfMathValues, FindsElementsByExactEquality) {
  Array<CVector3> points;
  points.Add(CVector3(1, 2, 3)).Add(CVector3(0.0f, 5, 6)).Add(CVector3(1, 2, 3));
  EXPECT_EQ(points.Find(CVector3(1, 2, 3)), 0) << "the lowest position";
  EXPECT_EQ(points.Find(CVector3(-0.0f, 5, 6)), 1) << "-0 equals 0";
  // Floats near 3 are 2^-22 apart, about 2.4e-7, so this literal lands two steps above 3 and is a
  // different value.
  EXPECT_EQ(points.Find(CVector3(1, 2, 3.0000005f)), -1) << "no tolerance";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  points.AddUnique(CVector3(nan, 0, 0)).AddUnique(CVector3(nan, 0, 0));
  EXPECT_EQ(points.Size(), 5) << "a NaN element is never found, so AddUnique appends it every time";
  EXPECT_EQ(points.Find(CVector3(nan, 0, 0)), -1);
  // The match is the element at position 1, so the size drops from 5 to 4.
  EXPECT_TRUE(points.Delete(CVector3(0, 5, 6)));
  EXPECT_EQ(points.Size(), 4);

  Array<CUV> uvs;
  uvs.Add(CUV(0.5f, 0.25f));
  EXPECT_TRUE(uvs.Contains(CUV(0.5f, 0.25f), nullptr));
  EXPECT_FALSE(uvs.Contains(CUV(0.25f, 0.5f), nullptr));

  Array<CVector4> a, b;
  a.Add(CVector4(1, 2, 3, 4));
  b.Add(CVector4(1, 2, 3, 4)).Add(CVector4(5, 6, 7, 8));
  // Here a has one element and b has two, so a true result does not imply equal sizes. Once a has
  // two elements as well, 8.5 against 8 decides.
  EXPECT_TRUE(a == b) << "a prefix of the other array";
  a.Add(CVector4(5, 6, 7, 8.5f));
  EXPECT_FALSE(a == b);
}

TEST(ArrayOfMathValues, SlotsMadeByGrowthAreDefaultValues) {
  Array<CMatrix4> matrices;
  matrices.ForceNewSize(3);
  // Asking for 3 leaves room for 4. The loop below runs to SizeMax, so it also checks slot 3,
  // beyond the requested size.
  EXPECT_EQ(matrices.SizeMax(), 4);
  for (int i = 0; i < matrices.SizeMax(); ++i)
    EXPECT_EQ(matrices.GetEntries()[i], CMatrix4()) << "slot " << i << " is an identity matrix";
  Array<CVector3> vectors;
  vectors.ForceNewSize(2);
  EXPECT_EQ(vectors[1], CVector3(0, 0, 0));
  Array<KeyQuat> keys;
  keys.ForceNewSize(1);
  EXPECT_EQ(keys[0].value, CQuat(0, 0, 0, 0));

  const CMatrix4 turn = MyRotateZMatrix(0.5f);
  matrices[1] = turn;
  Array<CMatrix4> copy(matrices);
  // Slot 1 differs from the identity in its neighbours, so a copy that only made default slots
  // would fail, and Find has to pass over slot 0.
  EXPECT_EQ(copy[1], turn);
  EXPECT_EQ(copy.Find(turn), 1);
}

TEST(ArrayOfKeys, FindComparesTheWholeKey) {
  Array<KeyFloat> track;
  KeyFloat first;
  first.time = 10, first.value = 2.5f;
  KeyFloat second = first;
  second.time = 20;
  track.Add(first).Add(second);
  KeyFloat probe = first;
  probe.time = 30;
  EXPECT_EQ(track.Find(probe), -1) << "same value, other time: not found";
  EXPECT_EQ(track.Find(second), 1);
  probe = first;
  // The last parameter is 0 in both stored keys, so a comparison that stopped before it would
  // report position 0.
  probe.params[4] = 1.0f;
  EXPECT_EQ(track.Find(probe), -1) << "one parameter differs";

  Array<KeyScale> scales;
  KeyScale direct;
  direct.orientation = CQuat(0, 0, 0, 1);
  scales.AddUnique(direct);
  KeyScale flipped = direct;
  flipped.orientation = CQuat(0, 0, 0, -1);
  scales.AddUnique(flipped);
  EXPECT_EQ(scales.Size(), 2) << "q and -q are different keys";

  Array<KeyVector3> v3;
  Array<KeyVector4> v4;
  Array<KeyQuat> q;
  // Default keys contain no NaN, so each one is found again at position 0.
  v3.Add(KeyVector3());
  v4.Add(KeyVector4());
  q.Add(KeyQuat());
  EXPECT_EQ(v3.Find(KeyVector3()), 0);
  EXPECT_EQ(v4.Find(KeyVector4()), 0);
  EXPECT_EQ(q.Find(KeyQuat()), 0);
}
