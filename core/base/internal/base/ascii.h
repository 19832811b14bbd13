// ASCII letter case, the same in every locale: only 'A' to 'Z' and 'a' to 'z' change. Names,
// extensions and String's comparisons all fold case through these.
#pragma once

namespace VornCore::detail {

constexpr bool IsAsciiUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr char AsciiToLower(char c) noexcept {
  return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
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

} // namespace VornCore::detail
