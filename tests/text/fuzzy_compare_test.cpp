// String::FuzzyCompare against a direct transcription of the gestalt matching rule.
#include <VornCore/string.h>

#include "text/fuzzy_compare_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

using VornCore::String;
using VornTest::ReferenceScore;

namespace {

std::string RandomText(std::mt19937& random, const std::string& alphabet, std::size_t maxLength) {
  std::string text(random() % (maxLength + 1), ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

} // namespace

TEST(String, FuzzyCompareKnownScores) {
  struct Case {
    const char* a; // null: no text
    const char* b;
    uint32_t score;
  };
  const Case cases[] = {
      {"abc", "abc", 100},
      {"ab", "a", 66},
      {"ab", "ba", 50},
      {"Hello", "hello", 80},
      {"", "abc", 0},
      {"abc", "", 0},
      {"abc", "xyz", 0},
      {"", "", 100},
      {nullptr, nullptr, 100},
      {nullptr, "", 100},
      {nullptr, "abc", 0},
      {"WIKIMEDIA", "WIKIMANIA", 77}, // the classic example: 14 of 18 characters match
  };
  for (const Case& c : cases) {
    const String a = c.a != nullptr ? String(c.a) : String();
    const String b = c.b != nullptr ? String(c.b) : String();
    EXPECT_EQ(a.FuzzyCompare(b), c.score)
        << (c.a != nullptr ? c.a : "<none>") << " against " << (c.b != nullptr ? c.b : "<none>");
  }
}

TEST(String, FuzzyCompareMatchesTheDirectRule) {
  // Small alphabets make equal-length runs frequent, so the tie-breaking decides the split and
  // with it the final count.
  const std::string alphabets[] = {"ab", "abc", "abcd", "a\xe9", "aB\x01\xff"};
  std::mt19937 random(424242);
  for (int trial = 0; trial < 6000; ++trial) {
    const std::string& alphabet = alphabets[trial % 5];
    const std::size_t maxLength = trial % 10 == 0 ? 60 : 16;
    const std::string a = RandomText(random, alphabet, maxLength);
    std::string b = RandomText(random, alphabet, maxLength);
    if (trial % 3 == 0 && !a.empty()) {
      // A related text: a slice of a with a few changes, the common case in practice.
      b = a.substr(random() % a.size());
      for (char& c : b) {
        if (random() % 4 == 0) c = alphabet[random() % alphabet.size()];
      }
    }
    ASSERT_EQ(String(a.c_str()).FuzzyCompare(String(b.c_str())), ReferenceScore(a, b))
        << "'" << a << "' against '" << b << "'";
  }
}

TEST(String, FuzzyCompareOfALongFirstText) {
  // Beyond 65535 characters the run lengths need wider cells.
  std::mt19937 random(3);
  std::string a(70000, ' ');
  for (char& c : a) c = "abc"[random() % 3];
  const std::string b = a.substr(65530, 12) + "cab";
  EXPECT_EQ(String(a.c_str()).FuzzyCompare(String(b.c_str())), ReferenceScore(a, b));
  EXPECT_EQ(String(b.c_str()).FuzzyCompare(String(a.c_str())), ReferenceScore(b, a));
}
