// Adler-32 sixteen bytes at a time with SSE2 where the processor has it (every x86-64 one), and by
// zlib's own function elsewhere.
//
// For a run of n bytes b[0..n) the two sums grow by s1' = s1 + sum b[i] and
// s2' = s2 + n * s1 + sum (n - i) * b[i]. Taken sixteen bytes at a time: the byte sums come from
// psadbw, the weighted sums from pmaddwd against the weights 16..1, and the sixteen-fold s1 of the
// chunks before each chunk from a running total of the byte sums. A stretch stays short enough
// that no 32-bit lane overflows before the sums are reduced modulo 65521.
#include "adler32.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VornCore {
namespace detail {
namespace {

constexpr uint32_t kBase = 65521;

#if defined(__SSE2__)

// At most 1024 chunks a stretch: the running total of byte sums, per 64-bit lane at most
// 2040 * 1024 * 1025 / 2, stays below 2^32.
constexpr std::size_t kChunksPerStretch = 1024;

uint32_t HorizontalSum32(__m128i v) {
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
    std::size_t chunks = size / 16;
    if (chunks > kChunksPerStretch) chunks = kChunksPerStretch;
    __m128i byteSums = zero, before = zero, weighted = zero;
    for (std::size_t c = 0; c < chunks; ++c, data += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      before = _mm_add_epi32(before, byteSums);
      byteSums = _mm_add_epi32(byteSums, _mm_sad_epu8(bytes, zero));
      weighted =
          _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
      weighted =
          _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
    }
    size -= chunks * 16;
    s2 += 16 * chunks * s1 + 16 * uint64_t{HorizontalSum32(before)} + HorizontalSum32(weighted);
    s1 += HorizontalSum32(byteSums);
    s1 %= kBase;
    s2 %= kBase;
  }
  for (; size != 0; --size) {
    s1 += *data++;
    s2 += s1;
  }
  return static_cast<uint32_t>(((s2 % kBase) << 16) | (s1 % kBase));
}

#endif

} // namespace

uint32_t Adler32(uint32_t adler, const unsigned char* data, std::size_t size) {
#if defined(__SSE2__)
  return Sse2(adler, data, size);
#else
  // zlib takes its length as 32 bits: longer blocks go in pieces.
  uLong sum = adler;
  while (size != 0) {
    const uInt piece = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    sum = adler32(sum, data, piece);
    data += piece;
    size -= piece;
  }
  return static_cast<uint32_t>(sum);
#endif
}

} // namespace detail
} // namespace VornCore
