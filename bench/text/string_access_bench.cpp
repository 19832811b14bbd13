// Characters changed one at a time through String's writable operator[] against std::string's:
// each call of String's marks the text as changed where String cannot see it.
#include <VornCore/string.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr uint32_t kLength = 64;
const char kText[] = "the quick brown fox jumps over the lazy dog, and then it sleeps.";
static_assert(sizeof kText == kLength + 1, "64 characters");

void BM_String_WritableIndex(benchmark::State& state) {
  VornCore::String text(kText);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kLength; ++i) text[i] = static_cast<char>(text[i] ^ 0x20);
    benchmark::DoNotOptimize(text.Get());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_String_WritableIndex);

void BM_StdString_Index(benchmark::State& state) {
  std::string text(kText);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kLength; ++i) text[i] = static_cast<char>(text[i] ^ 0x20);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StdString_Index);

} // namespace
