// String parsers for the small text forms of the engine's files: decimal and "0x" hexadecimal
// integers, the simple float form, "true"/"false", scanned values and printf argument counts.
#include <VornCore/string.h>

#include "base/ascii.h"
#include "base/numbers.h"

namespace VornCore {
namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }
inline bool HasHexPrefix(const char* s) { return s[0] == '0' && s[1] == 'x'; }

// Character codes are taken as unsigned bytes, so every host gives the same value.
inline uint32_t Code(char c) { return static_cast<unsigned char>(c); }

// The low bits (1 to 32) read back as a two's-complement value. Every conversion here is in
// range: a negative value is formed as -(mask - low) - 1, where mask - low < 2^31, so no
// unsigned value of 2^31 or more is ever converted to int32_t.
inline int32_t SignExtend(uint32_t value, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  const uint32_t mask = sign + (sign - 1u); // the low bits all set; no shift by 32
  const uint32_t low = value & mask;
  if (low < sign) return static_cast<int32_t>(low);
  return -static_cast<int32_t>(mask - low) - 1;
}

// Whether the bits of value above the low ones are all zero or all one.
inline bool FitsBits(int value, int bits) {
  const uint32_t high = static_cast<uint32_t>(value) >> bits;
  return high == 0 || high == (UINT32_MAX >> bits);
}

// Case-insensitive equality with a lower-case word (ASCII letters only).
bool EqualsLowerWord(const char* s, const char* word) {
  for (; *word != '\0'; ++s, ++word) {
    if (detail::AsciiToLower(*s) != *word) return false;
  }
  return *s == '\0';
}

} // namespace

bool String::IsDecimal(int* out) const {
  if (m_text == nullptr) return false;
  if (HasHexPrefix(m_text)) {
    for (const char* c = m_text + 2; *c != '\0'; ++c) {
      if (!IsHexDigit(*c)) return false;
    }
  } else {
    for (const char* c = m_text; *c != '\0'; ++c) {
      if (!IsDigit(*c) && *c != '-') return false;
    }
  }
  if (out != nullptr) *out = ToDecimal();
  return true;
}

bool String::IsWord(short* out) const {
  int value = 0;
  if (!IsDecimal(&value) || !FitsBits(value, 16)) return false;
  if (out != nullptr) *out = static_cast<short>(SignExtend(static_cast<uint32_t>(value), 16));
  return true;
}

bool String::IsByte(signed char* out) const {
  int value = 0;
  if (!IsDecimal(&value) || !FitsBits(value, 8)) return false;
  if (out != nullptr) *out = static_cast<signed char>(SignExtend(static_cast<uint32_t>(value), 8));
  return true;
}

bool String::IsFloat(float* out) const {
  if (m_text == nullptr) return false;
  for (const char* c = m_text; *c != '\0'; ++c) {
    if (IsDigit(*c) || *c == '.' || *c == '-') continue;
    if (*c == 'f' && c[1] == '\0') continue;
    return false;
  }
  if (out != nullptr) *out = ToFloat();
  return true;
}

bool String::IsBool(bool* out) const {
  if (m_text == nullptr) return false;
  if (EqualsLowerWord(m_text, "false")) {
    if (out != nullptr) *out = false;
    return true;
  }
  if (EqualsLowerWord(m_text, "true")) {
    if (out != nullptr) *out = true;
    return true;
  }
  return false;
}

int String::ToDecimal() const {
  if (m_text == nullptr || m_text[0] == '\0') return 0;
  // Unsigned arithmetic: the value wraps at 32 bits instead of overflowing.
  uint32_t value = 0;
  if (HasHexPrefix(m_text)) {
    for (const char* c = m_text + 2; *c != '\0'; ++c) {
      value *= 16u;
      if (IsDigit(*c))
        value += Code(*c) - '0';
      else if (*c >= 'a' && *c <= 'f')
        value += Code(*c) - 'a' + 10u;
    }
    return SignExtend(value, 32);
  }
  for (const char* c = m_text; *c != '\0'; ++c) {
    if (*c == '-') continue;
    value = value * 10u + (Code(*c) - 48u);
  }
  if (m_text[0] == '-') value = 0u - value;
  return SignExtend(value, 32);
}

float String::ToFloat() const {
  if (m_text == nullptr) return 0.0f;
  float value = 0.0f;
  float scale = 1.0f;
  bool point = false;
  for (const char* c = m_text; *c != '\0'; ++c) {
    if (*c == '.') {
      point = true;
    } else if (*c != '-' && *c != 'f') {
      value = value * 10.0f;
      value = value + static_cast<float>(static_cast<int32_t>(Code(*c)) - 48);
      if (point) scale = scale * 0.1f;
    }
  }
  const float result = scale * value;
  return m_text[0] == '-' ? -result : result;
}

String::operator int() const {
  int value = 0;
  return IsDecimal(&value) ? value : 0;
}

String::operator float() const {
  float value = 0.0f;
  return IsFloat(&value) ? value : 0.0f;
}

bool String::Extract(float& out, uint32_t offset) const {
  if (m_text == nullptr || offset > GetLength()) return false;
  return detail::ScanFloatField(m_text + offset, out);
}

bool String::Extract(int& out, uint32_t offset) const {
  if (m_text == nullptr || offset > GetLength()) return false;
  int32_t value = 0;
  if (!detail::ScanIntField(m_text + offset, value)) return false;
  out = value;
  return true;
}

bool String::Extract(unsigned& out, uint32_t offset) const {
  int value = 0;
  if (!Extract(value, offset)) return false;
  out = static_cast<unsigned>(value);
  return true;
}

uint32_t String::CountNbArgs() const {
  if (m_text == nullptr) return 0;
  uint32_t count = 0;
  for (const char* c = m_text; *c != '\0'; ++c) {
    if (*c != '%') continue;
    if (c[1] == '%') {
      ++c; // an escaped percent sign asks for nothing
      continue;
    }
    ++count;
  }
  return count;
}

} // namespace VornCore
