// String::FuzzyCompare against a direct transcription of the gestalt matching rule.
#include <VornCore/string.h>

#include "text/fuzzy_compare_path.h"
#include "text/fuzzy_compare_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// ---- The two searches behind FuzzyCompare ---------------------------------------------------
// Long runs (the cuts of the maximal runs of 8 or more characters) and dynamic programming must
// pick the same run in every pair of ranges; comparing matched counts, not scores, sees every
// difference. kLongRunsAlways takes the long-run search even for texts too small to gain from it
// or repetitive enough to make it slow; kBySize gives it up on such texts.

namespace {

using VornCore::detail::FuzzyMatchedCharacters;
using VornCore::detail::FuzzySearch;

uint64_t Matched(const std::string& a, const std::string& b, FuzzySearch search) {
  return FuzzyMatchedCharacters(
      reinterpret_cast<const unsigned char*>(a.data()), static_cast<uint32_t>(a.size()),
      reinterpret_cast<const unsigned char*>(b.data()), static_cast<uint32_t>(b.size()), search);
}

uint64_t ReferenceMatchedCount(const std::string& a, const std::string& b) {
  return VornTest::ReferenceMatched(a, 0, a.size(), b, 0, b.size());
}

void ExpectEverySearchMatchesTheRule(const std::string& a, const std::string& b) {
  const uint64_t expected = ReferenceMatchedCount(a, b);
  for (const FuzzySearch search : {FuzzySearch::kBySize, FuzzySearch::kLongRunsAlways,
                                   FuzzySearch::kShortRunsOnly, FuzzySearch::kAutomatonOnly}) {
    ASSERT_EQ(Matched(a, b, search), expected)
        << "search " << static_cast<int>(search) << ": '" << a << "' against '" << b << "'";
  }
}

// A copy of text with characters changed, dropped and inserted, and now and then a slice moved
// elsewhere, so that long runs survive in a new order.
std::string Edited(std::mt19937& random, const std::string& text, const std::string& alphabet,
                   unsigned editsIn100) {
  std::string copy;
  for (const char c : text) {
    const unsigned roll = random() % 100;
    if (roll >= editsIn100) {
      copy += c;
    } else if (roll % 3 == 0) {
      copy += alphabet[random() % alphabet.size()];
    } else if (roll % 3 == 1) {
      copy += alphabet[random() % alphabet.size()];
      copy += c;
    }
  }
  if (copy.size() > 4 && random() % 3 == 0) {
    const std::size_t from = random() % copy.size();
    const std::size_t length = random() % (copy.size() - from);
    const std::string slice = copy.substr(from, length);
    copy.erase(from, length);
    copy.insert(random() % (copy.size() + 1), slice);
  }
  return copy;
}

// Text made of a few fixed pieces of about the seed length: many equal long runs, so the ties
// between them decide every split.
std::string Pieces(std::mt19937& random, const std::string pieces[], std::size_t pieceCount,
                   std::size_t count) {
  std::string text;
  for (std::size_t k = 0; k < count; ++k) text += pieces[random() % pieceCount];
  return text;
}

} // namespace

TEST(String, FuzzyCompareSearchesMatchTheDirectRuleOnRandomTexts) {
  const std::string alphabets[] = {"a",    "ab",    "abc",
                                   "abcd", "a\xe9", "abcdefghijklmnopqrstuvwxyz "};
  const std::string pieces[] = {"abababab", "abababa", "aabbaabba", "bbbbbbbbb", "ab", "ba"};
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 4000; ++trial) {
    const std::string& alphabet = alphabets[trial % 6];
    std::string a, b;
    switch (trial % 4) {
    case 0: // unrelated
      a = RandomText(random, alphabet, 70);
      b = RandomText(random, alphabet, 70);
      break;
    case 1: // related, lightly edited
      a = RandomText(random, alphabet, 90);
      b = Edited(random, a, alphabet, 1 + random() % 12);
      break;
    case 2: // related, heavily edited
      a = RandomText(random, alphabet, 90);
      b = Edited(random, a, alphabet, 20 + random() % 40);
      break;
    default: // repeated pieces
      a = Pieces(random, pieces, 6, random() % 12);
      b = trial % 8 == 3 ? Pieces(random, pieces, 6, random() % 12)
                         : Edited(random, a, "ab", random() % 10);
      break;
    }
    if (trial % 2 == 1) std::swap(a, b);
    ExpectEverySearchMatchesTheRule(a, b);
  }
}

TEST(String, FuzzyCompareSearchesMatchTheDirectRuleOnStructuredTexts) {
  const std::string run7(7, 'a'), run8(8, 'a'), run9(9, 'a'), run20(20, 'a');
  const std::string p = "0123456789", q = "abcdefghij";
  const std::string cases[][2] = {
      {"", "abcdefghij"},
      {"a", "a"},
      {"a", "b"},
      {"a", std::string(40, 'a')},
      {std::string(40, 'a'), std::string(25, 'a')}, // all equal: the earliest of many equal runs
      {std::string(300, 'a'), std::string(299, 'a')},
      {"x" + run20 + "y", run9 + "z" + run20.substr(5)},
      // Runs one short of, at and one beyond the seed length, at the ends and in the middle.
      {run7 + "x" + run8 + "y" + run9, run9 + "z" + run8 + "w" + run7},
      {"x" + run7 + "y", "y" + run7 + "x"},
      {"xx" + run8, run8 + "xx"},
      {run8 + "b" + run9, run9 + "c" + run8},
      // Two equally long runs in swapped order: the one earlier in the first text wins.
      {p + q, q + p},
      {p + q + p, q + p + q},
      // Periodic texts: every shift by the period is a tie.
      {"abcdefgh"
       "abcdefgh"
       "abcdefgh"
       "abcdefgh",
       "bcdefgh"
       "abcdefgh"
       "abcdefg"},
      {std::string(64, 'a') + "b" + std::string(64, 'a'), std::string(100, 'a')},
      {"ab"
       "ab"
       "ab"
       "ab"
       "ab"
       "ab"
       "ab"
       "ab"
       "ab",
       "ba"
       "ba"
       "ba"
       "ba"
       "ba"
       "ba"
       "ba"
       "ba"},
      // A long run that only a cut at a range's edge leaves shorter than the seed length.
      {q + "-" + p + "-" + q, "abcdefg" + p + q},
      {p + p + p, "01234" + p + "56789"},
  };
  for (const auto& c : cases) {
    ExpectEverySearchMatchesTheRule(c[0], c[1]);
    ExpectEverySearchMatchesTheRule(c[1], c[0]);
  }
}

TEST(String, FuzzyCompareSearchesAgreeOnLargeTexts) {
  // Too large for the direct rule in a unit test, except the first; the dynamic programming alone
  // (held to the rule above) is the truth. Here kBySize also takes the automaton for the large
  // ranges without long runs, and texts that repeat much make it give up the long-run search,
  // which must leave the count as it is.
  std::mt19937 random(99);
  auto words = [&random](std::size_t size, unsigned letters) {
    std::string text;
    while (text.size() < size) {
      for (unsigned k = 2 + random() % 7; k > 0; --k) text += char('a' + random() % letters);
      text += ' ';
    }
    return text;
  };
  const std::string letters = "abcdefghijklmnopqrstuvwxyz ";
  struct Pair {
    std::string a, b;
  };
  std::vector<Pair> pairs;
  {
    const std::string a = words(400, 26);
    pairs.push_back({a, Edited(random, a, letters, 8)});
    EXPECT_EQ(String(pairs[0].a.c_str()).FuzzyCompare(String(pairs[0].b.c_str())),
              ReferenceScore(pairs[0].a, pairs[0].b));
  }
  for (const unsigned edits : {1u, 5u, 15u, 40u}) {
    const std::string a = words(2048, 26);
    pairs.push_back({a, Edited(random, a, letters, edits)});
  }
  const std::string paragraph = words(300, 26);
  pairs.push_back({paragraph + words(500, 26) + paragraph, words(200, 26) + paragraph});
  pairs.push_back({words(2048, 26), words(2048, 26)});
  const std::string fewLetters = words(2048, 3);
  pairs.push_back({fewLetters, Edited(random, fewLetters, "abc ", 10)});
  pairs.push_back({std::string(2000, 'a'), std::string(1500, 'a')});
  for (const std::size_t period : {2u, 3u, 7u, 8u, 9u}) {
    std::string a, b;
    for (std::size_t k = 0; a.size() < 2000; ++k) a += char('a' + k % period);
    for (std::size_t k = 1; b.size() < 1700; ++k) b += char('a' + k % period);
    pairs.push_back({a, Edited(random, b, "ab", 1)});
  }
  // Many runs of exactly the seed length, more than the search keeps.
  std::string blocksA, blocksB;
  while (blocksA.size() < 720) blocksA += "aaaaaaaab";
  while (blocksB.size() < 720) blocksB += "aaaaaaaac";
  pairs.push_back({blocksA, blocksB});
  for (const Pair& pair : pairs) {
    const uint64_t expected = Matched(pair.a, pair.b, FuzzySearch::kShortRunsOnly);
    EXPECT_EQ(Matched(pair.a, pair.b, FuzzySearch::kBySize), expected) << pair.a.substr(0, 40);
    EXPECT_EQ(Matched(pair.a, pair.b, FuzzySearch::kAutomatonOnly), expected)
        << pair.a.substr(0, 40);
    EXPECT_EQ(Matched(pair.b, pair.a, FuzzySearch::kBySize),
              Matched(pair.b, pair.a, FuzzySearch::kShortRunsOnly))
        << pair.b.substr(0, 40);
  }
  // Texts whose gram index outgrows the first-level cache, so that its lookups are read ahead;
  // the automaton, held to the dynamic programming above, is the truth.
  const std::string large = words(6000, 26);
  const std::string edited = Edited(random, large, letters, 30);
  EXPECT_EQ(Matched(large, edited, FuzzySearch::kBySize),
            Matched(large, edited, FuzzySearch::kAutomatonOnly));
  EXPECT_EQ(Matched(edited, large, FuzzySearch::kBySize),
            Matched(edited, large, FuzzySearch::kAutomatonOnly));
}
