// String searches: a character, a pattern, the last of a character, and the line functions built
// on them.
//
// The length is kept in the block, so a search costs what it reads from its start on, and a loop
// that searches again from each hit, or walks the lines, stays linear. Where the build has SSE2
// (every x86-64 build) the scans read 16 bytes at a time: a character is looked for in the two
// granules from the one holding the start, which lie inside the block, and beyond them by memchr;
// a pattern is looked for by its first and last bytes at once (two loads a window), which rejects
// almost every position without a call. Where the first byte of a pattern is rare, memchr skips
// ahead faster than any window, so a pattern search starts with windows, goes on with memchr, and
// falls back to windows when memchr keeps stopping at positions that fail. Elsewhere the searches
// use memchr and memcmp, as they do when base/cpu.h says SSE2 may not be used. Every path returns
// the first match, as the definition in string.h says.
#include <VornCore/string.h>

#include "text/string_block.h"

#include "base/cpu.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VornCore {
namespace {

// The last candidate position of a search, or -1 when the range is empty.
int64_t LastCandidate(uint32_t length, uint32_t start, int32_t end) {
  if (start >= length) return -1;
  const int64_t lastPosition = length - 1;
  if (end == -1) return lastPosition;
  const uint32_t last = static_cast<uint32_t>(end);
  if (last < start) return -1;
  return std::min(static_cast<int64_t>(last), lastPosition);
}

// The position of a pointer into text, as a search result.
int32_t PositionIn(const unsigned char* text, const void* at) {
  return static_cast<int32_t>(static_cast<const unsigned char*>(at) - text);
}

// The portable scans: memchr finds a character, and each position holding the first byte of the
// pattern is tested with memcmp. Candidates run from start to last inclusive; a pattern of m
// bytes at last still lies within the text.
int32_t FindBytePortable(const unsigned char* text, std::size_t start, std::size_t last,
                         unsigned char c) {
  const void* hit = std::memchr(text + start, c, last - start + 1);
  return hit != nullptr ? PositionIn(text, hit) : -1;
}

int32_t FindPatternPortable(const unsigned char* text, std::size_t start, std::size_t last,
                            const unsigned char* pattern, std::size_t m) {
  for (std::size_t at = start; at <= last;) {
    const void* hit = std::memchr(text + at, pattern[0], last - at + 1);
    if (hit == nullptr) return -1;
    at = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text);
    if (std::memcmp(text + at + 1, pattern + 1, m - 1) == 0) return static_cast<int32_t>(at);
    ++at;
  }
  return -1;
}

#if defined(__SSE2__)

constexpr std::size_t kWindow = 16;

inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline uint32_t Matches(const unsigned char* p, __m128i wanted) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(p), wanted)));
}

// The bits of a window's mask at positions up to last.
inline uint32_t UpTo(uint32_t mask, std::size_t windowStart, std::size_t last) {
  const std::size_t span = last - windowStart; // last lies at or after the window's start
  return span >= kWindow - 1 ? mask : mask & ((2u << span) - 1u);
}

// Bit k set where byte k of the granule at p is c.
inline uint64_t GranuleMatches(const unsigned char* p, __m128i wanted) {
  return Matches(p, wanted) | (uint64_t{Matches(p + kWindow, wanted)} << kWindow);
}

// The 64 bytes from start are tested at once: most line ends and words lie within them, and one
// branch decides. The rest goes to memchr, faster over long runs. Near the end of the block the
// 64 bytes start at the granule holding start instead, which lies inside the block.
int32_t FindByteSse2(const unsigned char* text, std::size_t length, std::size_t start,
                     std::size_t last, unsigned char c) {
  constexpr std::size_t kGranule = detail::kGranule;
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
  std::size_t at = start;
  uint64_t mask = 0;
  if (start + 2 * kGranule <= detail::ReadableBytes(length)) {
    mask = GranuleMatches(text + at, wanted) |
           (GranuleMatches(text + at + kGranule, wanted) << kGranule);
  } else {
    at = start & ~(kGranule - 1);
    mask = GranuleMatches(text + at, wanted);
    if (at + kGranule < length) mask |= GranuleMatches(text + at + kGranule, wanted) << kGranule;
    mask &= ~uint64_t{0} << (start - at);
  }
  const std::size_t span = last - at;
  if (span < 2 * kGranule - 1) mask &= (uint64_t{2} << span) - 1u;
  if (mask != 0) return static_cast<int32_t>(at + static_cast<unsigned>(__builtin_ctzll(mask)));
  const std::size_t next = at + 2 * kGranule;
  return next <= last ? FindBytePortable(text, next, last, c) : -1;
}

// Candidates whose first and last bytes both match, from at to last, a window at a time while
// both loads stay within readable; the rest one by one. The middle bytes are tested last.
int32_t FindPairsSse2(const unsigned char* text, std::size_t at, std::size_t last,
                      std::size_t readable, const unsigned char* pattern, std::size_t m) {
  const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[0]));
  const __m128i final = _mm_set1_epi8(static_cast<char>(pattern[m - 1]));
  for (; at <= last && at + m - 1 + kWindow <= readable; at += kWindow) {
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(Load(text + at), first),
                                       _mm_cmpeq_epi8(Load(text + at + m - 1), final));
    uint32_t mask = UpTo(static_cast<uint32_t>(_mm_movemask_epi8(both)), at, last);
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t candidate = at + static_cast<unsigned>(__builtin_ctz(mask));
      if (std::memcmp(text + candidate + 1, pattern + 1, m - 2) == 0)
        return static_cast<int32_t>(candidate);
    }
  }
  for (; at <= last; ++at) {
    if (text[at] == pattern[0] && std::memcmp(text + at + 1, pattern + 1, m - 1) == 0)
      return static_cast<int32_t>(at);
  }
  return -1;
}

// Windows a pattern search tries before it turns to memchr, and the spacing of failed memchr
// stops below which it turns back to windows for good.
constexpr std::size_t kPatternWindows = 4;
constexpr std::size_t kStopSpacing = 128;

int32_t FindPatternSse2(const unsigned char* text, std::size_t length, std::size_t start,
                        std::size_t last, const unsigned char* pattern, std::size_t m) {
  const std::size_t readable = detail::ReadableBytes(length);
  const std::size_t burstLast = std::min(last, start + kPatternWindows * kWindow - 1);
  const int32_t early = FindPairsSse2(text, start, burstLast, readable, pattern, m);
  if (early >= 0 || burstLast == last) return early;
  const std::size_t from = burstLast + 1;
  std::size_t failed = 0;
  for (std::size_t at = from; at <= last;) {
    const void* hit = std::memchr(text + at, pattern[0], last - at + 1);
    if (hit == nullptr) return -1;
    at = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text);
    if (std::memcmp(text + at + 1, pattern + 1, m - 1) == 0) return static_cast<int32_t>(at);
    ++at;
    ++failed;
    if (failed >= 2 && at - from < failed * kStopSpacing && at <= last)
      return FindPairsSse2(text, at, last, readable, pattern, m);
  }
  return -1;
}

#endif

// Positions and lengths are 32-bit, as GetLength reports them.
uint32_t LengthOf(const char* text) { return static_cast<uint32_t>(detail::TextLength(text)); }

// Whether the SSE2 scans may run: always where the build has them, unless a test asks otherwise.
inline bool WideSearch() { return detail::HasCpuFeatures(detail::kCpuSse2); }

// Find of a character in a text (of length length, in a block), shared by the members.
int32_t FindByte(const char* text, uint32_t length, uint32_t start, int32_t end, unsigned char c) {
  if (text == nullptr || c == 0) return -1; // the text holds no zero before its end
  const int64_t last = LastCandidate(length, start, end);
  if (last < 0) return -1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
#if defined(__SSE2__)
  if (WideSearch()) return FindByteSse2(bytes, length, start, static_cast<std::size_t>(last), c);
#endif
  return FindBytePortable(bytes, start, static_cast<std::size_t>(last), c);
}

int32_t FindLineFeed(const char* text, int32_t from) {
  if (text == nullptr) return -1;
  return FindByte(text, LengthOf(text), static_cast<uint32_t>(from), -1, '\n');
}

} // namespace

int32_t String::Find(unsigned char c, uint32_t start, int32_t end) const {
  if (m_text == nullptr) return -1;
  return FindByte(m_text, LengthOf(m_text), start, end, c);
}

int32_t String::Find(const String& pattern, uint32_t start, int32_t end) const {
  if (m_text == nullptr || pattern.IsEmpty()) return -1;
  const uint32_t length = LengthOf(m_text);
  int64_t last = LastCandidate(length, start, end);
  if (last < 0) return -1;
  // The match itself must lie inside the text, whatever end allows for its start.
  const uint32_t m = LengthOf(pattern.m_text);
  if (m > length) return -1;
  last = std::min(last, static_cast<int64_t>(length - m));
  if (last < static_cast<int64_t>(start)) return -1;
  const auto* text = reinterpret_cast<const unsigned char*>(m_text);
  const auto* wanted = reinterpret_cast<const unsigned char*>(pattern.m_text);
  const auto lastCandidate = static_cast<std::size_t>(last);
  if (m == 1)
    return FindByte(m_text, length, start, static_cast<int32_t>(lastCandidate), wanted[0]);
#if defined(__SSE2__)
  if (WideSearch()) return FindPatternSse2(text, length, start, lastCandidate, wanted, m);
#endif
  return FindPatternPortable(text, start, lastCandidate, wanted, m);
}

int32_t String::ReverseFind(unsigned char c) const {
  const uint32_t length = GetLength();
  for (uint32_t i = length; i-- > 0;) {
    if (static_cast<unsigned char>(m_text[i]) == c) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t String::GetEndOfLine(int32_t from) const { return FindLineFeed(m_text, from); }

int32_t String::NextLine(int32_t from) const {
  const int32_t end = FindLineFeed(m_text, from);
  return end < 0 ? -1 : end + 1;
}

} // namespace VornCore
