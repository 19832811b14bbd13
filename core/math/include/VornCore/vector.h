// Vectors and texture coordinates: CVector2, CVector3, CVector4 (32-bit floats), their integer
// twins CVector2i, CVector3i, CVector4i (signed 32-bit) and the texture coordinate pair CUV.
//
// These are plain values: no base class, no virtual function, no heap memory. Each holds its
// components contiguously in the order x, y, z, w (u, v for CUV) and nothing else, because arrays
// and the storage buffer copy them as raw blocks of components. CVector2 and CUV share one layout,
// and so do CVector4 and CQuat.
//
// Unlike most vector libraries:
// - the binary operators (a + b, -a, v * f, f * v, v / f) are built on the compound ones and
//   round exactly as they do; both operands must be of one type (no CVector4 turned into a
//   CVector3 behind the caller's back), and the integer vectors have no division;
// - a default-constructed vector is all zeros, a default-constructed CMatrix4 is the identity;
// - CVector3 *= CMatrix4 treats the vector as a point (w = 1) and never divides by w;
// - assigning a CVector3 to a CVector4 sets w to 0 (a direction), and CVector4 -> CVector3 drops w;
// - equality is exact, component by component: 0.0 equals -0.0 and a NaN equals nothing (so a
//   vector holding a NaN is != itself);
// - v * w and v / w of two float vectors are component by component; there is no v * m (vectors
//   are columns: m * v);
// - Normalize leaves vectors shorter than 1e-6 unchanged instead of dividing by (nearly) zero.
//
// Rounding: every stored result is a 32-bit float. Lengths sum the squares in float, then take the
// double-precision square root and round it to float, so results are the same on every host. The
// functions whose rounding could be changed by the caller's compiler flags (sums of products) are
// defined out of line in the library, built without contraction into fused multiply-adds, except
// the point and vector products with a CMatrix4: those are inline (a loop over a mesh's points
// must not pay a call per point) and written so that the caller's compiler cannot fuse them
// either, whatever its flags short of -ffast-math; they give the library's bits everywhere (see
// <VornCore/matrix.h>). On 32-bit x86 the library does float arithmetic in SSE2; a caller there
// gets the same results from the other inline members only when built with -msse2 -mfpmath=sse
// too (x87 code may keep intermediate results in extended precision).
//
// Integer arithmetic wraps modulo 2^32 (two's complement) instead of overflowing.
#pragma once

#include <VornCore/export.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

// The point products are inline, yet callers built against headers in which they were not still
// call them by their exported names: the library emits one copy of each and exports it. Callers
// see them as any other inline member (GCC for Windows would ignore dllimport on an inline
// function, with a warning).
#if defined(VornCore_EXPORTS)
#define VORN_CORE_INLINE_API VORN_CORE_API
#else
#define VORN_CORE_INLINE_API
#endif

namespace VornCore {

class CMatrix4;
class CUV;
class CVector4;
class CVector4i;

namespace detail {
// 32-bit integer arithmetic that wraps on overflow, as the hardware does, without the undefined
// behaviour of signed overflow in C++.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Component i of a vector, 0 = x ... 3 = w; any index past the last component's selects the last
// one (w, z or y), so that no index reads outside the object.
template <class V> auto& Component(V& v, int i) {
  switch (i) {
  case 0:
    return v.x;
  case 1:
    return v.y;
  case 2:
    return v.z;
  default:
    return v.w;
  }
}
template <class V> auto& Component3(V& v, int i) {
  switch (i) {
  case 0:
    return v.x;
  case 1:
    return v.y;
  default:
    return v.z;
  }
}
template <class V> auto& Component2(V& v, int i) {
  if (i == 0) return v.x;
  return v.y;
}

// What every math value type promises: copied as raw bytes, members in declaration order, and the
// 4-byte alignment of its components (no padding added for vector registers).
template <class T> constexpr bool IsPlainValue() {
  return std::is_trivially_copyable<T>::value && std::is_standard_layout<T>::value &&
         alignof(T) == 4;
}
} // namespace detail

class VORN_CORE_API CVector2 {
public:
  float x, y;

  constexpr CVector2() : x(0.0f), y(0.0f) {}
  constexpr CVector2(float x_, float y_) : x(x_), y(y_) {}
  CVector2(const CVector2&) = default;
  constexpr CVector2(const CUV& uv);

  CVector2& operator=(const CVector2&) = default;
  CVector2& operator=(const CUV& uv);

  CVector2& operator+=(const CVector2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  CVector2& operator-=(const CVector2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  CVector2& operator*=(float f) {
    x *= f;
    y *= f;
    return *this;
  }
  // Every component divided by f (a division each, not a product with 1 / f).
  CVector2& operator/=(float f) {
    x /= f;
    y /= f;
    return *this;
  }
  // Component by component: x * o.x, y * o.y (x / o.x, y / o.y).
  CVector2& operator*=(const CVector2& o) {
    x *= o.x;
    y *= o.y;
    return *this;
  }
  CVector2& operator/=(const CVector2& o) {
    x /= o.x;
    y /= o.y;
    return *this;
  }
  bool operator==(const CVector2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CVector2& o) const { return !(*this == o); }

  // Component i, 0 = x, 1 = y; not validated (any other value selects y).
  float& operator[](int i) { return detail::Component2(*this, i); }
  const float& operator[](int i) const { return detail::Component2(*this, i); }

  void SetCoord(float x_, float y_) {
    x = x_;
    y = y_;
  }
  void SetNull() { x = y = 0.0f; }

  float Length() const;
  float SqLength() const;
  // Scales to length 1; a vector shorter than 1e-6 keeps its components.
  CVector2& Normalize();
  // A normalised copy, the bits of Normalize(); the vector itself is left as it is.
  CVector2 Normalized() const {
    CVector2 n(*this);
    return n.Normalize();
  }
};

class VORN_CORE_API CVector2i {
public:
  int32_t x, y;

  constexpr CVector2i() : x(0), y(0) {}
  constexpr CVector2i(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  CVector2i(const CVector2i&) = default;

  CVector2i& operator=(const CVector2i&) = default;

  CVector2i& operator+=(const CVector2i& o) {
    x = detail::WrapAdd(x, o.x);
    y = detail::WrapAdd(y, o.y);
    return *this;
  }
  CVector2i& operator-=(const CVector2i& o) {
    x = detail::WrapSub(x, o.x);
    y = detail::WrapSub(y, o.y);
    return *this;
  }
  CVector2i& operator*=(int32_t f) {
    x = detail::WrapMul(x, f);
    y = detail::WrapMul(y, f);
    return *this;
  }
  bool operator==(const CVector2i& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CVector2i& o) const { return !(*this == o); }

  // Component i, 0 = x, 1 = y; not validated (any other value selects y).
  int32_t& operator[](int i) { return detail::Component2(*this, i); }
  const int32_t& operator[](int i) const { return detail::Component2(*this, i); }

  void SetCoord(int32_t x_, int32_t y_) {
    x = x_;
    y = y_;
  }
  void SetNull() { x = y = 0; }

  // Exact up to the final rounding to float, also when the squares overflow 32 bits.
  float Length() const;
};

class VORN_CORE_API CVector3 {
public:
  float x, y, z;

  constexpr CVector3() : x(0.0f), y(0.0f), z(0.0f) {}
  constexpr CVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  CVector3(const CVector3&) = default;
  // Takes x, y, z; w is dropped, never divided by.
  constexpr CVector3(const CVector4& v);

  CVector3& operator=(const CVector3&) = default;
  CVector3& operator=(const CVector4& v);

  CVector3& operator+=(const CVector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  CVector3& operator-=(const CVector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  CVector3& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  // Every component divided by f (a division each, not a product with 1 / f).
  CVector3& operator/=(float f) {
    x /= f;
    y /= f;
    z /= f;
    return *this;
  }
  // Component by component.
  CVector3& operator*=(const CVector3& o) {
    x *= o.x;
    y *= o.y;
    z *= o.z;
    return *this;
  }
  CVector3& operator/=(const CVector3& o) {
    x /= o.x;
    y /= o.y;
    z /= o.z;
    return *this;
  }
  // The vector as a point: becomes the first three components of M * (x, y, z, 1). Row 3 of M is
  // ignored; nothing is divided by a homogeneous coordinate. Inline (defined in matrix.h).
  VORN_CORE_INLINE_API inline CVector3& operator*=(const CMatrix4& m);
  bool operator==(const CVector3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const CVector3& o) const { return !(*this == o); }

  // Component i, 0 = x, 1 = y, 2 = z; not validated (any other value selects z).
  float& operator[](int i) { return detail::Component3(*this, i); }
  const float& operator[](int i) const { return detail::Component3(*this, i); }

  void SetCoord(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  void SetNull() { x = y = z = 0.0f; }

  float Length() const;
  float SqLength() const;
  // Scales to length 1; a vector shorter than 1e-6 keeps its components.
  CVector3& Normalize();
  // A normalised copy, the bits of Normalize(); the vector itself is left as it is.
  CVector3 Normalized() const {
    CVector3 n(*this);
    return n.Normalize();
  }
};

class VORN_CORE_API CVector3i {
public:
  int32_t x, y, z;

  constexpr CVector3i() : x(0), y(0), z(0) {}
  constexpr CVector3i(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}
  CVector3i(const CVector3i&) = default;
  constexpr CVector3i(const CVector4i& v);

  CVector3i& operator=(const CVector3i&) = default;
  CVector3i& operator=(const CVector4i& v);

  CVector3i& operator+=(const CVector3i& o) {
    x = detail::WrapAdd(x, o.x);
    y = detail::WrapAdd(y, o.y);
    z = detail::WrapAdd(z, o.z);
    return *this;
  }
  CVector3i& operator-=(const CVector3i& o) {
    x = detail::WrapSub(x, o.x);
    y = detail::WrapSub(y, o.y);
    z = detail::WrapSub(z, o.z);
    return *this;
  }
  CVector3i& operator*=(int32_t f) {
    x = detail::WrapMul(x, f);
    y = detail::WrapMul(y, f);
    z = detail::WrapMul(z, f);
    return *this;
  }
  bool operator==(const CVector3i& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const CVector3i& o) const { return !(*this == o); }

  // Component i, 0 = x, 1 = y, 2 = z; not validated (any other value selects z).
  int32_t& operator[](int i) { return detail::Component3(*this, i); }
  const int32_t& operator[](int i) const { return detail::Component3(*this, i); }

  void SetCoord(int32_t x_, int32_t y_, int32_t z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  void SetNull() { x = y = z = 0; }

  // Exact up to the final rounding to float, also when the squares overflow 32 bits.
  float Length() const;
};

class VORN_CORE_API CVector4 {
public:
  float x, y, z, w;

  constexpr CVector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  constexpr CVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // x, y, z copied, w set to 0.
  CVector4& operator=(const CVector3& v) {
    x = v.x;
    y = v.y;
    z = v.z;
    w = 0.0f;
    return *this;
  }

  CVector4& operator+=(const CVector4& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  CVector4& operator-=(const CVector4& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  CVector4& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
    return *this;
  }
  // Every component divided by f (a division each, not a product with 1 / f).
  CVector4& operator/=(float f) {
    x /= f;
    y /= f;
    z /= f;
    w /= f;
    return *this;
  }
  // Component by component.
  CVector4& operator*=(const CVector4& o) {
    x *= o.x;
    y *= o.y;
    z *= o.z;
    w *= o.w;
    return *this;
  }
  CVector4& operator/=(const CVector4& o) {
    x /= o.x;
    y /= o.y;
    z /= o.z;
    w /= o.w;
    return *this;
  }
  // Becomes M * (x, y, z, w); all four results are formed before any is stored. Inline (defined
  // in matrix.h).
  VORN_CORE_INLINE_API inline CVector4& operator*=(const CMatrix4& m);
  bool operator==(const CVector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const CVector4& o) const { return !(*this == o); }

  // Component i, 0 = x ... 3 = w. The index is not validated: it must lie in 0 to 3 (any other
  // value selects w).
  float& operator[](int i) { return detail::Component(*this, i); }
  const float& operator[](int i) const { return detail::Component(*this, i); }
  float& operator()(int i) { return detail::Component(*this, i); }
  const float& operator()(int i) const { return detail::Component(*this, i); }

  void SetCoord(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }
  void SetNull() { x = y = z = w = 0.0f; }

  float Length() const;
  float SqLength() const;
  // Scales to length 1; a vector shorter than 1e-6 keeps its components.
  CVector4& Normalize();
  // A normalised copy, the bits of Normalize(); the vector itself is left as it is.
  CVector4 Normalized() const {
    CVector4 n(*this);
    return n.Normalize();
  }
};

class VORN_CORE_API CVector4i {
public:
  int32_t x, y, z, w;

  constexpr CVector4i() : x(0), y(0), z(0), w(0) {}
  constexpr CVector4i(int32_t x_, int32_t y_, int32_t z_, int32_t w_)
      : x(x_), y(y_), z(z_), w(w_) {}

  CVector4i& operator+=(const CVector4i& o) {
    x = detail::WrapAdd(x, o.x);
    y = detail::WrapAdd(y, o.y);
    z = detail::WrapAdd(z, o.z);
    w = detail::WrapAdd(w, o.w);
    return *this;
  }
  CVector4i& operator-=(const CVector4i& o) {
    x = detail::WrapSub(x, o.x);
    y = detail::WrapSub(y, o.y);
    z = detail::WrapSub(z, o.z);
    w = detail::WrapSub(w, o.w);
    return *this;
  }
  CVector4i& operator*=(int32_t f) {
    x = detail::WrapMul(x, f);
    y = detail::WrapMul(y, f);
    z = detail::WrapMul(z, f);
    w = detail::WrapMul(w, f);
    return *this;
  }
  bool operator==(const CVector4i& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const CVector4i& o) const { return !(*this == o); }

  // Component i, 0 = x ... 3 = w; not validated (any value outside 0 to 2 selects w).
  int32_t& operator[](int i) { return detail::Component(*this, i); }
  const int32_t& operator[](int i) const { return detail::Component(*this, i); }
  int32_t& operator()(int i) { return detail::Component(*this, i); }
  const int32_t& operator()(int i) const { return detail::Component(*this, i); }

  void SetCoord(int32_t x_, int32_t y_, int32_t z_, int32_t w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }
  void SetNull() { x = y = z = w = 0; }

  // Exact up to the final rounding to float, also when the squares overflow 32 bits.
  float Length() const;
};

// Texture coordinates: the sums and scaling of CVector2, no length or normalisation.
class VORN_CORE_API CUV {
public:
  float u, v;

  constexpr CUV() : u(0.0f), v(0.0f) {}
  constexpr CUV(float u_, float v_) : u(u_), v(v_) {}

  // u = x, v = y; the other components are ignored.
  CUV& operator=(const CVector3& o) {
    u = o.x;
    v = o.y;
    return *this;
  }
  CUV& operator=(const CVector4& o) {
    u = o.x;
    v = o.y;
    return *this;
  }

  CUV& operator+=(const CUV& o) {
    u += o.u;
    v += o.v;
    return *this;
  }
  CUV& operator-=(const CUV& o) {
    u -= o.u;
    v -= o.v;
    return *this;
  }
  CUV& operator*=(float f) {
    u *= f;
    v *= f;
    return *this;
  }
  // Every component divided by f (a division each, not a product with 1 / f).
  CUV& operator/=(float f) {
    u /= f;
    v /= f;
    return *this;
  }
  // Component by component.
  CUV& operator*=(const CUV& o) {
    u *= o.u;
    v *= o.v;
    return *this;
  }
  CUV& operator/=(const CUV& o) {
    u /= o.u;
    v /= o.v;
    return *this;
  }
  bool operator==(const CUV& o) const { return u == o.u && v == o.v; }
  bool operator!=(const CUV& o) const { return !(*this == o); }

  void SetCoord(float u_, float v_) {
    u = u_;
    v = v_;
  }
  void SetNull() { u = v = 0.0f; }
};

constexpr CVector2::CVector2(const CUV& uv) : x(uv.u), y(uv.v) {}
inline CVector2& CVector2::operator=(const CUV& uv) {
  x = uv.u;
  y = uv.v;
  return *this;
}
constexpr CVector3::CVector3(const CVector4& v) : x(v.x), y(v.y), z(v.z) {}
inline CVector3& CVector3::operator=(const CVector4& v) {
  x = v.x;
  y = v.y;
  z = v.z;
  return *this;
}
constexpr CVector3i::CVector3i(const CVector4i& v) : x(v.x), y(v.y), z(v.z) {}
inline CVector3i& CVector3i::operator=(const CVector4i& v) {
  x = v.x;
  y = v.y;
  z = v.z;
  return *this;
}

// The layout is part of the contract: raw copies, arrays and stored data rely on it.
static_assert(sizeof(CVector2) == 8 && detail::IsPlainValue<CVector2>(), "CVector2: 2 floats");
static_assert(sizeof(CVector2i) == 8 && detail::IsPlainValue<CVector2i>(), "CVector2i: 2 ints");
static_assert(sizeof(CVector3) == 12 && detail::IsPlainValue<CVector3>(), "CVector3: 3 floats");
static_assert(sizeof(CVector3i) == 12 && detail::IsPlainValue<CVector3i>(), "CVector3i: 3 ints");
static_assert(sizeof(CVector4) == 16 && detail::IsPlainValue<CVector4>(), "CVector4: 4 floats");
static_assert(sizeof(CVector4i) == 16 && detail::IsPlainValue<CVector4i>(), "CVector4i: 4 ints");
static_assert(sizeof(CUV) == 8 && detail::IsPlainValue<CUV>(), "CUV: 2 floats");
static_assert(offsetof(CVector2, y) == 4 && offsetof(CVector2i, y) == 4, "y follows x");
static_assert(offsetof(CVector3, y) == 4 && offsetof(CVector3, z) == 8, "x, y, z in order");
static_assert(offsetof(CVector3i, y) == 4 && offsetof(CVector3i, z) == 8, "x, y, z in order");
static_assert(offsetof(CVector4, y) == 4 && offsetof(CVector4, z) == 8 &&
                  offsetof(CVector4, w) == 12,
              "x, y, z, w in order");
static_assert(offsetof(CVector4i, y) == 4 && offsetof(CVector4i, z) == 8 &&
                  offsetof(CVector4i, w) == 12,
              "x, y, z, w in order");
static_assert(offsetof(CUV, v) == 4, "v follows u");

namespace detail {
// The types the free operators below apply to. They are templates so that both operands must be
// of the type itself: a non-template operator would also take a CVector4 where a CVector3 is
// expected, through the implicit conversion, and drop its w.
template <class V> struct IsFloatVector : std::false_type {};
template <> struct IsFloatVector<CVector2> : std::true_type {};
template <> struct IsFloatVector<CVector3> : std::true_type {};
template <> struct IsFloatVector<CVector4> : std::true_type {};
template <> struct IsFloatVector<CUV> : std::true_type {};
template <class V> struct IsIntVector : std::false_type {};
template <> struct IsIntVector<CVector2i> : std::true_type {};
template <> struct IsIntVector<CVector3i> : std::true_type {};
template <> struct IsIntVector<CVector4i> : std::true_type {};
template <class V> using FloatVectorOnly = std::enable_if_t<IsFloatVector<V>::value, int>;
template <class V> using IntVectorOnly = std::enable_if_t<IsIntVector<V>::value, int>;
template <class V>
using AnyVectorOnly = std::enable_if_t<IsFloatVector<V>::value || IsIntVector<V>::value, int>;
// The float vectors that have a length (CUV has none).
template <class V>
using MeasuredVectorOnly =
    std::enable_if_t<IsFloatVector<V>::value && !std::is_same<V, CUV>::value, int>;
} // namespace detail

// Free operators, each one compound operation on a copy, so the bits are those of +=, -= and *=
// (and /= for the float types): one rounding per component. Negation multiplies by -1, which is
// exact and flips the sign of a zero too; integer negation wraps, so -INT32_MIN is INT32_MIN.
template <class V, detail::AnyVectorOnly<V> = 0> V operator+(V a, const V& b) { return a += b; }
template <class V, detail::AnyVectorOnly<V> = 0> V operator-(V a, const V& b) { return a -= b; }
template <class V, detail::FloatVectorOnly<V> = 0> V operator*(V v, float f) { return v *= f; }
template <class V, detail::FloatVectorOnly<V> = 0> V operator*(float f, V v) { return v *= f; }
template <class V, detail::FloatVectorOnly<V> = 0> V operator/(V v, float f) { return v /= f; }
template <class V, detail::IntVectorOnly<V> = 0> V operator*(V v, int32_t f) { return v *= f; }
template <class V, detail::IntVectorOnly<V> = 0> V operator*(int32_t f, V v) { return v *= f; }
template <class V, detail::FloatVectorOnly<V> = 0> V operator-(V v) { return v *= -1.0f; }
template <class V, detail::IntVectorOnly<V> = 0> V operator-(V v) { return v *= -1; }
// Component by component, one rounding each: (a.x * b.x, a.y * b.y, ...), and likewise a / b.
template <class V, detail::FloatVectorOnly<V> = 0> V operator*(V a, const V& b) { return a *= b; }
template <class V, detail::FloatVectorOnly<V> = 0> V operator/(V a, const V& b) { return a /= b; }

// v.Length(), and the length of a - b (the differences rounded to float, then as Length).
template <class V, detail::MeasuredVectorOnly<V> = 0> float Length(const V& v) {
  return v.Length();
}
template <class V, detail::MeasuredVectorOnly<V> = 0> float Distance(const V& a, const V& b) {
  return (a - b).Length();
}

// a + (b - a) * t, each step rounded to float per component (the difference, the product, the
// sum), never fused. t is not clamped: outside 0 .. 1 it extrapolates. While b - a is finite,
// Lerp(a, b, 0) == a (a -0 may come out as +0), and Lerp(a, b, 1) is b up to the rounding of
// b - a and of the sum.
VORN_CORE_API CVector2 Lerp(const CVector2& a, const CVector2& b, float t);
VORN_CORE_API CVector3 Lerp(const CVector3& a, const CVector3& b, float t);
VORN_CORE_API CVector4 Lerp(const CVector4& a, const CVector4& b, float t);
// Both ends of one type: a CVector4 is not turned into a CVector3 (dropping w) to match.
template <class A, class B> void Lerp(const A&, const B&, float) = delete;

// Dot products, summed left to right: ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w, every
// product and every sum rounded to float, never fused; Dot(v, v) is v.SqLength() bit for bit.
VORN_CORE_API float Dot(const CVector2& a, const CVector2& b);
VORN_CORE_API float Dot(const CVector3& a, const CVector3& b);
VORN_CORE_API float Dot(const CVector4& a, const CVector4& b);
// The right-handed cross product (a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z,
// a.x * b.y - a.y * b.x): both products rounded to float, then their difference; never fused.
// Cross(X, Y) is Z.
VORN_CORE_API CVector3 Cross(const CVector3& a, const CVector3& b);

// Text forms: "(x, y)", "(x, y, z)", "(x, y, z, w)", "(u, v)", each component written with the
// stream's own flags, precision and locale; a width set on the stream applies to the whole text.
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CVector2& v);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CVector2i& v);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CVector3& v);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CVector3i& v);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CVector4& v);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CVector4i& v);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CUV& uv);

} // namespace VornCore

// The point products declared above are defined with CMatrix4 in matrix.h, which quaternion.h
// includes at its end (after CQuat, which matrix.h needs): every file that can call them sees
// their definitions, whichever of the three headers it includes first.
#include <VornCore/quaternion.h>
