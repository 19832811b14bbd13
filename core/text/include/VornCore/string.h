// String: the library's one text type, an owned zero-terminated string of 8-bit characters.
//
// Conventions, and how it differs from std::string:
// - One pointer wide. The length is kept in the character block, before the characters, so that
//   searches and cuts need not count it; every change of length allocates a new block for exactly
//   that length (no spare capacity to grow into). Blocks are rounded up to whole 32-byte granules
//   and zeroed from the terminator on, so that comparisons and searches can run 32 bytes at a
//   time. Copies are deep.
// - The writable accessors (Get, GetBuffer, operator char* and operator[] of a String that is not
//   const) let the caller change the characters, the length included, where String cannot see
//   it: after one of them the length is counted again on every need, as if it were not kept,
//   until the String takes a new block (Set, assignment, append, Resize, Reset). The const
//   accessors do not, so read through a const String where the text is only read.
// - Three states: no text (null pointer), empty text (a block holding only the zero) and text.
//   Most operations treat the first two alike; IsValid tells them apart.
// - The character block always comes from the global heap (new char[]). The String object itself
//   derives from CAllocateable, so `new String` and `new String[n]` go through the current
//   allocator.
// - Characters are bytes; no code page is assumed. Compare, ==, < ... ignore the case of the ASCII
//   letters A-Z/a-z only; FuzzyCompare and Find are case-sensitive. Searches take every byte as
//   unsigned, so characters 128-255 are found like any other.
// - Positions and lengths are unsigned 32-bit; a found position is a signed 32-bit value, -1 for
//   none. Nothing throws except the global heap when it is exhausted; failures are results.
// - Threads, as with the standard containers: several threads may read one String at once through
//   its const members; a change, or a writable accessor, needs the String to itself. Different
//   Strings on different threads share nothing: SetFormat and the number texts (+= int, += float,
//   = int, = float) format into buffers of the call itself, and no String function returns a
//   pointer into a buffer of the library.
#pragma once

#include <VornCore/allocator.h>
#include <VornCore/export.h>
#include <VornCore/printf_format.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <new>
#include <string_view>

namespace VornCore {

class VORN_CORE_API String : public CAllocateable {
public:
  String() noexcept : m_text(nullptr) {}
  String(const char* s); // a null s gives no text
  String(const String& other);
  // Takes the other's block; the other is left without text.
  String(String&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
  // A copy of the viewed bytes. A view without data (a default std::string_view) gives no text,
  // any other one a text, empty or not; the text ends at the first zero byte, as with Set(s, n).
  // Explicit, so that no call that took a const char* or a String takes a view instead.
  explicit String(std::string_view text);
  ~String();

  String& operator=(const char* s);
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  // The text becomes the number alone, formatted as by operator+=.
  String& operator=(int value);
  String& operator=(float value);

  // Copies of s (a null s gives no text); the copy is taken before the old text goes, so s may
  // point into this String's own text. True unless the block cannot be had.
  bool Set(const char* s);
  bool Set(const String& other);
  // Exactly n bytes from s (zero bytes included) plus a terminating zero; a null s gives no text.
  // A negative n is refused: false, text unchanged.
  bool Set(const char* s, int n);
  // printf, then Set from the result; a result longer than 16383 characters is cut there. A null
  // format, a format the C library rejects, or a long result for which no block can be had,
  // returns false and leaves the text unchanged.
  bool SetFormat(const char* format, ...) VORN_PRINTF_FORMAT(2, 3);

  // Releases the block: no text afterwards.
  void Reset();
  // Exactly n characters: the first n of the old text, padded with blanks. Always true.
  bool Resize(uint32_t n);

  uint32_t GetLength() const;
  uint32_t Length() const { return GetLength(); }

  // The text pointer itself, null for no text; valid until the next change of the String.
  char* Get() { return Writable(); }
  const char* Get() const { return m_text; }
  char* GetBuffer() { return Writable(); }
  const char* GetBuffer() const { return m_text; }
  operator const char*() const { return m_text; }
  operator char*() { return Writable(); }

  // No bounds test: the caller keeps the index within the text.
  char& operator[](int i) { return Writable()[i]; }
  char& operator[](uint32_t i) { return Writable()[i]; }
  const char& operator[](int i) const { return m_text[i]; }
  const char& operator[](uint32_t i) const { return m_text[i]; }

  // The character at i, or 0 for no text or i not below the length.
  char GetAt(uint32_t i) const;
  // Writes c at i when i is below the length (a 0 shortens the text there).
  String& SetAt(unsigned char c, uint32_t i);

  bool IsValid() const { return m_text != nullptr; }
  bool IsEmpty() const { return m_text == nullptr || m_text[0] == '\0'; }

  // The text as a view, valid until the next change of the String; an empty view (with null data)
  // for no text.
  std::string_view View() const {
    return m_text != nullptr ? std::string_view(m_text, GetLength()) : std::string_view();
  }

  // A hash of the text with A-Z folded to a-z, so that Strings that compare equal hash alike (no
  // text and the empty text included); std::hash<String> is this. The value may differ between
  // builds of the library: do not store it.
  std::size_t Hash() const noexcept;

  // Negative, zero or positive, ignoring ASCII case. Two empty texts (either state) are equal;
  // against a missing other (String without text, or a null pointer) the result is 1. A null
  // pointer is never equal, not even to an empty String.
  int32_t Compare(const String& other) const;
  int32_t Compare(const char* other) const;
  // Ratcliff/Obershelp similarity in percent (0-100), case-sensitive; two empty texts give 100.
  uint32_t FuzzyCompare(const String& other) const;

  // Parsers; an out-pointer may be null, then only the test is made. No text fails every test.
  // Decimal: the empty text (0), "0x" followed by 0-9/a-f, or any mix of 0-9 and '-'.
  bool IsDecimal(int* out) const;
  // IsDecimal and the value fits 16 (8) bits signed or unsigned; stores the low bits.
  bool IsWord(short* out) const;
  bool IsByte(signed char* out) const;
  // Float: any mix of 0-9, '.' and '-', optionally ending in one 'f'; the empty text included.
  bool IsFloat(float* out) const;
  // "true" or "false" in any letter case.
  bool IsBool(bool* out) const;
  // Whether a file of this name can be opened for reading in binary mode: FileExists of
  // <VornCore/file_names.h>, which counts no directory as a file.
  bool IsFile() const;

  // Values without validation (see the parsers for the accepted forms). 32-bit arithmetic that
  // wraps; any other character counts by its code (unsigned) minus 48.
  int ToDecimal() const;
  // 32-bit float arithmetic, every step rounded: digits accumulate, then times 0.1 per decimal.
  // '.', '-' and 'f' are skipped; any other character counts as a digit worth its code (unsigned,
  // so bytes 128-255 are worth 80 to 207) minus 48.
  float ToFloat() const;
  // The parsed value, or 0 when the text is not in the accepted form.
  operator int() const;
  operator float() const;

  // One value read as the C library's scan "%f" ("%d") reads it from position offset: white
  // space, a sign, then the number (for "%f" also "0x" hexadecimal, inf, infinity and nan). out
  // is untouched unless one value was read. No text, or an offset past the end, returns false.
  // Out of range the result is defined: an integer keeps its low 32 bits in two's complement (so
  // Extract(unsigned&) reads "4294967295" whole, and "-1" as 4294967295); a float is rounded once,
  // to an infinity when too large and to a subnormal or zero when too small.
  bool Extract(float& out, uint32_t offset) const;
  bool Extract(int& out, uint32_t offset) const;
  bool Extract(unsigned& out, uint32_t offset) const;

  // Number of printf arguments the text asks for as a format: every '%' not part of "%%".
  uint32_t CountNbArgs() const;

  // Editing in place.
  String& ToUpper();
  String& ToLower();
  // Replaces every from by to over the whole text as it was at the call; the number replaced.
  uint32_t Replace(char from, char to);

  // Appends. After any append the String has a block, even when the result is empty. Numbers
  // are written as printf writes them in the "C" locale: the point is always '.'.
  String& operator+=(const String& other);
  String& operator+=(char c);      // appending 0 leaves the text as it was
  String& operator+=(float value); // "%.4f"
  String& operator+=(int value);   // "%d"
  // Appends a carriage return and a line feed.
  String& NewLine();

  // Searches; they change nothing. Candidates run from start to end inclusive; an end of -1 (or
  // beyond the text) means the last position, an end below start finds nothing. For a pattern
  // only the start of the match is bounded by end. A zero byte and an empty pattern are never
  // found.
  int32_t Find(unsigned char c, uint32_t start = 0, int32_t end = -1) const;
  int32_t Find(const String& pattern, uint32_t start = 0, int32_t end = -1) const;
  int32_t ReverseFind(unsigned char c) const;

  // Cutting: new Strings that always have a block. A count of 0xFFFFFFFF (or more than is left)
  // takes the rest; a start at or past the end gives the empty text. Right of more than the
  // length gives the empty text.
  String Mid(uint32_t start, uint32_t count) const;
  String Left(uint32_t count) const;
  String Right(uint32_t count) const;

  // Position of the line feed ending the line that holds from, or -1.
  int32_t GetEndOfLine(int32_t from) const;
  // One past that line feed: the start of the next line, or -1.
  int32_t NextLine(int32_t from) const;

private:
  // The characters for a caller that may change them: the block is marked so that its kept
  // length is no longer trusted. The mark is the byte just before the characters, an atomic one
  // so that two threads may read one String through writable accessors, as they could before.
  char* Writable() noexcept {
    if (m_text != nullptr) {
      std::launder(reinterpret_cast<std::atomic<unsigned char>*>(m_text - 1))
          ->store(1, std::memory_order_relaxed);
    }
    return m_text;
  }
  // Takes ownership of the characters of a new block (or null), releasing the old block.
  void Adopt(char* text);
  // Replaces the text by the concatenation of this text and n bytes of s.
  void Append(const char* s, uint32_t n);

  char* m_text;
};

VORN_CORE_API bool operator==(const String& a, const String& b);
VORN_CORE_API bool operator==(const String& a, const char* b);
VORN_CORE_API bool operator!=(const String& a, const String& b);
VORN_CORE_API bool operator!=(const String& a, const char* b);
VORN_CORE_API bool operator<(const String& a, const String& b);
VORN_CORE_API bool operator>(const String& a, const String& b);
VORN_CORE_API bool operator<=(const String& a, const String& b);
VORN_CORE_API bool operator>=(const String& a, const String& b);

// A copy of the left side with the right side appended; a null pointer counts as no text.
VORN_CORE_API String operator+(const String& a, const String& b);
VORN_CORE_API String operator+(const String& a, const char* b);
VORN_CORE_API String operator+(const char* a, const String& b);
VORN_CORE_API String operator+(const String& a, char* b);
VORN_CORE_API String operator+(char* a, const String& b);
// A copy of a with the value appended as += appends it: a character, "%d", "%.4f". Each takes its
// own type exactly, so s + 1.5f is no longer ambiguous between the conversions to int and float,
// and s + 'c' appends the character rather than its code.
inline String operator+(const String& a, char c) {
  String result(a);
  result += c;
  return result;
}
inline String operator+(const String& a, int value) {
  String result(a);
  result += value;
  return result;
}
inline String operator+(const String& a, float value) {
  String result(a);
  result += value;
  return result;
}

// Writes the text (nothing for no text) as a std::string_view is written: the stream's width and
// fill apply. Without it, `out << s` would be ambiguous between the conversions to const char*,
// int and float.
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const String& s);

} // namespace VornCore

// Hashes as String::Hash, consistent with the case-ignoring ==, so that
// std::unordered_map<String, T> finds "Name" under "NAME".
namespace std {
template <> struct hash<VornCore::String> {
  std::size_t operator()(const VornCore::String& s) const noexcept { return s.Hash(); }
};
} // namespace std
