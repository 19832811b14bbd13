// Copies of short texts without a call, for the library's inline code: names and lines are mostly
// shorter than the set-up of memcpy costs. Nothing here is for users.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VornCore::detail {

// The longest copy CopyShort makes.
constexpr std::size_t kShortCopyBytes = 64;

// Bytes [0, N) and [n - N, n) of from, both read before either is written (the two may overlap).
template <std::size_t N>
inline void CopyHeadAndTail(unsigned char* to, const unsigned char* from, std::size_t n) noexcept {
  unsigned char head[N];
  unsigned char tail[N];
  std::memcpy(head, from, N);
  std::memcpy(tail, from + n - N, N);
  std::memcpy(to, head, N);
  std::memcpy(to + n - N, tail, N);
}

// n bytes, n at most kShortCopyBytes, in at most four steps of a fixed size, the later ones ending
// at n and overlapping the earlier ones where n is not a multiple of the step. No byte outside the
// n is read or written; to and from do not overlap.
inline void CopyShort(void* to, const void* from, std::size_t n) noexcept {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  if (n > 32) {
    CopyHeadAndTail<16>(t, f, 32);
    CopyHeadAndTail<16>(t + n - 32, f + n - 32, 32);
  } else if (n >= 16) {
    CopyHeadAndTail<16>(t, f, n);
  } else if (n >= 8) {
    CopyHeadAndTail<8>(t, f, n);
  } else if (n >= 4) {
    CopyHeadAndTail<4>(t, f, n);
  } else if (n != 0) {
    t[0] = f[0];
    t[n / 2] = f[n / 2];
    t[n - 1] = f[n - 1];
  }
}

// memcpy of n bytes; short ones by CopyShort.
inline void CopyShortOrLong(void* to, const void* from, std::size_t n) noexcept {
  if (n <= kShortCopyBytes)
    CopyShort(to, from, n);
  else
    std::memcpy(to, from, n);
}

} // namespace VornCore::detail
