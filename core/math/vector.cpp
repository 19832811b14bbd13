#include <VornCore/matrix.h>
#include <VornCore/vector.h>

#include "math_constants.h"
#include "vector_products.h"

#include <cmath>

namespace VornCore {

namespace {

// Vectors shorter than this keep their components when normalised (compared in double).
constexpr double kNormalizeThreshold = 0.000001;

inline float NormalizeDivisor(float length) {
  const double l = length;
  return (l > -kNormalizeThreshold && l < kNormalizeThreshold) ? 1.0f : length;
}

// Integer lengths: the squares summed in double are exact while the sum fits in 32 bits (each
// square and partial sum is an integer below 2^53), so within that range this is the 32-bit sum
// converted to double; beyond it the result is still the true length up to rounding.
inline double Square(int32_t c) { return static_cast<double>(c) * static_cast<double>(c); }
inline float IntegerLength(double sum) { return static_cast<float>(std::sqrt(sum)); }

} // namespace

float CVector2::SqLength() const { return x * x + y * y; }
float CVector2::Length() const { return detail::RoundedSqrt(SqLength()); }
CVector2& CVector2::Normalize() {
  const float divisor = NormalizeDivisor(Length());
  x /= divisor;
  y /= divisor;
  return *this;
}

float CVector2i::Length() const { return IntegerLength(Square(x) + Square(y)); }

float CVector3::SqLength() const { return x * x + y * y + z * z; }
float CVector3::Length() const { return detail::RoundedSqrt(SqLength()); }
CVector3& CVector3::Normalize() {
  const float divisor = NormalizeDivisor(Length());
  x /= divisor;
  y /= divisor;
  z /= divisor;
  return *this;
}

float CVector3i::Length() const { return IntegerLength(Square(x) + Square(y) + Square(z)); }

float CVector4::SqLength() const { return x * x + y * y + z * z + w * w; }
float CVector4::Length() const { return detail::RoundedSqrt(SqLength()); }
CVector4& CVector4::Normalize() {
  const float divisor = NormalizeDivisor(Length());
  x /= divisor;
  y /= divisor;
  z /= divisor;
  w /= divisor;
  return *this;
}

float CVector4i::Length() const {
  return IntegerLength(Square(x) + Square(y) + Square(z) + Square(w));
}

// Written out in the order the header states; the library is built without contraction, so no
// product is fused into a sum.
float Dot(const CVector2& a, const CVector2& b) { return a.x * b.x + a.y * b.y; }
float Dot(const CVector3& a, const CVector3& b) { return detail::DotProduct(a, b); }
float Dot(const CVector4& a, const CVector4& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

CVector3 Cross(const CVector3& a, const CVector3& b) { return detail::CrossProduct(a, b); }

namespace {
// The difference, the product and the sum as separate float operations (no contraction here).
template <class V> V Interpolate(const V& a, const V& b, float t) {
  V step = b;
  step -= a;
  step *= t;
  V result = a;
  return result += step;
}
} // namespace

CVector2 Lerp(const CVector2& a, const CVector2& b, float t) { return Interpolate(a, b, t); }
CVector3 Lerp(const CVector3& a, const CVector3& b, float t) { return Interpolate(a, b, t); }
CVector4 Lerp(const CVector4& a, const CVector4& b, float t) { return Interpolate(a, b, t); }

} // namespace VornCore
