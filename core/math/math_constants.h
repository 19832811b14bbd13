// Constants and rounding helpers shared by the math sources (private to the library).
//
// The C library's double-precision functions are used throughout and their results rounded to
// float, so that every host with a correctly rounding libm gives the same bits.
#pragma once

#include <cmath>

namespace VornCore {
namespace detail {

// pi / 180 and 180 / pi rounded to single precision.
constexpr float kDegToRad = 0.01745329238474369f;
constexpr float kRadToDeg = 57.295780181884766f;
// pi / 2 rounded to single precision, and 90 degrees as the extractors report it.
constexpr float kHalfPi = 1.5707963705062866f;
constexpr float kRightAngleDegrees = kHalfPi * kRadToDeg;
// 0.99999 rounded to single precision: how close to +-1 the pole element of a unit column must be
// for the Euler extractors to treat the rotation as a pole case.
constexpr float kPoleFactor = 0.9999899864196777f;

inline float RoundedSqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
inline float RoundedSin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
inline float RoundedCos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float RoundedTan(float a) { return static_cast<float>(std::tan(static_cast<double>(a))); }
inline float RoundedAsin(float v) { return static_cast<float>(std::asin(static_cast<double>(v))); }
inline float RoundedAcos(float v) { return static_cast<float>(std::acos(static_cast<double>(v))); }
inline float RoundedAtan2(float a, float b) {
  return static_cast<float>(std::atan2(static_cast<double>(a), static_cast<double>(b)));
}

// Degrees to radians, each product rounded to float.
inline float ToRadians(float degrees) { return degrees * kDegToRad; }

} // namespace detail
} // namespace VornCore
