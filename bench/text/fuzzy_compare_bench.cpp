// String::FuzzyCompare against the direct rule (every start pair tried, cubic per step) on two
// related 2 KB texts.
#include <VornCore/string.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

uint64_t DirectMatched(const std::string& a, std::size_t a0, std::size_t a1, const std::string& b,
                       std::size_t b0, std::size_t b1) {
  if (a0 >= a1 || b0 >= b1) return 0;
  std::size_t bestLength = 0, bestA = 0, bestB = 0;
  for (std::size_t i = a0; i + bestLength < a1; ++i) {
    for (std::size_t j = b0; j + bestLength < b1; ++j) {
      std::size_t k = 0;
      while (i + k < a1 && j + k < b1 && a[i + k] == b[j + k]) ++k;
      if (k > bestLength) {
        bestLength = k;
        bestA = i;
        bestB = j;
      }
    }
  }
  if (bestLength == 0) return 0;
  return bestLength + DirectMatched(a, bestA + bestLength, a1, b, bestB + bestLength, b1) +
         DirectMatched(a, a0, bestA, b, b0, bestB);
}

uint32_t DirectScore(const std::string& a, const std::string& b) {
  if (a.empty() && b.empty()) return 100;
  return static_cast<uint32_t>(200 * DirectMatched(a, 0, a.size(), b, 0, b.size()) /
                               (a.size() + b.size()));
}

// A 2 KB text of words and an edited copy of it: words changed, dropped and inserted.
struct RelatedTexts {
  RelatedTexts() {
    std::mt19937 random(3);
    auto word = [&random] {
      std::string w(2 + random() % 7, ' ');
      for (char& c : w) c = static_cast<char>('a' + random() % 26);
      return w;
    };
    while (first.size() < 2048) {
      const std::string w = word();
      first += w + ' ';
      const unsigned edit = random() % 10;
      if (edit == 0)
        second += word() + ' '; // changed
      else if (edit == 1)
        continue; // dropped
      else if (edit == 2)
        second += word() + ' ' + w + ' '; // inserted before
      else
        second += w + ' ';
    }
    first.resize(2048);
    second.resize(2048, '.');
  }
  std::string first, second;
};

void BM_String_FuzzyCompare(benchmark::State& state) {
  const RelatedTexts texts;
  const VornCore::String a(texts.first.c_str());
  const VornCore::String b(texts.second.c_str());
  uint32_t score = 0;
  for (auto _ : state) {
    score = a.FuzzyCompare(b);
    benchmark::DoNotOptimize(score);
  }
  state.counters["score"] = score;
}
BENCHMARK(BM_String_FuzzyCompare)->Unit(benchmark::kMillisecond);

void BM_FuzzyCompare_DirectRule(benchmark::State& state) {
  const RelatedTexts texts;
  uint32_t score = 0;
  for (auto _ : state) {
    score = DirectScore(texts.first, texts.second);
    benchmark::DoNotOptimize(score);
  }
  state.counters["score"] = score;
}
BENCHMARK(BM_FuzzyCompare_DirectRule)->Unit(benchmark::kMillisecond);

} // namespace
