// String: the number parsers, the searches, the cuts, CountNbArgs, Compare and FuzzyCompare on
// texts taken from the input, each result checked against a plain transcription of its rule.
//
// Input: the last bytes give the positions and counts (FuzzedDataProvider takes integers from the
// end); the rest is the text, with its zero bytes (String::Set(s, n) keeps them, and every rule
// then sees the text up to the first one). Compare, FuzzyCompare and the pattern search use the
// two halves of the text, each cut at 512 bytes so that the quadratic similarity stays fast.
#include "fuzz_support.h"

#include <VornCore/string.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using VornCore::String;

namespace {

// Bounds only the two halves; the whole text is not cut, so the parsers, searches and edits still
// meet long inputs.
constexpr size_t kHalfLimit = 512;
// The transcription of the similarity rule tries every pair of starts: only short texts.
constexpr size_t kReferenceSimilarityLimit = 48;

// ---- Transcriptions of the rules, written for clarity, not speed ----------------------------

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The accepted set is wide: an empty text, a bare "0x", and minus signs at any place ("1-2") all
// pass, so callers must test validity separately. Hex digits count in lower case only, and "-0x10"
// fails at the 'x'.
bool RefIsDecimal(const std::string& t) {
  if (t.size() >= 2 && t[0] == '0' && t[1] == 'x') {
    for (size_t i = 2; i < t.size(); ++i) {
      const auto c = static_cast<unsigned char>(t[i]);
      if (!IsDigit(c) && !(c >= 'a' && c <= 'f')) return false;
    }
    return true;
  }
  for (const char ch : t) {
    if (!IsDigit(static_cast<unsigned char>(ch)) && ch != '-') return false;
  }
  return true;
}

// Also applied to texts that RefIsDecimal refuses, because ToDecimal is checked on every text. The
// arithmetic is unsigned so that overflow wraps modulo 2^32 instead of being undefined.
uint32_t RefToDecimal(const std::string& t) {
  uint32_t value = 0;
  if (t.empty()) return 0;
  if (t.size() >= 2 && t[0] == '0' && t[1] == 'x') {
    for (size_t i = 2; i < t.size(); ++i) {
      const auto c = static_cast<unsigned char>(t[i]);
      // The shift happens for every character, hex digit or not: "0x1g" gives 1, then 16 with
      // nothing added.
      value *= 16u;
      if (IsDigit(c)) value += c - '0';
      if (c >= 'a' && c <= 'f') value += c - 'a' + 10u;
    }
    return value;
  }
  for (const char ch : t) {
    if (ch == '-') continue;
    // A character below '0' wraps round and so subtracts: "1+" gives 10 + (43 - 48) = 5.
    value = value * 10u + (static_cast<unsigned char>(ch) - 48u);
  }
  // Only a leading minus negates; others were skipped above, so "1-2" gives 12 and "-12" gives
  // 0xfffffff4. The early return for an empty text keeps t[0] a real character.
  return t[0] == '-' ? 0u - value : value;
}

// Points and minus signs may repeat anywhere, and an 'f' passes only as the last character. Empty
// text and a lone "f" pass as well.
bool RefIsFloat(const std::string& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (IsDigit(c) || c == '.' || c == '-') continue;
    if (c == 'f' && i + 1 == t.size()) continue;
    return false;
  }
  return true;
}

// The result is compared bit for bit, so the order of the roundings is part of the rule: digits
// gather in value, and scale shrinks by 0.1f per character after the first point. "1.25" gives
// value 125 and scale about 0.01. An 'f' is skipped at any place here, unlike in RefIsFloat.
float RefToFloat(const std::string& t) {
  float value = 0.0f;
  float scale = 1.0f;
  bool point = false;
  for (const char ch : t) {
    if (ch == '.') {
      point = true;
      continue;
    }
    if (ch == '-' || ch == 'f') continue;
    value = value * 10.0f;
    value = value + static_cast<float>(static_cast<int>(static_cast<unsigned char>(ch)) - 48);
    if (point) scale = scale * 0.1f;
  }
  // With a point and some fifty digits after it, value can reach infinity while scale reaches
  // zero, and the product is then NaN. Negating last makes "-0" a negative zero.
  const float result = scale * value;
  return !t.empty() && t[0] == '-' ? -result : result;
}

// Any NaN matches any other, since sign and payload may differ; all other values must have equal
// bits, so 0.0 and -0.0 are different.
bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

int RefBool(const std::string& t) { // 0 false, 1 true, -1 neither
  std::string lower;
  for (const char ch : t) lower += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
  if (lower == "false") return 0;
  if (lower == "true") return 1;
  return -1;
}

// A "%%" pair is consumed whole, so its second sign cannot start an argument: "%d %% %s" counts 2,
// and "%%%" counts 1 for the sign left over at the end.
uint32_t RefCountNbArgs(const std::string& t) {
  uint32_t count = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '%') continue;
    if (i + 1 < t.size() && t[i + 1] == '%') {
      ++i;
      continue;
    }
    ++count;
  }
  return count;
}

int RefSign(const std::string& a, bool aValid, const std::string& b, bool bValid) {
  // Must come before the validity tests: an invalid String and a valid empty one both read as ""
  // and compare equal.
  if (a.empty() && b.empty()) return 0;
  if (!bValid) return 1;
  if (!aValid) return -1;
  for (size_t i = 0;; ++i) {
    // The end of a text reads as 0, so a prefix sorts first: "ab" against "abc" gives -1. Texts
    // from Seen hold no zero byte, so two zeros mean that both have ended.
    auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    // Folding to lower case, not upper, decides the order of the characters between 'Z' and 'a':
    // '_' (95) sorts before "A", which is compared as 97.
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// Reduces Compare's result to its sign, so its magnitude is left unchecked.
int Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Candidate positions of a search, or false when there are none.
bool RefRange(size_t length, uint32_t start, int32_t end, size_t& last) {
  // Also turns away every search in an empty text, which keeps length - 1 below from wrapping.
  if (start >= length) return false;
  if (end == -1) {
    last = length - 1;
    return true;
  }
  // The end is inclusive and compared as unsigned, so a negative end other than -1 becomes a huge
  // one and is clamped. With length 5 and start 2, end 9 gives last 4, and end 1 gives no
  // candidates.
  if (static_cast<uint32_t>(end) < start) return false;
  last = std::min<size_t>(static_cast<uint32_t>(end), length - 1);
  return true;
}

int32_t RefFindChar(const std::string& t, unsigned char c, uint32_t start, int32_t end) {
  size_t last;
  // RefRange sets last only when it returns true, so the loop below must stay behind this test.
  if (c == 0 || !RefRange(t.size(), start, end, last)) return -1;
  for (size_t p = start; p <= last; ++p) {
    if (static_cast<unsigned char>(t[p]) == c) return static_cast<int32_t>(p);
  }
  return -1;
}

// The end limits where a match may start, not where it finishes: "cd" in "abcd" with end 2 is
// found at 2. Near the end of the text, compare sees a shorter piece, which cannot equal the
// pattern.
int32_t RefFindPattern(const std::string& t, const std::string& pattern, uint32_t start,
                       int32_t end) {
  size_t last;
  if (pattern.empty() || !RefRange(t.size(), start, end, last)) return -1;
  for (size_t p = start; p <= last; ++p) {
    if (t.compare(p, pattern.size(), pattern) == 0) return static_cast<int32_t>(p);
  }
  return -1;
}

std::string RefMid(const std::string& t, uint32_t start, uint32_t count) {
  // Needed before the subtraction below, which would wrap, and before substr, which throws when
  // start is past the size.
  if (start >= t.size()) return std::string();
  return t.substr(start, std::min<size_t>(count, t.size() - start));
}

// The matched characters of the similarity rule, tried pair of starts by pair of starts.
uint32_t RefMatched(const std::string& a, size_t b1, size_t e1, const std::string& b, size_t b2,
                    size_t e2) {
  if (b1 >= e1 || b2 >= e2) return 0;
  size_t best = 0, best1 = 0, best2 = 0;
  // A start with no more than best characters left cannot give a longer run, so both loops stop
  // there.
  for (size_t i = b1; i < e1 && e1 - i >= best + 1; ++i) {
    for (size_t j = b2; j < e2 && e2 - j >= best + 1; ++j) {
      size_t k = 0;
      while (i + k < e1 && j + k < e2 && a[i + k] == b[j + k]) ++k;
      // The strict comparison keeps the earliest run in a, then in b, among equals. The choice
      // matters because it fixes what remains on each side: "ab" against "ba" takes the 'a' and is
      // left with nothing to pair, for a total of 1.
      if (k > best) {
        best = k;
        best1 = i;
        best2 = j;
      }
    }
  }
  // Without this return the first recursive call would get the same ranges again and never end.
  if (best == 0) return 0;
  return static_cast<uint32_t>(best) + RefMatched(a, best1 + best, e1, b, best2 + best, e2) +
         RefMatched(a, b1, best1, b, b2, best2);
}

// The score is twice the matched characters over the total length, in percent, rounded down:
// "abcxd" and "abcyd" match 3 + 1, so 200 * 4 / 10 = 80. Two empty texts are handled first, as
// they would divide by zero.
uint32_t RefFuzzy(const std::string& a, const std::string& b) {
  if (a.empty() && b.empty()) return 100;
  return static_cast<uint32_t>(200u * RefMatched(a, 0, a.size(), b, 0, b.size()) /
                               (a.size() + b.size()));
}

// ---- Helpers --------------------------------------------------------------------------------

// The String made from n bytes (zero bytes included), and the text every rule sees.
String Make(const std::vector<uint8_t>& bytes, size_t from, size_t n) {
  String s;
  s.Set(reinterpret_cast<const char*>(bytes.data() + from), static_cast<int>(n));
  return s;
}

// Cuts the text at its first zero byte. Invalid and empty Strings both come back as "", so checks
// that tell them apart must ask IsValid as well.
std::string Seen(const String& s) { return s.IsValid() ? std::string(s.Get()) : std::string(); }

// A position near the text most of the time, anything now and then.
uint32_t Position(FuzzedDataProvider& in, size_t length) {
  // With the top bit clear, the result lies between 0 and length + 2, so the end and just past it
  // are hit often; the 3 also keeps the divisor above zero for an empty text.
  const uint32_t raw = in.ConsumeIntegral<uint32_t>();
  return (raw & 0x80000000u) != 0 ? raw : raw % static_cast<uint32_t>(length + 3);
}

int32_t End(FuzzedDataProvider& in, size_t length) {
  const uint32_t raw = in.ConsumeIntegral<uint32_t>();
  // The two low bits choose the open end -1 for a quarter of the values, and are shifted out below
  // so that they do not skew the position. A set top bit passes through as a negative end.
  if ((raw & 3u) == 0) return -1;
  if ((raw & 0x80000000u) != 0) return static_cast<int32_t>(raw);
  return static_cast<int32_t>((raw >> 2) % static_cast<uint32_t>(length + 3));
}

void CheckParsers(const String& s) {
  const std::string t = Seen(s);
  const bool valid = s.IsValid();

  int decimal = 12345;
  const bool isDecimal = s.IsDecimal(&decimal);
  // The validity test is needed because the reference accepts "", which is also how an invalid
  // String reads.
  VORN_FUZZ_CHECK(isDecimal == (valid && RefIsDecimal(t)));
  VORN_FUZZ_CHECK(static_cast<uint32_t>(s.ToDecimal()) == RefToDecimal(t));
  if (isDecimal) VORN_FUZZ_CHECK(static_cast<uint32_t>(decimal) == RefToDecimal(t));
  // The conversion gives 0 for a refused text, while ToDecimal still computes a value: for "12a"
  // that is 120 + 49 = 169.
  VORN_FUZZ_CHECK(static_cast<int>(s) == (isDecimal ? decimal : 0));

  short word = 0;
  const uint32_t bits = RefToDecimal(t);
  // The high half must be all zeros or all ones, which admits -65536 to 65535, wider than a short:
  // "40000" is accepted and its low 16 bits, 0x9c40, are stored.
  const bool fitsWord = (bits >> 16) == 0 || (bits >> 16) == 0xffffu;
  VORN_FUZZ_CHECK(s.IsWord(&word) == (isDecimal && fitsWord));
  if (isDecimal && fitsWord) VORN_FUZZ_CHECK(static_cast<uint16_t>(word) == (bits & 0xffffu));
  signed char byte = 0;
  // The same rule for 8 bits admits -256 to 255: "200" is stored as 0xc8, while "300" (0x12c) is
  // refused.
  const bool fitsByte = (bits >> 8) == 0 || (bits >> 8) == 0xffffffu;
  VORN_FUZZ_CHECK(s.IsByte(&byte) == (isDecimal && fitsByte));
  if (isDecimal && fitsByte) VORN_FUZZ_CHECK(static_cast<uint8_t>(byte) == (bits & 0xffu));

  float number = 0.0f;
  const bool isFloat = s.IsFloat(&number);
  VORN_FUZZ_CHECK(isFloat == (valid && RefIsFloat(t)));
  VORN_FUZZ_CHECK(SameFloat(s.ToFloat(), RefToFloat(t)));
  if (isFloat) VORN_FUZZ_CHECK(SameFloat(number, RefToFloat(t)));
  VORN_FUZZ_CHECK(SameFloat(static_cast<float>(s), isFloat ? RefToFloat(t) : 0.0f));

  bool flag = false;
  const int expectedBool = valid ? RefBool(t) : -1;
  VORN_FUZZ_CHECK(s.IsBool(&flag) == (expectedBool >= 0));
  if (expectedBool >= 0) VORN_FUZZ_CHECK(flag == (expectedBool == 1));

  VORN_FUZZ_CHECK(s.CountNbArgs() == RefCountNbArgs(t));
}

void CheckSearches(const String& s, const String& pattern, FuzzedDataProvider& in) {
  const std::string t = Seen(s);
  const std::string p = Seen(pattern);
  // Values are drawn from the provider in statement order, so adding, removing or moving a draw
  // changes what an existing input tests from there on.
  const auto c = in.ConsumeIntegral<uint8_t>();
  const uint32_t start = Position(in, t.size());
  const int32_t end = End(in, t.size());
  VORN_FUZZ_CHECK(s.Find(c, start, end) == RefFindChar(t, c, start, end));
  VORN_FUZZ_CHECK(s.Find(pattern, start, end) == RefFindPattern(t, p, start, end));
  // A pattern cut from the text itself is found at or before the place it was cut from.
  const uint32_t cutStart = Position(in, t.size());
  const uint32_t cutCount = Position(in, t.size());
  const String cut = s.Mid(cutStart, cutCount);
  // A cut that starts past the end must still be a valid, empty String; Seen alone could not show
  // the difference.
  VORN_FUZZ_CHECK(cut.IsValid());
  VORN_FUZZ_CHECK(Seen(cut) == RefMid(t, cutStart, cutCount));
  if (!cut.IsEmpty()) {
    const int32_t at = s.Find(cut, 0, -1);
    // An earlier copy of the same text may be found first: cutting 2 characters at 2 from "abab"
    // finds 0.
    VORN_FUZZ_CHECK(at >= 0 && static_cast<uint32_t>(at) <= cutStart);
  }

  int32_t last = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    if (static_cast<unsigned char>(t[i]) == c) last = static_cast<int32_t>(i);
  }
  VORN_FUZZ_CHECK(s.ReverseFind(c) == (c == 0 ? -1 : last));

  const auto from = static_cast<int32_t>(in.ConsumeIntegral<uint32_t>() % (t.size() + 2));
  const int32_t feed = RefFindChar(t, '\n', static_cast<uint32_t>(from), -1);
  VORN_FUZZ_CHECK(s.GetEndOfLine(from) == feed);
  // A line feed at the very end gives a next line equal to the length: "ab\n" from 0 gives 3, not
  // -1.
  VORN_FUZZ_CHECK(s.NextLine(from) == (feed < 0 ? -1 : feed + 1));

  const uint32_t count = Position(in, t.size());
  VORN_FUZZ_CHECK(Seen(s.Left(count)) == RefMid(t, 0, count));
  const String right = s.Right(count);
  VORN_FUZZ_CHECK(right.IsValid());
  // Too large a count gives an empty text here, while Left gives the whole: for "abc" and 5, Right
  // is "" and Left is "abc".
  VORN_FUZZ_CHECK(Seen(right) == (count > t.size() ? std::string() : t.substr(t.size() - count)));
  VORN_FUZZ_CHECK(static_cast<unsigned char>(s.GetAt(count)) ==
                  (count < t.size() ? static_cast<unsigned char>(t[count]) : 0));
}

void CheckExtract(const String& s, FuzzedDataProvider& in) {
  const uint32_t offset = Position(in, s.GetLength());
  float f = 0.0f;
  int i = 0;
  unsigned u = 0;
  // An offset equal to the length still counts as inside. There the calls are only run, and their
  // results are not compared.
  const bool inside = s.IsValid() && offset <= s.GetLength();
  if (!inside) {
    VORN_FUZZ_CHECK(!s.Extract(f, offset) && !s.Extract(i, offset) && !s.Extract(u, offset));
    return;
  }
  s.Extract(f, offset);
  s.Extract(i, offset);
  s.Extract(u, offset);
}

void CheckComparisons(const String& a, const String& b) {
  const std::string ta = Seen(a);
  const std::string tb = Seen(b);
  VORN_FUZZ_CHECK(Sign(a.Compare(b)) == RefSign(ta, a.IsValid(), tb, b.IsValid()));
  VORN_FUZZ_CHECK(Sign(b.Compare(a)) == RefSign(tb, b.IsValid(), ta, a.IsValid()));
  // The pointer form reads a text of the caller's, exactly as long as it is.
  std::vector<char> exact(tb.begin(), tb.end());
  exact.push_back('\0');
  // The pointer is never null, even when b is invalid, so this side always counts as valid.
  VORN_FUZZ_CHECK(Sign(a.Compare(exact.data())) == RefSign(ta, a.IsValid(), tb, true));
  VORN_FUZZ_CHECK((a == b) == (RefSign(ta, a.IsValid(), tb, b.IsValid()) == 0));

  String upper(a);
  upper.ToUpper();
  String lower(a);
  lower.ToLower();
  VORN_FUZZ_CHECK(upper.Compare(a) == 0 && lower.Compare(upper) == 0);

  const uint32_t score = a.FuzzyCompare(b);
  VORN_FUZZ_CHECK(score <= 100);
  // Longer texts only get the range check above, because the reference is too slow for them.
  if (ta.size() <= kReferenceSimilarityLimit && tb.size() <= kReferenceSimilarityLimit) {
    VORN_FUZZ_CHECK(score == RefFuzzy(ta, tb));
  }
  VORN_FUZZ_CHECK(a.FuzzyCompare(a) == 100);

  const String joined = a + b;
  // Each text ends at its first zero byte, so bytes kept behind it in a must not appear in the
  // sum.
  VORN_FUZZ_CHECK(Seen(joined) == ta + tb);
  String appended(a);
  appended += exact.data();
  VORN_FUZZ_CHECK(appended.Compare(joined) == 0);
}

void CheckEditing(const String& s, FuzzedDataProvider& in) {
  const std::string t = Seen(s);
  String copy(s);
  const auto from = in.ConsumeIntegral<char>();
  const auto to = in.ConsumeIntegral<char>();
  uint32_t expected = 0;
  // Matches count even when both characters are the same, and a zero to replace must count none,
  // since t holds no zero byte.
  for (const char ch : t) expected += ch == from ? 1u : 0u;
  VORN_FUZZ_CHECK(copy.Replace(from, to) == expected);

  const uint32_t size = in.ConsumeIntegral<uint16_t>() % 2048u;
  String resized(s);
  resized.Resize(size);
  std::string expect = t.substr(0, std::min<size_t>(size, t.size()));
  // Growing pads with spaces and shrinking cuts: "abc" becomes "abc  " at size 5 and "ab" at size
  // 2.
  expect.resize(size, ' ');
  VORN_FUZZ_CHECK(resized.GetLength() == size);
  VORN_FUZZ_CHECK(std::memcmp(resized.Get(), expect.data(), expect.size()) == 0);

  String edited(s);
  const uint32_t at = Position(in, t.size());
  const auto ch = in.ConsumeIntegral<unsigned char>();
  edited.SetAt(ch, at);
  // A zero is left out because it would end the text early; a position past the end must leave the
  // text as it was.
  if (at < t.size() && ch != 0) VORN_FUZZ_CHECK(static_cast<unsigned char>(edited[at]) == ch);
  if (at >= t.size()) VORN_FUZZ_CHECK(Seen(edited) == t);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VornFuzz::QuietLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Parameters come from the end of the input; 24 bytes cover them all.
  std::vector<uint8_t> tail;
  // An input of 24 bytes or fewer is all text and leaves the provider empty; the same test below
  // keeps parameters and text from overlapping.
  if (size > 24) tail.assign(data + size - 24, data + size);
  FuzzedDataProvider params(tail.data(), tail.size());
  const std::vector<uint8_t> bytes(data, data + (size > 24 ? size - 24 : size));

  const String whole = Make(bytes, 0, bytes.size());
  const size_t half = bytes.size() / 2;
  const String a = Make(bytes, 0, std::min(half, kHalfLimit));
  // Starts at the middle, not where a was cut: for 2000 bytes of text, a covers 0 to 511 and b
  // covers 1000 to 1511. An odd byte goes to b.
  const String b = Make(bytes, half, std::min(bytes.size() - half, kHalfLimit));

  CheckParsers(whole);
  CheckParsers(a);
  CheckSearches(whole, b, params);
  CheckExtract(whole, params);
  CheckComparisons(a, b);
  CheckEditing(whole, params);

  // A String that was never set stands on each side in turn, since the comparison rule treats its
  // two sides separately.
  const String none;
  CheckComparisons(a, none);
  CheckComparisons(none, b);
  return 0;
}
