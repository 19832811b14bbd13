// String searches on each scan (SSE2 windows where the build has them, memchr and memcmp
// otherwise), against std::string_view::find over the same characters. The windows read whole
// granules of the block, so the texts cross many of them, and texts cut in place keep their old
// bytes (and old matches) behind the zero, where no search may find them.
#include <VornCore/string.h>

#include "scan_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using VornCore::String;

namespace {

constexpr auto npos = std::string_view::npos;

// What Find must return: view.find from start, but only a start up to last counts, where last is
// end (or the last position for -1, or beyond the text).
int32_t Bounded(std::string_view view, std::size_t found, int32_t end) {
  if (found == npos) return -1;
  const auto lastPosition = static_cast<int64_t>(view.size()) - 1;
  const int64_t last =
      end == -1 ? lastPosition : std::min<int64_t>(static_cast<uint32_t>(end), lastPosition);
  return static_cast<int64_t>(found) > last ? -1 : static_cast<int32_t>(found);
}

// The characters of a String, through its const accessor.
std::string_view View(const String& s) {
  const char* text = s.Get();
  return text != nullptr ? std::string_view(text) : std::string_view();
}

class StringSearch : public VornTest::OnScanPath {
protected:
  // Find of pattern and of its first character, from start to end, against the view.
  static void ExpectFinds(const String& text, const std::string& pattern, uint32_t start,
                          int32_t end) {
    const std::string_view view = View(text);
    EXPECT_EQ(text.Find(String(pattern.c_str()), start, end),
              Bounded(view, view.find(pattern, start), end))
        << "'" << pattern << "' from " << start << " to " << end << " in " << view.size()
        << " characters";
    const auto c = static_cast<unsigned char>(pattern[0]);
    EXPECT_EQ(text.Find(c, start, end), Bounded(view, view.find(pattern[0], start), end))
        << "character " << int{c} << " from " << start << " to " << end;
  }
};

std::string RandomText(std::mt19937& random, std::size_t length, const std::string& alphabet) {
  std::string text(length, ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

} // namespace

TEST_P(StringSearch, SweepAgreesWithStringView) {
  std::mt19937 random(2024);
  // A small alphabet makes candidates dense, a large one sparse; bytes above 127 count unsigned.
  const std::string alphabets[] = {"ab", "ab\n", "abcdefghijklmnopqrstuvwxyz \n\xe9\xff"};
  for (int trial = 0; trial < 6000; ++trial) {
    const std::string& alphabet = alphabets[trial % 3];
    const std::string text = RandomText(random, random() % 300, alphabet);
    std::string pattern;
    if (!text.empty() && random() % 2 == 0) {
      const std::size_t at = random() % text.size();
      pattern = text.substr(at, 1 + random() % 12); // present, at least from at
    } else {
      pattern = RandomText(random, 1 + random() % 12, alphabet);
    }
    const auto start = static_cast<uint32_t>(random() % (text.size() + 8));
    const int32_t ends[] = {-1, static_cast<int32_t>(random() % (text.size() + 8)), -7};
    ExpectFinds(String(text.c_str()), pattern, start, ends[random() % 3]);
  }
}

TEST_P(StringSearch, EveryHitOfLongTexts) {
  // Long enough for the character search to hand over to memchr and for the pattern search to go
  // from windows to memchr and back: first bytes that are rare, common, and everywhere.
  std::mt19937 random(7);
  const std::string alphabets[] = {"abcdefghijklmnopqrstuvwxyz    \n", "aab", "a"};
  const std::string patterns[] = {"the", "q", "ab", "aab", "aaaaaaaab", "zq#x", "e\n", "baa"};
  for (const std::string& alphabet : alphabets) {
    for (int round = 0; round < 4; ++round) {
      std::string text = RandomText(random, 1000 + random() % 9000, alphabet);
      for (const std::string& pattern : patterns) {
        // A few planted hits, some of them near the end.
        std::string planted = text;
        for (int i = 0; i < 3; ++i) {
          const std::size_t at = random() % (planted.size() - pattern.size());
          planted.replace(at, pattern.size(), pattern);
        }
        planted.replace(planted.size() - pattern.size(), pattern.size(), pattern);
        const String s(planted.c_str());
        const String wanted(pattern.c_str());
        const std::string_view view(planted);
        std::vector<int32_t> ours;
        for (int32_t at = s.Find(wanted); at >= 0;
             at = s.Find(wanted, static_cast<uint32_t>(at) + 1))
          ours.push_back(at);
        std::vector<int32_t> expected;
        for (std::size_t at = view.find(pattern); at != npos; at = view.find(pattern, at + 1))
          expected.push_back(static_cast<int32_t>(at));
        EXPECT_EQ(ours, expected) << "'" << pattern << "' over '" << alphabet << "'";
        ExpectFinds(s, pattern, static_cast<uint32_t>(random() % planted.size()),
                    static_cast<int32_t>(random() % planted.size()));
      }
    }
  }
}

TEST_P(StringSearch, NothingIsFoundBehindTheEnd) {
  // Cut in place, the block keeps its old bytes, hits included, behind the new zero.
  std::mt19937 random(3);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::string before = RandomText(random, 1 + random() % 200, "abc\n");
    const std::string pattern = RandomText(random, 1 + random() % 4, "abc\n");
    const auto cut = static_cast<uint32_t>(random() % before.size());
    String bySetAt(before.c_str());
    bySetAt.SetAt(0, cut);
    String byPointer(before.c_str());
    byPointer.Get()[cut] = '\0';
    for (const String* s : {&bySetAt, &byPointer}) {
      ASSERT_EQ(View(*s), std::string_view(before).substr(0, cut));
      ExpectFinds(*s, pattern, static_cast<uint32_t>(random() % (cut + 2)), -1);
      const std::size_t last = View(*s).rfind(pattern[0]);
      EXPECT_EQ(s->ReverseFind(static_cast<unsigned char>(pattern[0])),
                last == npos ? -1 : static_cast<int32_t>(last));
    }
  }
}

TEST_P(StringSearch, LineWalkMatchesStringView) {
  std::mt19937 random(9);
  for (int trial = 0; trial < 500; ++trial) {
    // Lines of every length around the granules, empty ones and perhaps no final line feed.
    std::string text;
    const int lines = static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i) text += RandomText(random, random() % 90, "ab ") + '\n';
    if (random() % 2 == 0) text += RandomText(random, random() % 20, "ab ");
    const String s(text.c_str());
    // A line feed at the very end starts one more, empty line.
    std::vector<std::pair<int32_t, int32_t>> ours; // start and end of each line, -1 for none
    for (int32_t at = 0; at >= 0; at = s.NextLine(at)) ours.emplace_back(at, s.GetEndOfLine(at));
    std::vector<std::pair<int32_t, int32_t>> expected;
    const std::string_view view(text);
    for (std::size_t at = 0; at != npos;) {
      const std::size_t end = view.find('\n', at);
      expected.emplace_back(static_cast<int32_t>(at), end == npos ? -1 : static_cast<int32_t>(end));
      at = end == npos ? npos : end + 1;
    }
    EXPECT_EQ(ours, expected) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, StringSearch, ::testing::ValuesIn(VornTest::kScanPaths),
                         VornTest::ScanPathName);
