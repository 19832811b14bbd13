// Adler-32 by vector loops: 32 bytes a step with AVX2 where the processor has it, 16 with SSE2
// (every x86-64 processor) or NEON (every aarch64 one), and by zlib's own function elsewhere;
// base/cpu.h says which, asked at each call.
//
// For a run of n bytes b[0..n) the two sums grow by s1' = s1 + sum b[i] and
// s2' = s2 + n * s1 + sum (n - i) * b[i]. Taken a step of w bytes at a time: the byte sums and the
// sums weighted by w..1 are gathered in vector lanes, and the w-fold s1 of the steps before each
// step comes from a running total of the byte sums. A stretch stays short enough that no lane
// overflows before the sums are reduced modulo 65521.
#include "adler32.h"

#include "base/cpu.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace VornCore {
namespace detail {
namespace {

uint32_t Zlib(uint32_t adler, const unsigned char* data, std::size_t size) {
  // zlib takes its length as 32 bits: longer blocks go in pieces.
  uLong sum = adler;
  while (size != 0) {
    const uInt piece = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    sum = adler32(sum, data, piece);
    data += piece;
    size -= piece;
  }
  return static_cast<uint32_t>(sum);
}

#if defined(__SSE2__) || defined(__aarch64__)

constexpr uint32_t kBase = 65521;

// At most 1024 steps a stretch: with 16-byte steps the running total of byte sums, per 32-bit
// lane at most 2040 * 1024 * 1025 / 2, stays below 2^32; the weighted sums stay far below it.
constexpr std::size_t kStepsPerStretch = 1024;

// The sums of a stretch of steps of width bytes, folded into s1 and s2 and reduced.
void Fold(uint64_t* s1, uint64_t* s2, std::size_t steps, std::size_t width, uint64_t before,
          uint64_t weighted, uint64_t byteSums) {
  *s2 = (*s2 + width * steps * *s1 + width * before + weighted) % kBase;
  *s1 = (*s1 + byteSums) % kBase;
}

// The bytes after the last whole step, one at a time.
uint32_t Finish(uint64_t s1, uint64_t s2, const unsigned char* data, std::size_t size) {
  for (; size != 0; --size) {
    s1 += *data++;
    s2 += s1;
  }
  return static_cast<uint32_t>(((s2 % kBase) << 16) | (s1 % kBase));
}

#endif

#if defined(__SSE2__)

uint64_t Sum32(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4e));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xb1));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

uint32_t Sse2(uint32_t adler, const unsigned char* data, std::size_t size) {
  uint64_t s1 = adler & 0xffff, s2 = adler >> 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsLow = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
  const __m128i weightsHigh = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
  while (size >= 16) {
    std::size_t steps = size / 16;
    if (steps > kStepsPerStretch) steps = kStepsPerStretch;
    __m128i byteSums = zero, before = zero, weighted = zero;
    for (std::size_t c = 0; c < steps; ++c, data += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      before = _mm_add_epi32(before, byteSums);
      byteSums = _mm_add_epi32(byteSums, _mm_sad_epu8(bytes, zero));
      weighted =
          _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
      weighted =
          _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
    }
    size -= steps * 16;
    Fold(&s1, &s2, steps, 16, Sum32(before), Sum32(weighted), Sum32(byteSums));
  }
  return Finish(s1, s2, data, size);
}

__attribute__((target("avx2"))) uint64_t Sum64Avx2(__m256i v) {
  uint64_t lanes[4];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), v);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The byte sums from psadbw are kept in 64-bit lanes, which no stretch can fill; the weighted
// sums come from pmaddubsw against 32..1 (a pair at most 255 * 63, inside a signed 16 bits) and
// pmaddwd against ones.
__attribute__((target("avx2"))) uint32_t Avx2(uint32_t adler, const unsigned char* data,
                                              std::size_t size) {
  uint64_t s1 = adler & 0xffff, s2 = adler >> 16;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weights =
      _mm256_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                      23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
  const __m256i ones = _mm256_set1_epi16(1);
  while (size >= 32) {
    std::size_t steps = size / 32;
    if (steps > kStepsPerStretch) steps = kStepsPerStretch;
    __m256i byteSums = zero, before = zero, weighted = zero;
    for (std::size_t c = 0; c < steps; ++c, data += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
      before = _mm256_add_epi64(before, byteSums);
      byteSums = _mm256_add_epi64(byteSums, _mm256_sad_epu8(bytes, zero));
      weighted =
          _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    size -= steps * 32;
    // The weighted lanes are 32 bits each: summed as pairs of 64-bit lanes they would carry.
    const __m256i weightedLow = _mm256_and_si256(weighted, _mm256_set1_epi64x(0xffffffff));
    const __m256i weightedHigh = _mm256_srli_epi64(weighted, 32);
    Fold(&s1, &s2, steps, 32, Sum64Avx2(before), Sum64Avx2(weightedLow) + Sum64Avx2(weightedHigh),
         Sum64Avx2(byteSums));
  }
  return Finish(s1, s2, data, size);
}

#elif defined(__aarch64__)

// The byte sums by pairwise widening adds, the weighted sums by widening multiplies against
// 16..1 (a lane at most 255 * 24, inside 16 bits) added pairwise into 32-bit lanes.
uint32_t Neon(uint32_t adler, const unsigned char* data, std::size_t size) {
  uint64_t s1 = adler & 0xffff, s2 = adler >> 16;
  static const uint8_t kWeights[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  const uint8x16_t weights = vld1q_u8(kWeights);
  while (size >= 16) {
    std::size_t steps = size / 16;
    if (steps > kStepsPerStretch) steps = kStepsPerStretch;
    uint32x4_t byteSums = vdupq_n_u32(0), before = vdupq_n_u32(0), weighted = vdupq_n_u32(0);
    for (std::size_t c = 0; c < steps; ++c, data += 16) {
      const uint8x16_t bytes = vld1q_u8(data);
      before = vaddq_u32(before, byteSums);
      byteSums = vpadalq_u16(byteSums, vpaddlq_u8(bytes));
      uint16x8_t products = vmull_u8(vget_low_u8(bytes), vget_low_u8(weights));
      products = vmlal_u8(products, vget_high_u8(bytes), vget_high_u8(weights));
      weighted = vpadalq_u16(weighted, products);
    }
    size -= steps * 16;
    Fold(&s1, &s2, steps, 16, vaddlvq_u32(before), vaddlvq_u32(weighted), vaddlvq_u32(byteSums));
  }
  return Finish(s1, s2, data, size);
}

#endif

using Adler32Function = uint32_t (*)(uint32_t, const unsigned char*, std::size_t);

// The widest loop that the build has and the features allow.
Adler32Function FunctionFor(uint32_t features) {
#if defined(__SSE2__)
  if ((features & kCpuAvx2) != 0) return Avx2;
  if ((features & kCpuSse2) != 0) return Sse2;
#elif defined(__aarch64__)
  if ((features & kCpuNeon) != 0) return Neon;
#endif
  static_cast<void>(features);
  return Zlib;
}

} // namespace

uint32_t Adler32(uint32_t adler, const unsigned char* data, std::size_t size) {
  return FunctionFor(CpuFeatures())(adler, data, size);
}

} // namespace detail
} // namespace VornCore
