// How the cost of the text paths grows with the text: String::Find of an absent pattern, the line
// walk (GetEndOfLine and NextLine), and FuzzyCompare of a text of random words against an edited
// copy of itself, each over sizes from 1 KiB up (bytes of text).
#include "../scaling.h"
#include "corpus.h"

#include <VornCore/string.h>

#include <random>
#include <string>
#include <string_view>

namespace {

using VornBench::CountWork;
using VornBench::SweepFull;
using VornCore::String;

// The project's own sources repeated to the largest size; each size takes its first bytes.
String SourceText(int64_t bytes) {
  static const std::string text =
      VornBench::SourceTextOfSize(static_cast<std::size_t>(VornBench::kScalingTop));
  return String(std::string_view(text.data(), static_cast<std::size_t>(bytes)));
}

void BM_Scaling_StringFind(benchmark::State& state) {
  const String text = SourceText(state.range(0));
  const String pattern("Qz#absent");
  int32_t at = 0;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    at = text.Find(pattern, 0);
    benchmark::DoNotOptimize(at);
  }
  if (at >= 0) state.SkipWithError("the pattern is in the text");
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_StringFind)->Apply(SweepFull);

void BM_Scaling_WalkLines(benchmark::State& state) {
  const String text = SourceText(state.range(0));
  uint64_t characters = 0;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    characters = 0;
    for (int32_t at = 0; at >= 0; at = text.NextLine(at)) {
      const int32_t end = text.GetEndOfLine(at);
      characters +=
          end < 0 ? text.GetLength() - static_cast<uint32_t>(at) : static_cast<uint32_t>(end - at);
    }
    benchmark::DoNotOptimize(characters);
  }
  if (characters > text.GetLength()) state.SkipWithError("the lines hold more than the text");
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_WalkLines)->Apply(SweepFull);

// Random words and a copy with one word in ten changed, one dropped and one inserted.
std::pair<std::string, std::string> EditedWords(std::size_t size) {
  std::pair<std::string, std::string> texts;
  std::mt19937 random(3);
  auto word = [&random] {
    std::string w(2 + random() % 7, ' ');
    for (char& c : w) c = static_cast<char>('a' + random() % 26);
    return w + ' ';
  };
  while (texts.first.size() < size) {
    const std::string w = word();
    texts.first += w;
    const unsigned edit = random() % 10;
    if (edit == 0)
      texts.second += word();
    else if (edit == 2)
      texts.second += word() + w;
    else if (edit != 1)
      texts.second += w;
  }
  texts.first.resize(size);
  texts.second.resize(size, '.');
  return texts;
}

// FuzzyCompare stops at 4 MiB: its work grows as N log N, its time faster once its gram index
// leaves the caches, and it keeps tables of about 10 bytes per byte of text, so 64 MiB would take
// seconds and most of a gigabyte a round.
constexpr int64_t kFuzzyTop =
    VornBench::kScalingTop < (int64_t{4} << 20) ? VornBench::kScalingTop : int64_t{4} << 20;

void BM_Scaling_FuzzyCompare(benchmark::State& state) {
  const auto texts = EditedWords(static_cast<std::size_t>(state.range(0)));
  const String a(texts.first.c_str());
  const String b(texts.second.c_str());
  uint32_t score = 0;
  VornBench::ResetPeakMemory(state);
  for (auto _ : state) {
    score = a.FuzzyCompare(b);
    benchmark::DoNotOptimize(score);
  }
  if (score == 0) state.SkipWithError("the edited copy scored nothing");
  state.counters["score"] = score;
  CountWork(state, state.range(0), true);
}
BENCHMARK(BM_Scaling_FuzzyCompare)->Apply([](benchmark::internal::Benchmark* b) {
  VornBench::Sweep(b, int64_t{1} << 10, kFuzzyTop);
});

} // namespace
