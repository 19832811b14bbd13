/*
 * Pins down how the five key types behave when defaulted, copied and compared. Each Filled
 * function builds one sample key, and CheckEquality runs the shared rules on it, handing scratch
 * copies to a lambda that alters one type-specific field at a time. The samples and the lambdas
 * depend on each other: a change must produce a value that compares unequal to the sample, or the
 * check fails even though operator== is right.
 */
#include "math_test_util.h"

#include <cstring>
#include <limits>

using namespace VornCore;

namespace {

// One filled key of each type, with every component distinct, and ways to change one field.
KeyFloat FilledFloat() {
  KeyFloat k;
  k.time = 10, k.value = 1.5f, k.inTangent = -1, k.outTangent = 2;
  // The params run from 0.1 to 0.5 and must stay non-zero: CheckEquality negates each one, and -0
  // would still equal 0.
  for (int i = 0; i < 5; ++i) k.params[i] = 0.1f * (i + 1);
  return k;
}

KeyVector3 FilledVector3() {
  KeyVector3 k;
  k.time = 20, k.value = CVector3(1, 2, 3), k.inTangent = CVector3(4, 5, 6);
  k.outTangent = CVector3(7, 8, 9);
  for (int i = 0; i < 5; ++i) k.params[i] = 0.1f * (i + 1);
  return k;
}

KeyVector4 FilledVector4() {
  KeyVector4 k;
  k.time = 30, k.value = CVector4(1, 2, 3, 4), k.inTangent = CVector3(4, 5, 6);
  k.outTangent = CVector3(7, 8, 9);
  for (int i = 0; i < 5; ++i) k.params[i] = 0.1f * (i + 1);
  return k;
}

KeyQuat FilledQuat() {
  KeyQuat k;
  k.time = 40, k.value = CQuat(0, 0, 0.6f, 0.8f);
  for (int i = 0; i < 5; ++i) k.params[i] = 0.1f * (i + 1);
  return k;
}

KeyScale FilledScale() {
  KeyScale k;
  k.time = 50, k.value = CVector3(1, 2, 3), k.orientation = CQuat(0, 0, 0, 1);
  k.inTangent = CVector3(4, 5, 6), k.outTangent = CVector3(7, 8, 9);
  for (int i = 0; i < 5; ++i) k.params[i] = 0.1f * (i + 1);
  return k;
}

// Checks the rules every key type shares; change(k, i) alters field i of k (i from 0 to
// fields - 1) and nothing else.
template <class Key, class Change>
void CheckEquality(const Key& filled, int fields, Change change) {
  EXPECT_TRUE(Key() == Key()) << "two default keys are equal";
  EXPECT_FALSE(Key() == filled);
  const Key copy(filled);
  EXPECT_TRUE(copy == filled) << "a copy equals its source";
  Key assigned;
  EXPECT_EQ(&(assigned = filled), &assigned);
  EXPECT_TRUE(assigned == filled);
  // Stricter than operator==: memcmp also tells 0 from -0 and covers any padding bytes.
  EXPECT_EQ(std::memcmp(&assigned, &filled, sizeof(Key)), 0) << "a copy has the same bytes";

  Key later = filled;
  // Every key type has time and params, so they are checked here; fields counts only the other
  // members.
  later.time += 1;
  EXPECT_FALSE(later == filled) << "time alone differs";
  for (int p = 0; p < 5; ++p) {
    Key k = filled;
    k.params[p] = -k.params[p];
    EXPECT_FALSE(k == filled) << "params[" << p << "] alone differs";
    k.params[p] = std::numeric_limits<float>::quiet_NaN();
    // Comparing k with itself would wrongly succeed if operator== took a shortcut on equal
    // addresses or equal bytes.
    EXPECT_FALSE(k == k) << "a NaN makes a key unequal to itself";
  }
  for (int i = 0; i < fields; ++i) {
    Key k = filled;
    change(k, i);
    EXPECT_FALSE(k == filled) << "field " << i << " alone differs";
  }
}

} // namespace

TEST(Keys, DefaultKeysAreAllZero) {
  const KeyFloat f;
  EXPECT_EQ(f.time, 0);
  EXPECT_EQ(f.value, 0.0f);
  EXPECT_EQ(f.outTangent, 0.0f);
  for (float p : f.params) EXPECT_EQ(p, 0.0f);
  EXPECT_EQ(KeyQuat().value, CQuat(0, 0, 0, 0)) << "not the identity rotation";
  EXPECT_EQ(KeyScale().value, CVector3(0, 0, 0)) << "not the unit scale";
  EXPECT_EQ(KeyScale().orientation, CQuat(0, 0, 0, 0));
  EXPECT_EQ(KeyVector4().value, CVector4(0, 0, 0, 0));
  EXPECT_EQ(KeyVector4().inTangent, CVector3(0, 0, 0));
  EXPECT_EQ(KeyVector3().outTangent, CVector3(0, 0, 0));
  for (float p : KeyScale().params) EXPECT_EQ(p, 0.0f);
}

TEST(Keys, EqualityComparesEveryFieldExactly) {
  CheckEquality(FilledFloat(), 3, [](KeyFloat& k, int i) {
    // One float step up, from 1.5 to 1.5 + 2^-23, so even a tiny tolerance in the comparison would
    // fail here.
    if (i == 0) k.value = std::nextafter(k.value, 2.0f);
    if (i == 1) k.inTangent = 0;
    if (i == 2) k.outTangent = 0;
  });
  CheckEquality(FilledVector3(), 3, [](KeyVector3& k, int i) {
    if (i == 0) k.value.z = 0;
    if (i == 1) k.inTangent.x = 0;
    if (i == 2) k.outTangent.y = 0;
  });
  CheckEquality(FilledVector4(), 3, [](KeyVector4& k, int i) {
    if (i == 0) k.value.w = 0;
    if (i == 1) k.inTangent.z = 0;
    if (i == 2) k.outTangent.z = 0;
  });
  CheckEquality(FilledQuat(), 1, [](KeyQuat& k, int) { k.value.w = -k.value.w; });
  CheckEquality(FilledScale(), 4, [](KeyScale& k, int i) {
    if (i == 0) k.value.x = 0;
    // The sample orientation is (0, 0, 0, 1), so x has to become 1; writing 0 would change
    // nothing.
    if (i == 1) k.orientation.x = 1;
    if (i == 2) k.inTangent.y = 0;
    if (i == 3) k.outTangent.x = 0;
  });
}

TEST(Keys, SignsOfZeroAndOfQuaternions) {
  KeyFloat a = FilledFloat(), b = FilledFloat();
  a.value = 0.0f, b.value = -0.0f;
  EXPECT_TRUE(a == b) << "0.0 equals -0.0";

  // The same orientation up to sign is still a different key.
  KeyScale s = FilledScale(), t = FilledScale();
  t.orientation = CQuat(0, 0, 0, -1);
  EXPECT_FALSE(s == t);
  KeyQuat q = FilledQuat(), r = FilledQuat();
  // Negates all four components of (0, 0, 0.6, 0.8). The two zeros still compare equal, so z and w
  // make the difference.
  r.value = CQuat(-0.0f, -0.0f, -0.6f, -0.8f);
  EXPECT_FALSE(q == r);
}
