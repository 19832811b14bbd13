// String: building, editing and cutting. Comparison lives in string_compare.cpp, the searches in
// string_search.cpp, the parsers in string_parse.cpp and the similarity score in
// fuzzy_compare.cpp.
#include <VornCore/short_copy.h>
#include <VornCore/string.h>

#include "text/string_block.h"

#include "base/ascii.h"
#include "base/numbers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace VornCore {
namespace {

// SetFormat's limit: a result is cut at kFormatLimit - 1 characters.
constexpr int kFormatLimit = 16384;
// SetFormat formats on the stack first; only a longer result is formatted again into a block of
// its measured size.
constexpr int kShortFormat = 512;
constexpr int kNumberBufferSize = 256;

// A new block for a text of length n, its header keeping n; the caller writes the characters.
char* AllocateBlock(std::size_t length) {
  char* block = new char[detail::kHeaderBytes + detail::BlockBytes(length)];
  new (block) detail::BlockHeader(length);
  return block + detail::kHeaderBytes;
}

// The characters of a new block for a text of length n: the header keeps n, the characters are
// whole granules, zero from the terminator on (see text/string_block.h for why). The caller
// writes the n characters.
char* NewBlock(std::size_t length) {
  char* text = AllocateBlock(length);
  std::memset(text + length, 0, detail::BlockBytes(length) - length);
  return text;
}

void FreeBlock(char* text) {
  if (text != nullptr) delete[](text - detail::kHeaderBytes);
}

// A new block holding n bytes of s, none of them zero, and a terminating zero. Short texts are
// copied without calls to memset and memcpy, whose set-up costs more than the copy of a name or a
// line: the padding from the 16-byte step holding the terminator to the block's end (one or two
// steps, since the block ends less than 32 bytes after the terminator) is cleared by fixed-size
// stores, and the copy then rewrites the characters among them.
inline char* CopyBlock(const char* s, std::size_t n) {
  if (n > detail::kShortCopyBytes) {
    char* text = NewBlock(n);
    std::memcpy(text, s, n);
    return text;
  }
  char* text = AllocateBlock(n);
  const std::size_t zeroFrom = n & ~std::size_t{15};
  std::memset(text + zeroFrom, 0, 16);
  if (zeroFrom + 16 < detail::BlockBytes(n)) std::memset(text + zeroFrom + 16, 0, 16);
  detail::CopyShort(text, s, n);
  return text;
}

// The length of a text: kept in its block, or 0 for no text.
std::size_t LengthOf(const char* text) { return text != nullptr ? detail::TextLength(text) : 0; }

// A copy of another String's text, or null for none.
char* CopyText(const char* text) {
  return text != nullptr ? CopyBlock(text, detail::TextLength(text)) : nullptr;
}

// A number's text in the caller's own buffer, so that two Strings on two threads share nothing.
// Both number forms fit its 255 characters whatever the value: a float's "%.4f" has at most 45 (a
// sign, the 39 integer digits of FLT_MAX, the point and four decimals), an int's "%d" at most 11.
struct NumberText {
  char text[kNumberBufferSize];
  uint32_t length;
};

// "%.4f" of value, zero-terminated.
void FormatFloat(float value, NumberText& out) {
  char* end = detail::FormatFixed(out.text, out.text + kNumberBufferSize - 1,
                                  static_cast<double>(value), 4);
  *end = '\0';
  out.length = static_cast<uint32_t>(end - out.text);
}

// "%d" of value, zero-terminated.
void FormatInt(int value, NumberText& out) {
  char* end = detail::FormatSigned(out.text, out.text + kNumberBufferSize - 1, value);
  *end = '\0';
  out.length = static_cast<uint32_t>(end - out.text);
}

} // namespace

// Construction and assignment ---------------------------------------------------------------------

String::String(const char* s) : m_text(s != nullptr ? CopyBlock(s, std::strlen(s)) : nullptr) {}

String::String(const String& other) : m_text(CopyText(other.m_text)) {}

String::~String() { FreeBlock(m_text); }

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
    FreeBlock(m_text);
    m_text = other.m_text;
    other.m_text = nullptr;
  }
  return *this;
}

String& String::operator=(int value) {
  NumberText number;
  FormatInt(value, number);
  Adopt(CopyBlock(number.text, number.length));
  return *this;
}

String& String::operator=(float value) {
  NumberText number;
  FormatFloat(value, number);
  Adopt(CopyBlock(number.text, number.length));
  return *this;
}

void String::Adopt(char* text) {
  FreeBlock(m_text);
  m_text = text;
}

bool String::Set(const char* s) {
  // The copy is made before the old block goes: s may lie inside it.
  Adopt(s != nullptr ? CopyBlock(s, std::strlen(s)) : nullptr);
  return true;
}

bool String::Set(const String& other) {
  // The copy is made before the old block goes: other may be this String.
  Adopt(CopyText(other.m_text));
  return true;
}

bool String::Set(const char* s, int n) {
  if (s == nullptr) {
    Reset();
    return true;
  }
  if (n < 0) return false;
  const auto count = static_cast<std::size_t>(n);
  char* text = NewBlock(count);
  if (count != 0) std::memcpy(text, s, count);
  // The bytes behind an embedded zero are kept, but the text ends at the first zero.
  const void* zero = std::memchr(text, 0, count);
  if (zero != nullptr)
    detail::HeaderOf(text).length = static_cast<uint32_t>(static_cast<const char*>(zero) - text);
  Adopt(text);
  return true;
}

bool String::SetFormat(const char* format, ...) {
  if (format == nullptr) return false;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // vsnprintf never writes past the buffer; a longer result is cut at its last character.
  char shortText[kShortFormat];
  const int written = std::vsnprintf(shortText, sizeof shortText, format, args);
  va_end(args);
  bool result = false;
  if (written >= 0 && written < kShortFormat) {
    result = Set(shortText);
  } else if (written >= kShortFormat) {
    const std::size_t size = static_cast<std::size_t>(std::min(written, kFormatLimit - 1)) + 1;
    std::unique_ptr<char[]> longText(new (std::nothrow) char[size]);
    if (longText != nullptr && std::vsnprintf(longText.get(), size, format, again) >= 0)
      result = Set(longText.get());
  }
  va_end(again);
  return result;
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

uint32_t String::GetLength() const { return static_cast<uint32_t>(LengthOf(m_text)); }

char String::GetAt(uint32_t i) const { return i < GetLength() ? m_text[i] : '\0'; }

String& String::SetAt(unsigned char c, uint32_t i) {
  if (i < GetLength()) {
    m_text[i] = static_cast<char>(c);
    detail::BlockHeader& header = detail::HeaderOf(m_text);
    header.key.store(0, std::memory_order_relaxed);
    if (c == 0) header.length = i;
  }
  return *this;
}

// Editing -----------------------------------------------------------------------------------------

// Case changes keep the length and the folded key.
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
  uint32_t firstZero = length;
  for (uint32_t i = 0; i < length; ++i) {
    if (m_text[i] == from) {
      m_text[i] = to;
      if (count == 0 && to == '\0') firstZero = i;
      ++count;
    }
  }
  if (count != 0) {
    detail::BlockHeader& header = detail::HeaderOf(m_text);
    header.key.store(0, std::memory_order_relaxed);
    if (firstZero < header.length) header.length = firstZero;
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
  NumberText number;
  FormatFloat(value, number);
  Append(number.text, number.length);
  return *this;
}

String& String::operator+=(int value) {
  NumberText number;
  FormatInt(value, number);
  Append(number.text, number.length);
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

// Cutting -----------------------------------------------------------------------------------------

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

// Views -------------------------------------------------------------------------------------------

String::String(std::string_view text) : m_text(nullptr) {
  if (text.data() == nullptr) return;
  // A view may hold zero bytes: the text ends at the first, as String keeps no longer text.
  const void* zero = std::memchr(text.data(), 0, text.size());
  const std::size_t length =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())
                      : text.size();
  m_text = CopyBlock(text.data(), length);
}

} // namespace VornCore
