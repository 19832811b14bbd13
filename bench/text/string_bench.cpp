// String::Compare against strcasecmp, and String::Find of a pattern against
// std::string_view::find.
#include <VornCore/string.h>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

// Two 64-character texts that differ only in letter case.
struct CasePair {
  // The fixed seed gives the same letters in every run. Every second letter, from index 0, is
  // raised by subtracting 32 ('a' 97 becomes 'A' 65), which holds only because the text is all
  // lower-case letters. The texts are equal but for case, so a comparison can't stop early at a
  // difference.
  CasePair() {
    std::mt19937 random(1);
    std::string a(64, ' ');
    for (char& c : a) c = static_cast<char>('a' + random() % 26);
    std::string b = a;
    for (std::size_t i = 0; i < b.size(); i += 2) b[i] = static_cast<char>(b[i] - 32);
    lower = a;
    mixed = b;
  }
  std::string lower, mixed;
};

void BM_String_CompareIgnoringCase(benchmark::State& state) {
  const CasePair pair;
  const VornCore::String a(pair.lower.c_str());
  const VornCore::String b(pair.mixed.c_str());
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.Compare(b));
  }
}
BENCHMARK(BM_String_CompareIgnoringCase);

void BM_Strcasecmp(benchmark::State& state) {
  const CasePair pair;
  const char* a = pair.lower.c_str();
  const char* b = pair.mixed.c_str();
  for (auto _ : state) {
    // Hiding both pointers from the optimiser keeps it from computing strcasecmp once and reusing
    // the result for every pass.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(strcasecmp(a, b));
  }
}
BENCHMARK(BM_Strcasecmp);

// A 64 KB text of lower-case words with the pattern only near its end.
std::string FindText() {
  // The filler holds only letters and blanks, so the hyphen makes the planted pattern unique. It
  // starts at 65,536 - 20 = 65,516, and replacing exactly 10 characters keeps the size that the
  // throughput figures assume.
  std::mt19937 random(2);
  std::string text(64 * 1024, ' ');
  for (char& c : text) c = random() % 6 == 0 ? ' ' : static_cast<char>('a' + random() % 26);
  text.replace(text.size() - 20, 10, "needle-eye");
  return text;
}

// Must match the text planted by FindText, or both searches would measure a miss.
const char kPattern[] = "needle-eye";

void BM_String_FindPattern(benchmark::State& state) {
  const VornCore::String text(FindText().c_str());
  const VornCore::String pattern(kPattern);
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.Find(pattern, 0, -1));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{64 * 1024});
}
BENCHMARK(BM_String_FindPattern);

void BM_StringView_Find(benchmark::State& state) {
  const std::string text = FindText();
  // The view borrows the characters of text, which therefore has to outlive the loop.
  const std::string_view view(text);
  for (auto _ : state) {
    benchmark::DoNotOptimize(view);
    benchmark::DoNotOptimize(view.find(kPattern));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{64 * 1024});
}
BENCHMARK(BM_StringView_Find);

} // namespace
