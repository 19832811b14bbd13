// Number texts: printf's integer and fixed-point forms through std::to_chars, scanf's "%d" and
// "%f" fields through the C library's strtoll and strtof.
#include "base/numbers.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace VornCore::detail {
namespace {

char* Written(std::to_chars_result result) noexcept {
  return result.ec == std::errc() ? result.ptr : nullptr;
}

// A scanned field begins after white space, as the C library classifies it.
const char* SkipBlanks(const char* s) noexcept {
  while (std::isspace(static_cast<unsigned char>(*s)) != 0) ++s;
  return s;
}

inline bool IsSign(char c) noexcept { return c == '+' || c == '-'; }

// Character codes are taken as unsigned bytes, so every host gives the same value.
inline uint32_t Code(char c) noexcept { return static_cast<unsigned char>(c); }

// The low 32 bits read back as a two's-complement value, without converting an unsigned value of
// 2^31 or more to int32_t: a negative value is formed as -(UINT32_MAX - low) - 1.
inline int32_t FromTwosComplement(uint32_t low) noexcept {
  if (low <= static_cast<uint32_t>(INT32_MAX)) return static_cast<int32_t>(low);
  return -static_cast<int32_t>(UINT32_MAX - low) - 1;
}

} // namespace

char* FormatSigned(char* first, char* last, int64_t value) noexcept {
  return Written(std::to_chars(first, last, value));
}

char* FormatUnsigned(char* first, char* last, uint64_t value) noexcept {
  return Written(std::to_chars(first, last, value));
}

char* FormatFixed(char* first, char* last, double value, int decimals) noexcept {
  return Written(std::to_chars(first, last, value, std::chars_format::fixed, decimals));
}

bool ScanIntField(const char* text, int32_t& out) noexcept {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text) return false;
  uint32_t low = static_cast<uint32_t>(value); // modulo 2^32
  if (errno == ERANGE) {
    // Beyond 64 bits strtoll gives its limit instead: fold the digits in by hand.
    const char* sign = SkipBlanks(text);
    low = 0;
    for (const char* c = IsSign(*sign) ? sign + 1 : sign; c != end; ++c)
      low = low * 10u + (Code(*c) - '0');
    if (*sign == '-') low = 0u - low;
  }
  out = FromTwosComplement(low);
  return true;
}

// Two forms that strtof cuts short, the C library's scan refuses, and so does this: "0x" followed
// by neither a hexadecimal digit nor a point (strtof reads the 0), and "inf" followed by a part of
// "inity" only (strtof reads the "inf").
bool ScanFloatField(const char* text, float& out) noexcept {
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  if (end == text) return false;
  const char* number = SkipBlanks(text);
  if (IsSign(*number)) ++number;
  const std::size_t used = static_cast<std::size_t>(end - number);
  if (used == 1 && number[0] == '0' && (*end == 'x' || *end == 'X') && end[1] != '.') return false;
  if (used == 3 && (number[0] == 'i' || number[0] == 'I') && (*end == 'i' || *end == 'I'))
    return false;
  out = value;
  return true;
}

} // namespace VornCore::detail
