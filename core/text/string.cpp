// String: building, editing, searching and cutting. Comparison lives in string_compare.cpp,
// the parsers in string_parse.cpp and the similarity score in fuzzy_compare.cpp.
#include "string_block.h"
#include <VornCore/string.h>

#include "base/ascii.h"
#include "base/numbers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace VornCore {
namespace {

constexpr int kFormatBufferSize = 16384;
constexpr int kNumberBufferSize = 256;

// Process-wide working storage (see the header: not for two threads at once).
char g_formatBuffer[kFormatBufferSize];
char g_floatBuffer[kNumberBufferSize];
char g_intBuffer[kNumberBufferSize];

// A block for a text of length n: whole granules, zero from the terminator on (see
// text/string_block.h for why).
char* NewBlock(std::size_t length) {
  const std::size_t bytes = detail::BlockBytes(length);
  char* block = new char[bytes];
  std::memset(block + length, 0, bytes - length);
  return block;
}

// A new block holding n bytes of s and a terminating zero.
char* CopyBlock(const char* s, std::size_t n) {
  char* block = NewBlock(n);
  if (n != 0) std::memcpy(block, s, n);
  return block;
}

// Both number forms fit their buffers' 255 characters whatever the value: a float's "%.4f" has
// at most 45 (a sign, the 39 integer digits of FLT_MAX, the point and four decimals), an int's
// "%d" at most 11.
// "%.4f" of value, zero-terminated.
const char* FormatFloat(float value) {
  char* end = detail::FormatFixed(g_floatBuffer, g_floatBuffer + kNumberBufferSize - 1,
                                  static_cast<double>(value), 4);
  *end = '\0';
  return g_floatBuffer;
}

// "%d" of value, zero-terminated.
const char* FormatInt(int value) {
  char* end = detail::FormatSigned(g_intBuffer, g_intBuffer + kNumberBufferSize - 1, value);
  *end = '\0';
  return g_intBuffer;
}

} // namespace

// Construction and assignment ---------------------------------------------------------------------

String::String(const char* s) : m_text(s != nullptr ? CopyBlock(s, std::strlen(s)) : nullptr) {}

String::String(const String& other) : String(other.m_text) {}

String::~String() { delete[] m_text; }

String& String::operator=(const char* s) {
  Set(s);
  return *this;
}

String& String::operator=(const String& other) {
  if (this != &other) Set(other);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    delete[] m_text;
    m_text = other.m_text;
    other.m_text = nullptr;
  }
  return *this;
}

String& String::operator=(int value) {
  Set(FormatInt(value));
  return *this;
}

String& String::operator=(float value) {
  Set(FormatFloat(value));
  return *this;
}

void String::Adopt(char* block) {
  delete[] m_text;
  m_text = block;
}

bool String::Set(const char* s) {
  // The copy is made before the old block goes: s may lie inside it.
  Adopt(s != nullptr ? CopyBlock(s, std::strlen(s)) : nullptr);
  return true;
}

bool String::Set(const String& other) { return Set(other.m_text); }

bool String::Set(const char* s, int n) {
  if (s == nullptr) {
    Reset();
    return true;
  }
  if (n < 0) return false;
  Adopt(CopyBlock(s, static_cast<std::size_t>(n)));
  return true;
}

bool String::SetFormat(const char* format, ...) {
  if (format == nullptr) return false;
  va_list args;
  va_start(args, format);
  // vsnprintf never writes past the buffer; a longer result is cut at its last character.
  const int written = std::vsnprintf(g_formatBuffer, kFormatBufferSize, format, args);
  va_end(args);
  if (written < 0) return false;
  return Set(g_formatBuffer);
}

void String::Reset() { Adopt(nullptr); }

bool String::Resize(uint32_t n) {
  const uint32_t length = GetLength();
  char* block = NewBlock(n);
  const uint32_t kept = std::min(n, length);
  if (kept != 0) std::memcpy(block, m_text, kept);
  std::memset(block + kept, ' ', n - kept);
  Adopt(block);
  return true;
}

uint32_t String::GetLength() const {
  return m_text != nullptr ? static_cast<uint32_t>(std::strlen(m_text)) : 0;
}

char String::GetAt(uint32_t i) const { return i < GetLength() ? m_text[i] : '\0'; }

String& String::SetAt(unsigned char c, uint32_t i) {
  if (i < GetLength()) m_text[i] = static_cast<char>(c);
  return *this;
}

// Editing -----------------------------------------------------------------------------------------

String& String::ToUpper() {
  detail::AsciiUpperInPlace(m_text);
  return *this;
}

String& String::ToLower() {
  detail::AsciiLowerInPlace(m_text);
  return *this;
}

uint32_t String::Replace(char from, char to) {
  // The length is fixed first: writing a 0 must not hide the positions behind it.
  const uint32_t length = GetLength();
  uint32_t count = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (m_text[i] == from) {
      m_text[i] = to;
      ++count;
    }
  }
  return count;
}

void String::Append(const char* s, uint32_t n) {
  const uint32_t length = GetLength();
  char* block = NewBlock(std::size_t{length} + n);
  if (length != 0) std::memcpy(block, m_text, length);
  // s may be this String's own text: it is read before the old block goes.
  if (n != 0) std::memcpy(block + length, s, n);
  Adopt(block);
}

String& String::operator+=(const String& other) {
  Append(other.m_text, other.GetLength());
  return *this;
}

String& String::operator+=(char c) {
  if (c == '\0') {
    // Nothing to add, but an append always leaves a block.
    if (m_text == nullptr) Adopt(CopyBlock("", 0));
    return *this;
  }
  Append(&c, 1);
  return *this;
}

String& String::operator+=(float value) {
  const char* number = FormatFloat(value);
  Append(number, static_cast<uint32_t>(std::strlen(number)));
  return *this;
}

String& String::operator+=(int value) {
  const char* number = FormatInt(value);
  Append(number, static_cast<uint32_t>(std::strlen(number)));
  return *this;
}

String& String::NewLine() {
  Append("\r\n", 2);
  return *this;
}

namespace {

String Concatenate(const char* a, const char* b) {
  String result(a);
  result += String(b);
  return result;
}

} // namespace

String operator+(const String& a, const String& b) {
  String result(a);
  result += b;
  return result;
}
String operator+(const String& a, const char* b) { return Concatenate(a.Get(), b); }
String operator+(const char* a, const String& b) { return Concatenate(a, b.Get()); }
String operator+(const String& a, char* b) { return Concatenate(a.Get(), b); }
String operator+(char* a, const String& b) { return Concatenate(a, b.Get()); }

// Searching and cutting ---------------------------------------------------------------------------

namespace {

// The last candidate position of a search, or -1 when the range is empty.
int64_t LastCandidate(uint32_t length, uint32_t start, int32_t end) {
  if (start >= length) return -1;
  if (end == -1) return length - 1;
  const uint32_t last = static_cast<uint32_t>(end);
  if (last < start) return -1;
  return std::min(last, length - 1);
}

} // namespace

int32_t String::Find(unsigned char c, uint32_t start, int32_t end) const {
  const int64_t last = LastCandidate(GetLength(), start, end);
  if (last < 0) return -1;
  const void* hit = std::memchr(m_text + start, c, static_cast<std::size_t>(last - start + 1));
  return hit != nullptr ? static_cast<int32_t>(static_cast<const char*>(hit) - m_text) : -1;
}

int32_t String::Find(const String& pattern, uint32_t start, int32_t end) const {
  if (pattern.IsEmpty()) return -1;
  const uint32_t length = GetLength();
  int64_t last = LastCandidate(length, start, end);
  if (last < 0) return -1;
  // The match itself must lie inside the text, whatever end allows for its start.
  const std::size_t patternLength = std::strlen(pattern.m_text);
  if (patternLength > length) return -1;
  last = std::min(last, static_cast<int64_t>(length - patternLength));
  const char first = pattern.m_text[0];
  const char* p = m_text + start;
  const char* const stop = m_text + last; // last candidate, inclusive
  while (p <= stop) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<std::size_t>(stop - p + 1)));
    if (p == nullptr) return -1;
    if (std::memcmp(p + 1, pattern.m_text + 1, patternLength - 1) == 0) {
      return static_cast<int32_t>(p - m_text);
    }
    ++p;
  }
  return -1;
}

int32_t String::ReverseFind(unsigned char c) const {
  const uint32_t length = GetLength();
  for (uint32_t i = length; i-- > 0;) {
    if (static_cast<unsigned char>(m_text[i]) == c) return static_cast<int32_t>(i);
  }
  return -1;
}

String String::Mid(uint32_t start, uint32_t count) const {
  const uint32_t length = GetLength();
  String result;
  if (start >= length) {
    result.Adopt(CopyBlock("", 0));
    return result;
  }
  count = std::min(count, length - start);
  result.Adopt(CopyBlock(m_text + start, count));
  return result;
}

String String::Left(uint32_t count) const { return Mid(0, count); }

String String::Right(uint32_t count) const {
  const uint32_t length = GetLength();
  if (count > length) return Mid(length, 0);
  return Mid(length - count, UINT32_MAX);
}

int32_t String::GetEndOfLine(int32_t from) const {
  return Find(static_cast<unsigned char>('\n'), static_cast<uint32_t>(from), -1);
}

int32_t String::NextLine(int32_t from) const {
  const int32_t end = GetEndOfLine(from);
  return end < 0 ? -1 : end + 1;
}

} // namespace VornCore
