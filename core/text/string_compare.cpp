// String comparison: byte by byte from the start, A-Z folded to a-z, each byte unsigned, the
// terminating zero taking part; the first difference of folded bytes, or 0.
//
// On x86-64 the scan runs a granule (32 bytes) at a time, with AVX2 where the processor has it and
// SSE2 otherwise (base/cpu.h says which, asked by each comparison); elsewhere it runs byte by byte.
// The wide steps only find the first byte that decides: the result is always that of the
// byte-by-byte rule.
//
// Against a pointer, whose text may end anywhere and may not be read past its terminator, the
// first bytes are compared alone: most different texts are decided there. Otherwise the other
// text is measured (as far as the String's own text reaches, the comparison is decided by then)
// and both are read in windows, the last one ending at the measured end; below 16 bytes the other
// text's bytes are gathered by two overlapping loads within it.
#include <VornCore/string.h>

#include "text/string_block.h"

#include "base/ascii.h"
#include "base/cpu.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace VornCore {
namespace {

using detail::kGranule;

inline int32_t FoldByte(unsigned char c) {
  return static_cast<int32_t>(detail::AsciiFoldedByte(c));
}

// The result at the first position from i on where the folded bytes differ or the first text
// ends. The caller knows such a position lies within what both texts own.
inline int32_t CompareFrom(const unsigned char* a, const unsigned char* b, std::size_t i) {
  for (;; ++i) {
    const int32_t ca = FoldByte(a[i]);
    const int32_t cb = FoldByte(b[i]);
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// The bytes of the other text b that may be read from offset from on, where neither text has
// ended: up to its terminator, or up to the terminator of the String's text a (of length la),
// whichever comes first. The comparison is decided within them, at the first difference or at
// that terminator. strlen rather than strnlen: it needs no bound, so it can run while the
// String's length is still being fetched.
inline std::size_t OwnedBytes(const unsigned char* b, std::size_t from, std::size_t la) {
  return std::min(from + std::strlen(reinterpret_cast<const char*>(b) + from), la) + 1;
}

#if defined(__SSE2__)

// x + (128 - 'A') puts A-Z at the bottom of the signed byte range, so one signed compare finds
// them; bytes 128-255 never land there.
inline __m128i FoldSse2(__m128i x) {
  const __m128i shifted = _mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(128 - 'A')));
  const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(-128 + 26)), shifted);
  return _mm_or_si128(x, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}

// The result at a position where the folded bytes differ or the first text ends, all bytes
// before it being equal: there the difference of the folded bytes is the answer (0 when both end).
inline int32_t ResultAt(const unsigned char* a, const unsigned char* b, std::size_t i) {
  return FoldByte(a[i]) - FoldByte(b[i]);
}

// Bit k set where byte k differs after folding or the first text's byte k is zero: the equal
// mask (0xff or 0) meets the byte in an unsigned minimum, zero exactly when either is.
inline uint32_t StopSse2(const unsigned char* a, const unsigned char* b) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i go = _mm_min_epu8(_mm_cmpeq_epi8(FoldSse2(x), FoldSse2(y)), x);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(go, _mm_setzero_si128())));
}

inline uint32_t StopGranuleSse2(const unsigned char* a, const unsigned char* b) {
  return StopSse2(a, b) | (StopSse2(a + 16, b + 16) << 16);
}

// The stop mask of a window whose bytes of b were gathered into y.
inline uint32_t StopSse2(__m128i x, __m128i y) {
  const __m128i go = _mm_min_epu8(_mm_cmpeq_epi8(FoldSse2(x), FoldSse2(y)), x);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(go, _mm_setzero_si128())));
}

inline uint64_t Load64(const unsigned char* p) {
  uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline uint32_t Load32(const unsigned char* p) {
  uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The first n bytes at p (n from 1 to 15) in the low lanes, zeros above, reading nothing past
// p + n: two overlapping loads, the upper one shifted down over the bytes the lower one has.
inline __m128i LoadShort(const unsigned char* p, std::size_t n) {
  if (n >= 8) {
    const uint64_t high = n > 8 ? Load64(p + n - 8) >> (8 * (16 - n)) : 0;
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(Load64(p)));
  }
  uint64_t low = 0;
  if (n >= 4) {
    const uint64_t high = n > 4 ? Load32(p + n - 4) >> (8 * (8 - n)) : 0;
    low = Load32(p) | (high << 32);
  } else {
    low = p[0] | (uint64_t{p[n / 2]} << (8 * (n / 2))) | (uint64_t{p[n - 1]} << (8 * (n - 1)));
  }
  return _mm_set_epi64x(0, static_cast<long long>(low));
}

// Both texts own their first owned bytes, and the comparison is decided among them: windows of
// 16, the last one ending at owned (the bytes it shares with the one before are equal and not the
// end, so they stop nothing). Below 16, b's bytes are gathered; a, a block, owns its first
// granule whole.
inline int32_t CompareOwnedSse2(const unsigned char* a, const unsigned char* b, std::size_t owned) {
  if (owned < 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    // The lanes from owned on hold zeros for b and may differ, but a stop comes before them.
    const uint32_t stop = StopSse2(x, LoadShort(b, owned));
    return ResultAt(a, b, static_cast<unsigned>(__builtin_ctz(stop)));
  }
  std::size_t i = 0;
  for (; owned - i >= 16; i += 16) {
    const uint32_t stop = StopSse2(a + i, b + i);
    if (stop != 0) return ResultAt(a, b, i + static_cast<unsigned>(__builtin_ctz(stop)));
  }
  const std::size_t last = owned - 16;
  const uint32_t stop = StopSse2(a + last, b + last);
  return ResultAt(a, b, last + static_cast<unsigned>(__builtin_ctz(stop)));
}

int32_t CompareSse2(const unsigned char* a, const unsigned char* b, std::size_t la) {
  return CompareOwnedSse2(a, b, OwnedBytes(b, 1, la));
}

__attribute__((target("avx2"))) inline __m256i FoldAvx2(__m256i x) {
  const __m256i shifted = _mm256_add_epi8(x, _mm256_set1_epi8(static_cast<char>(128 - 'A')));
  const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + 26)), shifted);
  return _mm256_or_si256(x, _mm256_and_si256(upper, _mm256_set1_epi8(0x20)));
}

__attribute__((target("avx2"))) inline uint32_t StopAvx2(const unsigned char* a,
                                                         const unsigned char* b) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  const __m256i go = _mm256_min_epu8(_mm256_cmpeq_epi8(FoldAvx2(x), FoldAvx2(y)), x);
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(go, _mm256_setzero_si256())));
}

// Scans, one pair per instruction set: a block of length la against a text of unknown length
// whose first byte matched (see the top of the file), and a block against a block.
__attribute__((target("avx2"))) int32_t CompareAvx2(const unsigned char* a, const unsigned char* b,
                                                    std::size_t la) {
  const std::size_t owned = OwnedBytes(b, 1, la);
  if (owned < kGranule) return CompareOwnedSse2(a, b, owned);
  std::size_t i = 0;
  for (; owned - i >= kGranule; i += kGranule) {
    const uint32_t stop = StopAvx2(a + i, b + i);
    if (stop != 0) return ResultAt(a, b, i + static_cast<unsigned>(__builtin_ctz(stop)));
  }
  const std::size_t last = owned - kGranule;
  const uint32_t stop = StopAvx2(a + last, b + last);
  return ResultAt(a, b, last + static_cast<unsigned>(__builtin_ctz(stop)));
}

// Two blocks: the text that ends first owns the granule it ends in, so the loop needs no limit.
__attribute__((target("avx2"))) int32_t CompareBlocksAvx2(const unsigned char* a,
                                                          const unsigned char* b) {
  for (std::size_t i = 0;; i += kGranule) {
    const uint32_t stop = StopAvx2(a + i, b + i);
    if (stop != 0) return ResultAt(a, b, i + static_cast<unsigned>(__builtin_ctz(stop)));
  }
}

int32_t CompareBlocksSse2(const unsigned char* a, const unsigned char* b) {
  for (std::size_t i = 0;; i += kGranule) {
    const uint32_t stop = StopGranuleSse2(a + i, b + i);
    if (stop != 0) return ResultAt(a, b, i + static_cast<unsigned>(__builtin_ctz(stop)));
  }
}

#endif

// The scans of the path the processor allows at best: block with block, and block (of length la)
// with a text whose first byte matched the block's, neither of them the end.
inline int32_t ScanBlocks(const unsigned char* a, const unsigned char* b) {
#if defined(__SSE2__)
  const uint32_t features = detail::CpuFeatures();
  if ((features & detail::kCpuAvx2) != 0) return CompareBlocksAvx2(a, b);
  if ((features & detail::kCpuSse2) != 0) return CompareBlocksSse2(a, b);
#endif
  return CompareFrom(a, b, 0);
}

inline int32_t ScanText(const unsigned char* a, const unsigned char* b, std::size_t la) {
#if defined(__SSE2__)
  const uint32_t features = detail::CpuFeatures();
  if ((features & detail::kCpuAvx2) != 0) return CompareAvx2(a, b, la);
  if ((features & detail::kCpuSse2) != 0) return CompareSse2(a, b, la);
#endif
  static_cast<void>(la);
  return CompareFrom(a, b, 0);
}

} // namespace

namespace detail {

uint16_t ComputeFoldedKey(const char* text, std::size_t length) noexcept {
  // The 32-bit hash's two halves folded together.
  const auto hash = AsciiFoldedFnv1a<uint32_t>(text, length);
  const auto key = static_cast<uint16_t>(hash ^ (hash >> 16));
  return key != 0 ? key : uint16_t{1};
}

} // namespace detail

// Two texts go straight to the scan (two empty texts compare equal there too); the rules for a
// missing text come after.
int32_t String::Compare(const String& other) const {
  if (m_text != nullptr && other.m_text != nullptr) {
    // Both blocks: a granule is read only when neither text ended before it, so both own it.
    return ScanBlocks(reinterpret_cast<const unsigned char*>(m_text),
                      reinterpret_cast<const unsigned char*>(other.m_text));
  }
  if (IsEmpty() && other.IsEmpty()) return 0;
  return other.m_text == nullptr ? 1 : -1;
}

// A null pointer is never equal, not even to an empty String.
int32_t String::Compare(const char* other) const {
  if (other == nullptr) return 1;
  if (m_text != nullptr) {
    // Most texts that differ differ in their first bytes: decided here, before any scan.
    const auto* a = reinterpret_cast<const unsigned char*>(m_text);
    const auto* b = reinterpret_cast<const unsigned char*>(other);
    const int32_t ca = FoldByte(a[0]);
    const int32_t cb = FoldByte(b[0]);
    if (ca != cb || ca == 0) return ca - cb;
    return ScanText(a, b, detail::TextLength(m_text));
  }
  return other[0] == '\0' ? 0 : -1;
}

namespace {

// Texts equal without regard to case have the same length: two kept lengths that differ settle
// it without a scan.
bool LengthsDiffer(const String& a, const String& b) {
  const char* x = a.Get();
  const char* y = b.Get();
  return x != nullptr && y != nullptr && detail::LengthKept(x) && detail::LengthKept(y) &&
         detail::HeaderOf(x).length != detail::HeaderOf(y).length;
}

} // namespace

bool operator==(const String& a, const String& b) {
  return !LengthsDiffer(a, b) && a.Compare(b) == 0;
}
bool operator==(const String& a, const char* b) { return a.Compare(b) == 0; }
bool operator!=(const String& a, const String& b) {
  return LengthsDiffer(a, b) || a.Compare(b) != 0;
}
bool operator!=(const String& a, const char* b) { return a.Compare(b) != 0; }
bool operator<(const String& a, const String& b) { return a.Compare(b) < 0; }
bool operator>(const String& a, const String& b) { return a.Compare(b) > 0; }
bool operator<=(const String& a, const String& b) { return a.Compare(b) <= 0; }
bool operator>=(const String& a, const String& b) { return a.Compare(b) >= 0; }

} // namespace VornCore
