// String::FuzzyCompare against the direct rule (every start pair tried, cubic per step) on two
// pairs of related 2 KB texts: random words and an English passage, each with an edited copy.
//
// Python's difflib is the peer: with VORN_FUZZY_TEXTS naming a folder, every case writes its
// two texts there as <case>.a and <case>.b, and bench/text/fuzzy_compare_difflib.py times
// difflib's SequenceMatcher on exactly those bytes beside this program's medians.
#include <VornCore/string.h>

#include "text/fuzzy_compare_reference.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTextSize = 2048;

struct TextPair {
  std::string first, second;
};

// A 2 KB text of random words and an edited copy of it: words changed, dropped and inserted.
TextPair RandomWords() {
  TextPair texts;
  std::mt19937 random(3);
  auto word = [&random] {
    std::string w(2 + random() % 7, ' ');
    for (char& c : w) c = static_cast<char>('a' + random() % 26);
    return w;
  };
  while (texts.first.size() < kTextSize) {
    const std::string w = word();
    texts.first += w + ' ';
    const unsigned edit = random() % 10;
    if (edit == 0)
      texts.second += word() + ' '; // changed
    else if (edit == 1)
      continue; // dropped
    else if (edit == 2)
      texts.second += word() + ' ' + w + ' '; // inserted before
    else
      texts.second += w + ' ';
  }
  texts.first.resize(kTextSize);
  texts.second.resize(kTextSize, '.');
  return texts;
}

// 2 KB of English prose (the preamble of the GPL as Debian installs it) and a copy edited the
// same way with words of the passage itself. Both empty when the file is missing.
TextPair EnglishPassage() {
  TextPair texts;
  std::ifstream in("/usr/share/common-licenses/GPL-3", std::ios::binary);
  const std::string license{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t start = license.find("  The GNU General Public License is a free");
  if (start == std::string::npos || license.size() - start < kTextSize) return texts;
  texts.first = license.substr(start, kTextSize);
  // Words with the blanks that follow them, so that joining them gives the passage back.
  std::vector<std::string> words;
  for (std::size_t at = 0; at < kTextSize;) {
    std::size_t end = texts.first.find_first_of(" \n", at);
    end = end == std::string::npos ? kTextSize : texts.first.find_first_not_of(" \n", end);
    if (end == std::string::npos) end = kTextSize;
    words.push_back(texts.first.substr(at, end - at));
    at = end;
  }
  std::mt19937 random(7);
  for (const std::string& w : words) {
    const unsigned edit = random() % 10;
    if (edit == 0)
      texts.second += words[random() % words.size()]; // changed
    else if (edit == 1)
      continue; // dropped
    else if (edit == 2)
      texts.second += words[random() % words.size()] + w; // inserted before
    else
      texts.second += w;
  }
  texts.second.resize(kTextSize, '.');
  return texts;
}

void WriteForPeer(const char* name, const TextPair& texts) {
  const char* folder = std::getenv("VORN_FUZZY_TEXTS");
  if (folder == nullptr) return;
  const std::string base = std::string(folder) + "/" + name;
  std::ofstream(base + ".a", std::ios::binary) << texts.first;
  std::ofstream(base + ".b", std::ios::binary) << texts.second;
}

void FuzzyCompare(benchmark::State& state, const char* name, TextPair (*make)()) {
  const TextPair texts = make();
  if (texts.first.empty()) {
    state.SkipWithError("no text");
    return;
  }
  WriteForPeer(name, texts);
  const VornCore::String a(texts.first.c_str());
  const VornCore::String b(texts.second.c_str());
  uint32_t score = 0;
  for (auto _ : state) {
    score = a.FuzzyCompare(b);
    benchmark::DoNotOptimize(score);
  }
  state.counters["score"] = score;
}

void DirectRule(benchmark::State& state, TextPair (*make)()) {
  const TextPair texts = make();
  if (texts.first.empty()) {
    state.SkipWithError("no text");
    return;
  }
  uint32_t score = 0;
  for (auto _ : state) {
    score = VornTest::ReferenceScore(texts.first, texts.second);
    benchmark::DoNotOptimize(score);
  }
  state.counters["score"] = score;
}

void BM_String_FuzzyCompare(benchmark::State& state) { FuzzyCompare(state, "words", RandomWords); }
BENCHMARK(BM_String_FuzzyCompare)->Unit(benchmark::kMicrosecond);

void BM_String_FuzzyCompare_English(benchmark::State& state) {
  FuzzyCompare(state, "english", EnglishPassage);
}
BENCHMARK(BM_String_FuzzyCompare_English)->Unit(benchmark::kMicrosecond);

void BM_FuzzyCompare_DirectRule(benchmark::State& state) { DirectRule(state, RandomWords); }
BENCHMARK(BM_FuzzyCompare_DirectRule)->Unit(benchmark::kMillisecond);

void BM_FuzzyCompare_DirectRule_English(benchmark::State& state) {
  DirectRule(state, EnglishPassage);
}
BENCHMARK(BM_FuzzyCompare_DirectRule_English)->Unit(benchmark::kMillisecond);

} // namespace
