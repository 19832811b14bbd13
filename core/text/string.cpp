// String: building, editing, comparison and searches. The parsers live in string_parse.cpp and
// the similarity score in fuzzy_compare.cpp.
#include <VornCore/string.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace VornCore {
namespace {

constexpr int kFormatBufferSize = 16384;
constexpr int kNumberBufferSize = 256;

// Process-wide working storage (see the header: not for two threads at once).
char g_formatBuffer[kFormatBufferSize];
char g_floatBuffer[kNumberBufferSize];
char g_intBuffer[kNumberBufferSize];

// A new block holding n bytes of s and a terminating zero.
char* CopyBlock(const char* s, std::size_t n) {
  char* block = new char[n + 1];
  if (n != 0) std::memcpy(block, s, n);
  block[n] = '\0';
  return block;
}

const char* FormatFloat(float value) {
  std::snprintf(g_floatBuffer, kNumberBufferSize, "%.4f", static_cast<double>(value));
  return g_floatBuffer;
}

const char* FormatInt(int value) {
  std::snprintf(g_intBuffer, kNumberBufferSize, "%d", value);
  return g_intBuffer;
}

// Case folding of the ASCII capitals only; every other byte is left alone.
inline uint32_t FoldByte(uint32_t c) { return c - 'A' < 26u ? c + 32u : c; }

// Eight bytes at a time: the high bit of each byte of the mask is set where the byte is A-Z.
// Seven-bit adds cannot carry into the next byte, so the lanes stay independent.
inline uint64_t FoldWord(uint64_t x) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  const uint64_t low = x & kLow7;
  const uint64_t atLeastA = low + kOnes * (0x80 - 'A');
  const uint64_t aboveZ = low + kOnes * (0x80 - 'Z' - 1);
  const uint64_t upper = (atLeastA ^ aboveZ) & ~x & kHigh;
  return x | (upper >> 2);
}

inline uint64_t LoadWord(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Byte-by-byte case-insensitive comparison of two texts, the terminating zero taking part. The
// lengths are counted first so that the word-wide loop never reads past either terminator.
int32_t CompareFolded(const char* a, const char* b) {
  const std::size_t lengthA = std::strlen(a);
  const std::size_t lengthB = strnlen(b, lengthA + 1);
  const std::size_t n = std::min(lengthA, lengthB) + 1; // both blocks hold at least n bytes
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t wa = LoadWord(pa + i);
    const uint64_t wb = LoadWord(pb + i);
    if (wa == wb) continue;
    if (FoldWord(wa) != FoldWord(wb)) break; // the byte-wise tail finds which byte
  }
  for (; i < n; ++i) {
    const uint32_t ca = FoldByte(pa[i]);
    const uint32_t cb = FoldByte(pb[i]);
    if (ca != cb) return static_cast<int32_t>(ca) - static_cast<int32_t>(cb);
  }
  return 0;
}

} // namespace

// Construction and assignment ---------------------------------------------------------------------

String::String(const char* s) : text(s != nullptr ? CopyBlock(s, std::strlen(s)) : nullptr) {}

String::String(const String& other) : String(other.text) {}

String::~String() { delete[] text; }

String& String::operator=(const char* s) {
  Set(s);
  return *this;
}

String& String::operator=(const String& other) {
  Set(other);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    delete[] text;
    text = other.text;
    other.text = nullptr;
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
  delete[] text;
  text = block;
}

bool String::Set(const char* s) {
  // The copy is made before the old block goes: s may lie inside it.
  Adopt(s != nullptr ? CopyBlock(s, std::strlen(s)) : nullptr);
  return true;
}

bool String::Set(const String& other) { return Set(other.text); }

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
  char* block = new char[std::size_t{n} + 1];
  const uint32_t kept = std::min(n, length);
  if (kept != 0) std::memcpy(block, text, kept);
  std::memset(block + kept, ' ', n - kept);
  block[n] = '\0';
  Adopt(block);
  return true;
}

uint32_t String::GetLength() const {
  return text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
}

char String::GetAt(uint32_t i) const { return i < GetLength() ? text[i] : '\0'; }

String& String::SetAt(unsigned char c, uint32_t i) {
  if (i < GetLength()) text[i] = static_cast<char>(c);
  return *this;
}

// Comparison --------------------------------------------------------------------------------------

int32_t String::Compare(const String& other) const {
  if (IsEmpty() && other.IsEmpty()) return 0;
  if (other.text == nullptr) return 1;
  if (text == nullptr) return -1;
  return CompareFolded(text, other.text);
}

int32_t String::Compare(const char* other) const {
  if (IsEmpty() && other != nullptr && other[0] == '\0') return 0;
  if (other == nullptr) return 1;
  if (text == nullptr) return -1;
  return CompareFolded(text, other);
}

bool operator==(const String& a, const String& b) { return a.Compare(b) == 0; }
bool operator==(const String& a, const char* b) { return a.Compare(b) == 0; }
bool operator!=(const String& a, const String& b) { return a.Compare(b) != 0; }
bool operator!=(const String& a, const char* b) { return a.Compare(b) != 0; }
bool operator<(const String& a, const String& b) { return a.Compare(b) < 0; }
bool operator>(const String& a, const String& b) { return a.Compare(b) > 0; }
bool operator<=(const String& a, const String& b) { return a.Compare(b) <= 0; }
bool operator>=(const String& a, const String& b) { return a.Compare(b) >= 0; }

// Editing -----------------------------------------------------------------------------------------

String& String::ToUpper() {
  if (text == nullptr) return *this;
  for (char* c = text; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
  }
  return *this;
}

String& String::ToLower() {
  if (text == nullptr) return *this;
  for (char* c = text; *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c + 32);
  }
  return *this;
}

uint32_t String::Replace(char from, char to) {
  // The length is fixed first: writing a 0 must not hide the positions behind it.
  const uint32_t length = GetLength();
  uint32_t count = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] == from) {
      text[i] = to;
      ++count;
    }
  }
  return count;
}

void String::Append(const char* s, uint32_t n) {
  const uint32_t length = GetLength();
  char* block = new char[std::size_t{length} + n + 1];
  if (length != 0) std::memcpy(block, text, length);
  // s may be this String's own text: it is read before the old block goes.
  if (n != 0) std::memcpy(block + length, s, n);
  block[length + n] = '\0';
  Adopt(block);
}

String& String::operator+=(const String& other) {
  Append(other.text, other.GetLength());
  return *this;
}

String& String::operator+=(char c) {
  if (c == '\0') {
    // Nothing to add, but an append always leaves a block.
    if (text == nullptr) Adopt(CopyBlock("", 0));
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
  const void* hit = std::memchr(text + start, c, static_cast<std::size_t>(last - start + 1));
  return hit != nullptr ? static_cast<int32_t>(static_cast<const char*>(hit) - text) : -1;
}

int32_t String::Find(const String& pattern, uint32_t start, int32_t end) const {
  if (pattern.IsEmpty()) return -1;
  const uint32_t length = GetLength();
  int64_t last = LastCandidate(length, start, end);
  if (last < 0) return -1;
  // The match itself must lie inside the text, whatever end allows for its start.
  const std::size_t patternLength = std::strlen(pattern.text);
  if (patternLength > length) return -1;
  last = std::min<int64_t>(last, length - patternLength);
  const char first = pattern.text[0];
  const char* p = text + start;
  const char* const stop = text + last; // last candidate, inclusive
  while (p <= stop) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<std::size_t>(stop - p + 1)));
    if (p == nullptr) return -1;
    if (std::memcmp(p + 1, pattern.text + 1, patternLength - 1) == 0) {
      return static_cast<int32_t>(p - text);
    }
    ++p;
  }
  return -1;
}

int32_t String::ReverseFind(unsigned char c) const {
  const uint32_t length = GetLength();
  for (uint32_t i = length; i-- > 0;) {
    if (static_cast<unsigned char>(text[i]) == c) return static_cast<int32_t>(i);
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
  result.Adopt(CopyBlock(text + start, count));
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

// Files -------------------------------------------------------------------------------------------

bool String::IsFile() const {
  if (text == nullptr) return false;
  std::FILE* file = std::fopen(text, "rb");
  if (file == nullptr) return false;
  // Linux opens a directory for reading too; a directory is not a file that can be read.
  struct stat status {};
  const bool readable = fstat(fileno(file), &status) == 0 && !S_ISDIR(status.st_mode);
  std::fclose(file);
  return readable;
}

} // namespace VornCore
