// String::FuzzyCompare against the direct rule (every start pair tried, cubic per step) on two
// related 2 KB texts.
#include <VornCore/string.h>

#include "text/fuzzy_compare_reference.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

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
    score = VornTest::ReferenceScore(texts.first, texts.second);
    benchmark::DoNotOptimize(score);
  }
  state.counters["score"] = score;
}
BENCHMARK(BM_FuzzyCompare_DirectRule)->Unit(benchmark::kMillisecond);

} // namespace
