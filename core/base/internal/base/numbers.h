// Numbers in the library's texts: the forms that printf writes for "%d", "%u" and "%.Nf", and
// the fields that scanf reads for "%d" and "%f". String's number appends and parsers and the
// storage's text writers all go through these.
//
// Writing goes through std::to_chars, whose output is byte for byte that of printf in the "C"
// locale: the same digits, exact values rounded half to even, "-0.000000" for negative zero, and
// "inf", "-inf", "nan", "-nan". The decimal point is always '.', whatever locale the host has
// made current, and the rounding is that of the default floating-point mode, so a text reads the
// same on every host.
//
// Reading keeps the C library's own scan (strtoll, strtof), and with it the white space and the
// decimal point of the current locale: it takes a '+' sign, "0x" hexadecimal floats and values out
// of range (rounded to an infinity or to zero), none of which std::from_chars does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VornCore::detail {

// The longest integer text: "-9223372036854775808" and "18446744073709551615" have 20 characters.
constexpr std::size_t kIntegerTextCapacity = 20;

// The longest fixed-point text of a double with decimals digits after the point: a sign, the 309
// integer digits of DBL_MAX, the point and the decimals.
constexpr std::size_t FixedTextCapacity(int decimals) noexcept {
  return 311 + static_cast<std::size_t>(decimals > 0 ? decimals : 0);
}

// Each writer puts its text at first, without a terminating zero, and returns one past its last
// character; null when the text would pass last (what lies in [first, last) is then undefined).

// "%lld": an optional minus sign and the decimal digits.
char* FormatSigned(char* first, char* last, int64_t value) noexcept;
// "%llu": the decimal digits.
char* FormatUnsigned(char* first, char* last, uint64_t value) noexcept;
// "%.*f" with decimals digits after the point (0 writes no point). A float is passed widened to
// double, as printf's varargs widen it.
char* FormatFixed(char* first, char* last, double value, int decimals) noexcept;

// The field of scanf's "%d" at text: white space, an optional sign and decimal digits. A value
// beyond 32 bits keeps its low 32 bits in two's complement. False, out untouched, when no digit
// follows the white space and sign.
bool ScanIntField(const char* text, int32_t& out) noexcept;
// The field of scanf's "%f" at text: white space, a sign, then decimal or "0x" hexadecimal digits
// with an optional exponent, "inf", "infinity", "nan" or "nan(...)" in any letter case; rounded
// once to float, out of range to an infinity, or to a subnormal or zero. False, out untouched,
// when the scan reads no number (including the cut forms "0x" with neither digit nor point after
// it, and "inf" followed by only a part of "inity").
bool ScanFloatField(const char* text, float& out) noexcept;

} // namespace VornCore::detail
