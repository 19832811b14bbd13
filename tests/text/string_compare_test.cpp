// String::Compare on each of its scans (AVX2, SSE2, byte by byte), against a byte-by-byte
// transcription of the rule. The scans read 32 bytes at a time, so texts of up to 100 characters
// cross several granules, and texts shortened in place leave their old bytes behind the zero.
#include <VornCore/string.h>

#include "scan_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

using VornCore::String;

namespace {

// The rule itself: bytes unsigned, A-Z folded to a-z, the first difference or 0 at the end of
// the first text (the terminator takes part).
int32_t ReferenceCompare(const char* a, const char* b) {
  const auto fold = [](char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= 'A' && code <= 'Z' ? code + 32 : code;
  };
  for (std::size_t i = 0;; ++i) {
    const int ca = fold(a[i]);
    const int cb = fold(b[i]);
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// Capitals and small letters, the neighbours of the capitals that must not fold, digits and
// bytes above 127.
const std::string kAlphabet = "aAbBzZ@[`{09_\x80\xc9\xe9\xff";

std::string RandomText(std::mt19937& random, std::size_t length) {
  std::string text(length, ' ');
  for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
  return text;
}

// a with some letters' case flipped, perhaps one byte changed, cut or lengthened.
std::string Variant(std::mt19937& random, const std::string& a) {
  std::string b = a;
  for (char& c : b) {
    if (random() % 2 == 0) continue;
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  }
  if (!b.empty() && random() % 3 == 0)
    b[random() % b.size()] = kAlphabet[random() % kAlphabet.size()];
  if (random() % 4 == 0) b.resize(random() % (b.size() + 1));
  if (random() % 8 == 0) b += kAlphabet[random() % kAlphabet.size()];
  return b;
}

// A copy in a block of exactly its size, so that AddressSanitizer catches a read past its zero.
std::unique_ptr<char[]> ExactCopy(const char* text) {
  const std::size_t bytes = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[bytes]);
  std::memcpy(copy.get(), text, bytes);
  return copy;
}

class StringCompare : public VornTest::OnScanPath {
protected:
  // Compare of a against b in every form, each checked against the rule.
  static void ExpectRule(const String& a, const String& b) {
    const char* textA = a.Get();
    const char* textB = b.Get();
    const int32_t expected = ReferenceCompare(textA, textB);
    EXPECT_EQ(a.Compare(b), expected) << "'" << textA << "' against '" << textB << "'";
    EXPECT_EQ(a.Compare(ExactCopy(textB).get()), expected)
        << "'" << textA << "' against the pointer '" << textB << "'";
    EXPECT_EQ(b.Compare(a), -expected) << "'" << textB << "' against '" << textA << "'";
    EXPECT_EQ(b.Compare(ExactCopy(textA).get()), -expected)
        << "'" << textB << "' against the pointer '" << textA << "'";
  }
};

} // namespace

TEST_P(StringCompare, DecidingByteAtEveryPosition) {
  // Equal up to position i, then a difference (or an end) at i, for every i across three
  // granules: each lane of each wide step decides once.
  for (std::size_t length = 1; length <= 97; ++length) {
    const std::string base(length, 'M');
    for (std::size_t i = 0; i < length; ++i) {
      std::string lower = base;
      for (char& c : lower) c = 'm';
      lower[i] = 'n';
      ExpectRule(String(base.c_str()), String(lower.c_str()));
      ExpectRule(String(base.c_str()), String(base.substr(0, i).c_str()));
    }
    ExpectRule(String(base.c_str()), String(std::string(length, 'm').c_str()));
  }
}

TEST_P(StringCompare, SweepAgreesWithTheRule) {
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::string a = RandomText(random, random() % 101);
    ExpectRule(String(a.c_str()), String(Variant(random, a).c_str()));
  }
}

TEST_P(StringCompare, TextsShortenedInPlace) {
  // SetAt(0, i) ends a text at i but leaves its old bytes, up to the old length, in the block:
  // the scans must stop at the new zero and never look at what lies behind it.
  std::mt19937 random(77);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::string a = RandomText(random, 1 + random() % 100);
    const std::string b = Variant(random, a);
    String shortA(a.c_str());
    String shortB(b.c_str());
    shortA.SetAt(0, static_cast<uint32_t>(random() % a.size()));
    if (!b.empty() && random() % 2 == 0)
      shortB.SetAt(0, static_cast<uint32_t>(random() % b.size()));
    ExpectRule(shortA, shortB);
    ExpectRule(shortA, String(a.c_str()));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, StringCompare, ::testing::ValuesIn(VornTest::kScanPaths),
                         VornTest::ScanPathName);
