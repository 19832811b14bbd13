// Four floats operated on together (private to the library).
//
// Every operation is the same single-precision operation in each lane as scalar code would do,
// in the same order, so results do not depend on whether the compiler has vector registers for
// them: GCC and Clang get their portable vector extension (lowered to SSE, NEON or scalar code by
// the compiler), other compilers a plain array with the same semantics. Which of them a build
// gets is base/cpu.h's compile-time answer.
#pragma once

#include "base/cpu.h"

#include <cstring>

namespace VornCore {
namespace detail {

#if defined(VORN_CPU_VECTOR_LANES)

typedef float Lanes __attribute__((vector_size(16)));

inline Lanes Make(float a, float b, float c, float d) { return Lanes{a, b, c, d}; }
inline Lanes Splat(float f) { return Lanes{f, f, f, f}; }
inline float Lane(const Lanes& v, int i) { return v[i]; }
// Lanes (I, J, K, L) of the eight lanes of a followed by b.
template <int I, int J, int K, int L> inline Lanes Shuffle(const Lanes& a, const Lanes& b) {
  return __builtin_shufflevector(a, b, I, J, K, L);
}
// Whether any lane of a or b is not at most 0: greater than 0, or NaN.
inline bool AnyNotAtMostZero(const Lanes& a, const Lanes& b) {
  typedef int Mask __attribute__((vector_size(16)));
  const Lanes zero = Splat(0.0f);
  const Mask atMostZero = (a <= zero) & (b <= zero);
  return (atMostZero[0] & atMostZero[1] & atMostZero[2] & atMostZero[3]) == 0;
}

#else

struct Lanes {
  float v[4];
};

inline Lanes Make(float a, float b, float c, float d) { return Lanes{{a, b, c, d}}; }
inline Lanes Splat(float f) { return Lanes{{f, f, f, f}}; }
inline float Lane(const Lanes& v, int i) { return v.v[i]; }
template <int I, int J, int K, int L> inline Lanes Shuffle(const Lanes& a, const Lanes& b) {
  const float all[8] = {a.v[0], a.v[1], a.v[2], a.v[3], b.v[0], b.v[1], b.v[2], b.v[3]};
  return Lanes{{all[I], all[J], all[K], all[L]}};
}
inline bool AnyNotAtMostZero(const Lanes& a, const Lanes& b) {
  bool any = false;
  for (int i = 0; i < 4; ++i) any = any || !(a.v[i] <= 0.0f) || !(b.v[i] <= 0.0f);
  return any;
}
inline Lanes operator*(const Lanes& a, const Lanes& b) {
  return Lanes{{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Lanes operator+(const Lanes& a, const Lanes& b) {
  return Lanes{{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline Lanes operator-(const Lanes& a, const Lanes& b) {
  return Lanes{{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
}

#endif

// Two floats operated on together, by the same rules: half of a four-float value. Targets that
// pass a CQuat by value in two registers of two floats each hand over such halves, so work on
// them need not pack the value through memory first.
#if defined(VORN_CPU_VECTOR_LANES)

typedef float Pair __attribute__((vector_size(8)));

inline Pair SplatPair(float f) { return Pair{f, f}; }
inline float Lane(const Pair& v, int i) { return v[i]; }

#else

struct Pair {
  float v[2];
};

inline Pair SplatPair(float f) { return Pair{{f, f}}; }
inline float Lane(const Pair& v, int i) { return v.v[i]; }
inline Pair operator*(const Pair& a, const Pair& b) {
  return Pair{{a.v[0] * b.v[0], a.v[1] * b.v[1]}};
}
inline Pair operator+(const Pair& a, const Pair& b) {
  return Pair{{a.v[0] + b.v[0], a.v[1] + b.v[1]}};
}
inline Pair operator-(const Pair& a) { return Pair{{-a.v[0], -a.v[1]}}; }

#endif

inline Pair LoadPair(const unsigned char* p) {
  Pair v;
  std::memcpy(&v, p, 2 * sizeof(float));
  return v;
}
inline void StorePair(unsigned char* p, const Pair& v) { std::memcpy(p, &v, 2 * sizeof(float)); }

// Lanes (I, J, K, L) of a alone.
template <int I, int J, int K, int L> inline Lanes Shuffle(const Lanes& a) {
  return Shuffle<I, J, K, L>(a, a);
}

inline Lanes Load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, 4 * sizeof(float));
  return v;
}
inline void Store(float* p, const Lanes& v) { std::memcpy(p, &v, 4 * sizeof(float)); }
// The same on the bytes of an array of math values (four floats from p, which need not lie in one
// object).
inline Lanes LoadBytes(const unsigned char* p) {
  Lanes v;
  std::memcpy(&v, p, 4 * sizeof(float));
  return v;
}
inline void StoreBytes(unsigned char* p, const Lanes& v) { std::memcpy(p, &v, 4 * sizeof(float)); }

} // namespace detail
} // namespace VornCore
