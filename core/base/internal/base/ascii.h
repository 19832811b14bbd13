// ASCII letter case, the same in every locale: only 'A' to 'Z' and 'a' to 'z' change. Names,
// extensions, String's comparisons and its case-ignoring hashes all fold case through these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VornCore::detail {

constexpr bool IsAsciiUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
// The folded byte as a number, A-Z to a-z: one unsigned compare, no branch for the scans.
constexpr uint32_t AsciiFoldedByte(unsigned char c) noexcept {
  return static_cast<unsigned>(c - 'A') < 26u ? c + 32u : c;
}
constexpr char AsciiToLower(char c) noexcept {
  return static_cast<char>(AsciiFoldedByte(static_cast<unsigned char>(c)));
}
constexpr char AsciiToUpper(char c) noexcept {
  return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
// Lowers every letter of a zero-terminated text in place; null is left alone.
inline void AsciiLowerInPlace(char* text) noexcept {
  if (text == nullptr) return;
  for (; *text != '\0'; ++text) *text = AsciiToLower(*text);
}
// Raises every letter of a zero-terminated text in place; null is left alone.
inline void AsciiUpperInPlace(char* text) noexcept {
  if (text == nullptr) return;
  for (; *text != '\0'; ++text) *text = AsciiToUpper(*text);
}

// FNV-1a of the length folded bytes at text, in the width of Hash (32 or 64 bits): texts equal
// but for case hash alike.
template <typename Hash> Hash AsciiFoldedFnv1a(const char* text, std::size_t length) noexcept {
  static_assert(sizeof(Hash) == 4 || sizeof(Hash) == 8, "FNV-1a is defined for 32 and 64 bits");
  constexpr bool kWide = sizeof(Hash) == 8;
  constexpr Hash kBasis =
      kWide ? static_cast<Hash>(14695981039346656037ull) : static_cast<Hash>(2166136261u);
  constexpr Hash kPrime =
      kWide ? static_cast<Hash>(1099511628211ull) : static_cast<Hash>(16777619u);
  Hash hash = kBasis;
  for (std::size_t i = 0; i < length; ++i) {
    hash ^= static_cast<Hash>(AsciiFoldedByte(static_cast<unsigned char>(text[i])));
    hash *= kPrime;
  }
  return hash;
}

} // namespace VornCore::detail
