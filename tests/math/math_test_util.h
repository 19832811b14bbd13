// Printing and comparison helpers for the math tests.
#pragma once

#include <VornCore/VornCore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

namespace VornCore {

// GoogleTest finds PrintTo through the namespace of its argument, so these overloads have to stay
// in VornCore to appear in failure messages.
inline void PrintTo(const CVector2& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const CVector3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const CVector4& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const CQuat& q, std::ostream* os) {
  *os << "quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const CMatrix4& m, std::ostream* os) {
  *os << "\n";
  // Prints by row through m(r, c); walking the array m.m in order would show the transpose, since
  // storage is by columns.
  for (int r = 0; r < 4; ++r)
    *os << "  [" << m(r, 0) << ", " << m(r, 1) << ", " << m(r, 2) << ", " << m(r, 3) << "]\n";
}

} // namespace VornCore

namespace VornTest {

// The unit roundoff of single precision, 2^-24: one correctly rounded float operation is off by at
// most this much relative to its exact result.
constexpr double kU = 1.0 / 16777216.0;

// Uniform floats from a seeded engine: the same sequence on every host.
class RandomFloats {
public:
  explicit RandomFloats(uint32_t seed) : m_engine(seed) {}
  float Uniform(float lo, float hi) {
    // The engine yields 0 to 2^32 - 1, so the quotient lies in [0, 1): for the range -1 to 1, a
    // draw of 2^31 gives -1 + 2 * 0.5 = 0. The final cast rounds, so hi itself can come out. The
    // standard leaves the algorithm of uniform_real_distribution open, while this arithmetic is
    // spelled out.
    return static_cast<float>(lo + (hi - lo) * (m_engine() / 4294967296.0));
  }
  // Takes one draw from the engine that Uniform also uses, so adding or removing a call shifts all
  // later values.
  uint32_t Next() { return static_cast<uint32_t>(m_engine()); }

private:
  std::mt19937 m_engine;
};

template <class T> std::string Show(const T& value) {
  std::ostringstream os;
  // The qualified call turns off argument-dependent lookup, so an overload for a new type must be
  // declared above this template.
  VornCore::PrintTo(value, &os);
  return os.str();
}

inline ::testing::AssertionResult Near(const VornCore::CVector3& actual,
                                       const VornCore::CVector3& expected, double tolerance) {
  // The distance is the largest difference in a single component, not a length: (1, 2, 3) against
  // (1, 2.5, 3.25) gives 0.5. The tolerance is absolute and inclusive.
  const double d =
      std::fmax(std::fabs(actual.x - expected.x),
                std::fmax(std::fabs(actual.y - expected.y), std::fabs(actual.z - expected.z)));
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Show(actual) << " differs from " << Show(expected)
                                       << " by " << d << " (tolerance " << tolerance << ")";
}

inline ::testing::AssertionResult Near(const VornCore::CVector4& actual,
                                       const VornCore::CVector4& expected, double tolerance) {
  double d = 0;
  for (int i = 0; i < 4; ++i) d = std::fmax(d, std::fabs(actual[i] - expected[i]));
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Show(actual) << " differs from " << Show(expected)
                                       << " by " << d << " (tolerance " << tolerance << ")";
}

inline ::testing::AssertionResult Near(const VornCore::CQuat& actual,
                                       const VornCore::CQuat& expected, double tolerance) {
  // Signs count: (0, 0, 0, 1) and (0, 0, 0, -1) are 2 apart although they describe the same
  // rotation, so expected values need the matching sign.
  const double d =
      std::fmax(std::fmax(std::fabs(actual.x - expected.x), std::fabs(actual.y - expected.y)),
                std::fmax(std::fabs(actual.z - expected.z), std::fabs(actual.w - expected.w)));
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Show(actual) << " differs from " << Show(expected)
                                       << " by " << d << " (tolerance " << tolerance << ")";
}

inline ::testing::AssertionResult Near(const VornCore::CMatrix4& actual,
                                       const VornCore::CMatrix4& expected, double tolerance) {
  double d = 0;
  // One absolute tolerance covers all 16 elements, so large translations are held to the same
  // bound as rotation elements near 1.
  for (int i = 0; i < 16; ++i) d = std::fmax(d, std::fabs(actual.m[i] - expected.m[i]));
  if (d <= tolerance) return ::testing::AssertionSuccess();
  // No spaces around the words, because a printed matrix starts and ends with a line break.
  return ::testing::AssertionFailure() << Show(actual) << "differs from" << Show(expected) << "by "
                                       << d << " (tolerance " << tolerance << ")";
}

// Bitwise identity of floats, so that -0 and NaN payloads count.
inline bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace VornTest
