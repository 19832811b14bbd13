// The batch products TransformPoints and TransformVectors against the product of one element at a
// time: the same bits for every element, whatever the count, the values or the place of the
// output.
#include "math_test_util.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace VornCore;
using VornTest::SameBits;

namespace {

typedef std::numeric_limits<float> Limits;

// Values that take the rare paths of float arithmetic: zeros of both signs, denormals, the
// extremes, infinities and NaNs.
const float kSpecial[] = {0.0f,
                          -0.0f,
                          Limits::denorm_min(),
                          -Limits::denorm_min(),
                          1e-39f,
                          -3e-40f,
                          Limits::min(),
                          Limits::max(),
                          -Limits::max(),
                          Limits::infinity(),
                          -Limits::infinity(),
                          Limits::quiet_NaN(),
                          -Limits::quiet_NaN(),
                          1.0f,
                          -1.0f};
constexpr int kSpecialCount = sizeof kSpecial / sizeof kSpecial[0];

// Counts around the groups of four the points are taken in, and one of many groups.
const int kCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 64, 1001};

class Random : public VornTest::RandomFloats {
public:
  using RandomFloats::RandomFloats;

  // An ordinary value, or a special one about once in `oneIn` draws.
  float Value(int oneIn) {
    if (Next() % static_cast<uint32_t>(oneIn) == 0)
      return kSpecial[Next() % static_cast<uint32_t>(kSpecialCount)];
    return Uniform(-100, 100);
  }
  // A general matrix (row 3 too); special elements in about one matrix of four.
  CMatrix4 Matrix() {
    CMatrix4 m;
    const bool special = Next() % 4 == 0;
    for (float& e : m.m) e = special ? Value(6) : Uniform(-10, 10);
    return m;
  }
  void Fill(CVector3& v) { v = CVector3(Value(5), Value(5), Value(5)); }
  void Fill(CVector4& v) { v = CVector4(Value(5), Value(5), Value(5), Value(5)); }
};

// Bit for bit, except that any NaN matches any NaN: which payload survives when two NaNs meet in a
// product or a sum is the compiler's choice (it may swap the operands), in the single-element
// operator as well.
bool SameResult(float a, float b) { return SameBits(a, b) || (std::isnan(a) && std::isnan(b)); }
bool SameResult(const CVector3& a, const CVector3& b) {
  return SameResult(a.x, b.x) && SameResult(a.y, b.y) && SameResult(a.z, b.z);
}
bool SameResult(const CVector4& a, const CVector4& b) {
  return SameResult(a.x, b.x) && SameResult(a.y, b.y) && SameResult(a.z, b.z) &&
         SameResult(a.w, b.w);
}
bool Identical(const CVector3& a, const CVector3& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
bool Identical(const CVector4& a, const CVector4& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

void Batch(const CMatrix4& m, const CVector3* in, CVector3* out, int count) {
  TransformPoints(m, in, out, count);
}
void Batch(const CMatrix4& m, const CVector4* in, CVector4* out, int count) {
  TransformVectors(m, in, out, count);
}

// What the elements past the end of the output hold: no product of the tests yields it.
void Untouched(CVector3& v) { v = CVector3(12345.678f, -0.0f, 0.0f); }
void Untouched(CVector4& v) { v = CVector4(12345.678f, -0.0f, 0.0f, -1.0f); }
template <class V> V Untouched() {
  V v;
  Untouched(v);
  return v;
}

constexpr int kGuard = 5;

// Over seeded random matrices and elements, for every count: the batch into another array and in
// place gives each element's own product, reads nothing but the input and writes nothing past
// `count` elements.
template <class V> void CheckAgainstEachElement(uint32_t seed) {
  Random random(seed);
  for (int round = 0; round < 40; ++round) {
    const CMatrix4 m = random.Matrix();
    for (const int count : kCounts) {
      std::vector<V> in(static_cast<size_t>(count));
      for (V& v : in) random.Fill(v);
      std::vector<V> expected = in;
      for (V& v : expected) v *= m;
      const std::vector<V> original = in;

      std::vector<V> out(static_cast<size_t>(count + kGuard), Untouched<V>());
      Batch(m, in.data(), out.data(), count);
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(SameResult(out[size_t(i)], expected[size_t(i)]))
            << "element " << i << " of " << count << ": " << VornTest::Show(out[size_t(i)])
            << " vs " << VornTest::Show(expected[size_t(i)]) << " for "
            << VornTest::Show(in[size_t(i)]) << " by" << VornTest::Show(m);
      for (int i = count; i < count + kGuard; ++i)
        ASSERT_TRUE(Identical(out[size_t(i)], Untouched<V>())) << "written past " << count;
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(Identical(in[size_t(i)], original[size_t(i)])) << "input " << i << " changed";

      std::vector<V> inPlace = in;
      Batch(m, inPlace.data(), inPlace.data(), count);
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(SameResult(inPlace[size_t(i)], expected[size_t(i)]))
            << "in place, element " << i << " of " << count;
    }
  }
}

// Nothing is read or written: null arrays are never touched, real ones keep their values.
template <class V> void CheckNothingDoneBelowOne() {
  const CMatrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  std::vector<V> in(4), out(4, Untouched<V>());
  for (const int count : {0, -1, -4, INT_MIN}) {
    Batch(m, static_cast<const V*>(nullptr), static_cast<V*>(nullptr), count);
    Batch(m, in.data(), out.data(), count);
    for (const V& v : out) ASSERT_TRUE(Identical(v, Untouched<V>())) << "count " << count;
  }
}

} // namespace

TEST(TransformPoints, EveryPointIsItsOwnPointProduct) { CheckAgainstEachElement<CVector3>(3001); }

TEST(TransformVectors, EveryVectorIsItsOwnProduct) { CheckAgainstEachElement<CVector4>(3002); }

TEST(TransformPoints, CountBelowOneDoesNothing) {
  CheckNothingDoneBelowOne<CVector3>();
  CheckNothingDoneBelowOne<CVector4>();
}

TEST(TransformPoints, ExactResultsOfOrdinaryTransforms) {
  // A move and a turn, with results exact in float: row 3 of the matrix plays no part for points,
  // and w scales the translation for vectors.
  CMatrix4 m(0, -1, 0, 10, //
             1, 0, 0, 20,  //
             0, 0, 2, 30,  //
             7, 7, 7, 7);
  const CVector3 points[5] = {CVector3(1, 2, 3), CVector3(-1, 0, 0.5f), CVector3(0, 0, 0),
                              CVector3(4, 4, 4), CVector3(-2, 8, -1)};
  CVector3 placed[5];
  TransformPoints(m, points, placed, 5);
  EXPECT_EQ(placed[0], CVector3(8, 21, 36));
  EXPECT_EQ(placed[1], CVector3(10, 19, 31));
  EXPECT_EQ(placed[2], CVector3(10, 20, 30));
  EXPECT_EQ(placed[3], CVector3(6, 24, 38));
  EXPECT_EQ(placed[4], CVector3(2, 18, 28)) << "the fifth point, past the group of four";

  CVector4 vectors[3] = {CVector4(1, 2, 3, 0), CVector4(1, 2, 3, 1), CVector4(1, 2, 3, 2)};
  TransformVectors(m, vectors, vectors, 3);
  EXPECT_EQ(vectors[0], CVector4(-2, 1, 6, 42)) << "w = 0: a direction, not moved";
  EXPECT_EQ(vectors[1], CVector4(8, 21, 36, 49));
  EXPECT_EQ(vectors[2], CVector4(18, 41, 66, 56));
}
