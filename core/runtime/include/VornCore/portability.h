// The compiler-specific words of the public headers, each in three forms: GCC and Clang (MinGW
// among them), MSVC, and a plain one in standard C++ for any other compiler. Defining
// VORN_PORTABLE_FALLBACK before the first include selects the plain forms on every compiler, so
// that they are built and checked too. No other public header names a builtin, an attribute or
// an intrinsic: they use what this header offers.
#pragma once

#include <cstdint>

#if defined(VORN_PORTABLE_FALLBACK)
#define VORN_PORTABILITY_PLAIN 1
#elif defined(__GNUC__)
#define VORN_PORTABILITY_GNU 1
#elif defined(_MSC_VER)
#define VORN_PORTABILITY_MSVC 1
#include <stdlib.h>
#else
#define VORN_PORTABILITY_PLAIN 1
#endif

// The vector compare of ZeroFlags16 (below).
#if (defined(VORN_PORTABILITY_GNU) || defined(VORN_PORTABILITY_MSVC)) &&                           \
    (defined(__SSE2__) || defined(_M_X64))
#include <emmintrin.h>
#elif defined(VORN_PORTABILITY_GNU) && defined(__ARM_NEON) && !defined(__ARM_BIG_ENDIAN)
#include <arm_neon.h>
#endif

// VORN_UNLIKELY(condition): the condition, with the hint that it is rarely true, so that the
// compiler lays out the common path first. The value is the condition's truth either way.
#if defined(VORN_PORTABILITY_GNU)
#define VORN_UNLIKELY(condition) __builtin_expect(static_cast<bool>(condition), 0)
#else
#define VORN_UNLIKELY(condition) static_cast<bool>(condition)
#endif

// VORN_PRINTF_FORMAT(fmt, first): marks a function whose parameter fmt is a printf format and whose
// variable arguments start at parameter first (both counted from 1, the object of a member function
// being parameter 1), so that the compiler checks every call's arguments against its format. MSVC
// checks formats only through its code analysis annotations on the parameter, so there it says
// nothing.
#if defined(VORN_PORTABILITY_GNU) && defined(__MINGW32__)
// The library formats with MinGW's C99 printf (libstdc++ selects it), not with the system's
// msvcrt one: %zu, %lld and %hhd are checked as C99 has them.
#define VORN_PRINTF_FORMAT(fmt, first) __attribute__((format(gnu_printf, fmt, first)))
#elif defined(VORN_PORTABILITY_GNU)
#define VORN_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define VORN_PRINTF_FORMAT(fmt, first)
#endif

// VORN_ALWAYS_INLINE, before a function's declaration: inlined also where the optimiser would not
// (and without optimisation), for short functions whose call would cost more than their body.
#if defined(VORN_PORTABILITY_GNU)
#define VORN_ALWAYS_INLINE [[gnu::always_inline]]
#elif defined(VORN_PORTABILITY_MSVC)
#define VORN_ALWAYS_INLINE __forceinline
#else
#define VORN_ALWAYS_INLINE
#endif

namespace VornCore::detail {

// Byte order reversed: one instruction where the compiler offers it, shifts otherwise (which
// compilers also recognise as a swap).
#if defined(VORN_PORTABILITY_GNU)
inline uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t ByteSwap64(uint64_t v) { return __builtin_bswap64(v); }
#elif defined(VORN_PORTABILITY_MSVC)
inline uint32_t ByteSwap32(uint32_t v) { return _byteswap_ulong(v); }
inline uint64_t ByteSwap64(uint64_t v) { return _byteswap_uint64(v); }
#else
inline uint32_t ByteSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000ff00u) | ((v << 8) & 0x00ff0000u) | (v << 24);
}
inline uint64_t ByteSwap64(uint64_t v) {
  return (static_cast<uint64_t>(ByteSwap32(static_cast<uint32_t>(v))) << 32) |
         ByteSwap32(static_cast<uint32_t>(v >> 32));
}
#endif

// Four float lanes for the inline point products, and KeepRounded, which makes a product an
// operand the compiler cannot merge into the sum it feeds: a fused multiply-add rounds once where
// the library rounds the product and the sum each, so merging would change the bits.
//
// GCC and Clang: the compiler's vector type on x86 with SSE2 and on AArch64, and an empty asm
// that holds the value in a vector register. It costs no instruction and holds whatever the
// caller's flags say (GCC fuses by default, across statements).
//
// MSVC: plain floats. MSVC contracts a product into a sum only under /fp:fast or /fp:contract,
// never under its default /fp:precise; the products are compiled with precise semantics whatever
// the caller chose (VORN_EXACT_FLOAT_BEGIN and VORN_EXACT_FLOAT_END around them).
//
// Elsewhere, and in the plain build, there are no inline lanes (VORN_POINT_LANES is not defined):
// standard C++ lets a compiler contract and offers no way to forbid it, so the products call the
// library, which is built with contraction off and gives the same bits.
#if defined(VORN_PORTABILITY_GNU) && (defined(__SSE2__) || defined(__aarch64__))
#define VORN_POINT_LANES 1
typedef float PointLanes __attribute__((vector_size(16)));
inline PointLanes KeepRounded(PointLanes v) {
#if defined(__aarch64__)
  __asm__("" : "+w"(v));
#else
  __asm__("" : "+x"(v));
#endif
  return v;
}
#elif defined(VORN_PORTABILITY_MSVC)
#define VORN_POINT_LANES 1
struct PointLanes {
  float lane[4];
  float operator[](int i) const { return lane[i]; }
};
inline PointLanes operator*(const PointLanes& a, const PointLanes& b) {
  return {
      {a.lane[0] * b.lane[0], a.lane[1] * b.lane[1], a.lane[2] * b.lane[2], a.lane[3] * b.lane[3]}};
}
inline PointLanes operator+(const PointLanes& a, const PointLanes& b) {
  return {
      {a.lane[0] + b.lane[0], a.lane[1] + b.lane[1], a.lane[2] + b.lane[2], a.lane[3] + b.lane[3]}};
}
inline PointLanes KeepRounded(PointLanes v) { return v; }
#endif

// ZeroFlags16: where the target compares 16 bytes at once (x86 with SSE2, little-endian Arm with
// NEON), the flags of the zero bytes among the 16 at p: bit kZeroFlagStride * i is set when byte i
// is zero, and no other bit below the next byte's. VORN_ZERO_FLAGS_16 says the form exists; the
// callers scan two 64-bit words elsewhere, and find the same bytes.
#if (defined(VORN_PORTABILITY_GNU) || defined(VORN_PORTABILITY_MSVC)) &&                           \
    (defined(__SSE2__) || defined(_M_X64))
#define VORN_ZERO_FLAGS_16 1
constexpr unsigned kZeroFlagStride = 1;
inline uint64_t ZeroFlags16(const unsigned char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}
#elif defined(VORN_PORTABILITY_GNU) && defined(__ARM_NEON) && !defined(__ARM_BIG_ENDIAN)
#define VORN_ZERO_FLAGS_16 1
constexpr unsigned kZeroFlagStride = 4;
inline uint64_t ZeroFlags16(const unsigned char* p) {
  // Each byte's compare result narrowed to four bits (the lanes in this order on little-endian
  // targets only).
  const uint8x16_t equal = vceqq_u8(vld1q_u8(p), vdupq_n_u8(0));
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(equal), 4)), 0);
}
#endif

// VORN_EXACT_FLOAT_BEGIN and VORN_EXACT_FLOAT_END: around inline code whose products and sums must
// each be rounded, at namespace scope.
#if defined(VORN_PORTABILITY_MSVC)
#define VORN_EXACT_FLOAT_BEGIN __pragma(float_control(precise, on, push))
#define VORN_EXACT_FLOAT_END __pragma(float_control(pop))
#else
#define VORN_EXACT_FLOAT_BEGIN
#define VORN_EXACT_FLOAT_END
#endif

} // namespace VornCore::detail
