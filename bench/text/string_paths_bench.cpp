// The hot paths of String on real text (the library's own sources), each beside its peer on the
// same bytes: finding every hit of a word from the last hit on, finding an absent pattern, walking
// the lines with GetEndOfLine and NextLine (with and without a copy of each line), and the
// case-ignoring comparison of a String with a pointer over 50,000 pairs of lines.
#include <VornCore/string.h>

#include "corpus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace {

using VornCore::String;

constexpr std::size_t kTextBytes = 1 << 20;

const std::string& Text() {
  static const std::string text = VornBench::SourceTextOfSize(kTextBytes);
  return text;
}

// Every hit of pattern, each search starting one past the last hit.
void BM_String_FindEveryHit(benchmark::State& state, const char* word) {
  const String text(Text().c_str());
  const String pattern(word);
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int32_t at = text.Find(pattern, 0); at >= 0;
         at = text.Find(pattern, static_cast<uint32_t>(at) + 1))
      ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetBytesProcessed(state.iterations() * int64_t{kTextBytes});
}
BENCHMARK_CAPTURE(BM_String_FindEveryHit, the, "the")->Unit(benchmark::kMicrosecond);

void BM_StringView_FindEveryHit(benchmark::State& state, const char* word) {
  const std::string_view text(Text());
  const std::string_view pattern(word);
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (std::size_t at = text.find(pattern, 0); at != std::string_view::npos;
         at = text.find(pattern, at + 1))
      ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetBytesProcessed(state.iterations() * int64_t{kTextBytes});
}
BENCHMARK_CAPTURE(BM_StringView_FindEveryHit, the, "the")->Unit(benchmark::kMicrosecond);

// A pattern the text does not hold: the whole text is searched. "needle-eye" starts with a
// common letter, "Qz#absent" with a rare one.
void BM_String_FindAbsent(benchmark::State& state, const char* word) {
  if (Text().find(word) != std::string::npos) state.SkipWithError("the pattern is in the text");
  const String text(Text().c_str());
  const String pattern(word);
  for (auto _ : state) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(text.Find(pattern, 0));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kTextBytes});
}
BENCHMARK_CAPTURE(BM_String_FindAbsent, common_first, "needle-eye")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_String_FindAbsent, rare_first, "Qz#absent")->Unit(benchmark::kMicrosecond);

void BM_StringView_FindAbsent(benchmark::State& state, const char* word) {
  if (Text().find(word) != std::string::npos) state.SkipWithError("the pattern is in the text");
  const std::string_view text(Text());
  const std::string_view pattern(word);
  for (auto _ : state) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(text.find(pattern, 0));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kTextBytes});
}
BENCHMARK_CAPTURE(BM_StringView_FindAbsent, common_first, "needle-eye")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StringView_FindAbsent, rare_first, "Qz#absent")->Unit(benchmark::kMicrosecond);

// The walk a user writes with the line functions: the end of the current line, then the start of
// the next. The peer makes the same two searches per line on a std::string_view. With copy set,
// each line is also cut out (Mid against a std::string of the view's part).
void BM_String_WalkLines(benchmark::State& state) {
  const bool copy = state.range(0) != 0;
  const String text(Text().c_str());
  int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    uint64_t characters = 0;
    for (int32_t at = 0; at >= 0; at = text.NextLine(at)) {
      const int32_t end = text.GetEndOfLine(at);
      const uint32_t count = end < 0 ? UINT32_MAX : static_cast<uint32_t>(end - at);
      if (copy) {
        const String line = text.Mid(static_cast<uint32_t>(at), count);
        characters += line.GetLength();
      } else {
        characters += count;
      }
      ++lines;
    }
    benchmark::DoNotOptimize(characters);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * int64_t{kTextBytes});
}
BENCHMARK(BM_String_WalkLines)->ArgName("copy")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StringView_WalkLines(benchmark::State& state) {
  const bool copy = state.range(0) != 0;
  const std::string_view text(Text());
  constexpr auto npos = std::string_view::npos;
  int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    uint64_t characters = 0;
    for (std::size_t at = 0; at != npos;) {
      const std::size_t end = text.find('\n', at);
      const std::size_t count = end == npos ? npos : end - at;
      if (copy) {
        const std::string line(text.substr(at, count));
        characters += line.size();
      } else {
        characters += static_cast<uint32_t>(count);
      }
      ++lines;
      const std::size_t next = text.find('\n', at);
      at = next == npos ? npos : next + 1;
    }
    benchmark::DoNotOptimize(characters);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * int64_t{kTextBytes});
}
BENCHMARK(BM_StringView_WalkLines)->ArgName("copy")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 50,000 pairs of source lines, of three kinds: two lines drawn at random; neighbours in sorted
// order (long shared beginnings, as a sort or a binary search meets them); a line against a copy
// with the case of its letters changed (equal to the end).
enum PairKind : int64_t { kRandom, kSortedNeighbours, kCaseTwin };

struct LinePairs {
  std::vector<std::string> left;
  std::vector<std::string> right;
};

LinePairs MakePairs(PairKind kind) {
  constexpr std::size_t kPairs = 50000;
  std::vector<std::string> lines = VornBench::SourceLines();
  std::mt19937 random(5);
  LinePairs pairs;
  if (kind == kSortedNeighbours) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  }
  for (std::size_t i = 0; pairs.left.size() < kPairs; ++i) {
    const std::size_t a = kind == kRandom ? random() % lines.size() : i % (lines.size() - 1);
    std::string b;
    if (kind == kRandom) {
      b = lines[random() % lines.size()];
    } else if (kind == kSortedNeighbours) {
      b = lines[a + 1];
    } else {
      b = lines[a];
      for (char& c : b) {
        if (c >= 'a' && c <= 'z')
          c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z')
          c = static_cast<char>(c + 32);
      }
    }
    pairs.left.push_back(lines[a]);
    pairs.right.push_back(std::move(b));
  }
  return pairs;
}

int Sign(int value) { return (value > 0) - (value < 0); }

void BM_String_CompareLines(benchmark::State& state) {
  const LinePairs pairs = MakePairs(static_cast<PairKind>(state.range(0)));
  std::vector<String> left;
  for (const std::string& line : pairs.left) left.emplace_back(line.c_str());
  const std::vector<std::string>& right = pairs.right;
  int64_t balance = 0;
  for (auto _ : state) {
    balance = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
      balance += Sign(left[i].Compare(right[i].c_str()));
    benchmark::DoNotOptimize(balance);
  }
  state.counters["balance"] = static_cast<double>(balance);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(left.size()));
}
BENCHMARK(BM_String_CompareLines)
    ->ArgName("kind")
    ->Arg(kRandom)
    ->Arg(kSortedNeighbours)
    ->Arg(kCaseTwin)
    ->Unit(benchmark::kMicrosecond);

// The same pairs with both sides Strings: two padded blocks need no measuring.
void BM_String_CompareLinesWithString(benchmark::State& state) {
  const LinePairs pairs = MakePairs(static_cast<PairKind>(state.range(0)));
  std::vector<String> left;
  std::vector<String> right;
  for (std::size_t i = 0; i < pairs.left.size(); ++i) {
    left.emplace_back(pairs.left[i].c_str());
    right.emplace_back(pairs.right[i].c_str());
  }
  int64_t balance = 0;
  for (auto _ : state) {
    balance = 0;
    for (std::size_t i = 0; i < left.size(); ++i) balance += Sign(left[i].Compare(right[i]));
    benchmark::DoNotOptimize(balance);
  }
  state.counters["balance"] = static_cast<double>(balance);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(left.size()));
}
BENCHMARK(BM_String_CompareLinesWithString)
    ->ArgName("kind")
    ->Arg(kRandom)
    ->Arg(kSortedNeighbours)
    ->Arg(kCaseTwin)
    ->Unit(benchmark::kMicrosecond);

void BM_Strcasecmp_Lines(benchmark::State& state) {
  const LinePairs pairs = MakePairs(static_cast<PairKind>(state.range(0)));
  // Copied as the String side is, so that both lie in the heap alike.
  std::vector<std::string> left;
  for (const std::string& line : pairs.left) left.emplace_back(line.c_str());
  const std::vector<std::string>& right = pairs.right;
  int64_t balance = 0;
  for (auto _ : state) {
    balance = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
      balance += Sign(strcasecmp(left[i].c_str(), right[i].c_str()));
    benchmark::DoNotOptimize(balance);
  }
  state.counters["balance"] = static_cast<double>(balance);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(left.size()));
}
BENCHMARK(BM_Strcasecmp_Lines)
    ->ArgName("kind")
    ->Arg(kRandom)
    ->Arg(kSortedNeighbours)
    ->Arg(kCaseTwin)
    ->Unit(benchmark::kMicrosecond);

// Not a peer but the floor under the comparison with a pointer: the pointer's text may not be
// read past its terminator, so once the first bytes do not decide it must be measured before it
// can be read in blocks (strcasecmp reads past the terminator within the page, in assembly).
void BM_Strlen_Lines(benchmark::State& state) {
  const LinePairs pairs = MakePairs(static_cast<PairKind>(state.range(0)));
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const std::string& line : pairs.right) {
      const char* text = line.c_str();
      benchmark::DoNotOptimize(text);
      total += std::strlen(text);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.right.size()));
}
BENCHMARK(BM_Strlen_Lines)
    ->ArgName("kind")
    ->Arg(kRandom)
    ->Arg(kSortedNeighbours)
    ->Arg(kCaseTwin)
    ->Unit(benchmark::kMicrosecond);

} // namespace
