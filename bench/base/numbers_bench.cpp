// The base layer's number texts against snprintf with the same format, and the integer writer
// against a hand-written digit loop (the one the storage's text writers used before), which would
// earn its place in the library only by being faster. Each group runs side by side on the same
// values.
#include "base/numbers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using VornCore::detail::FixedTextCapacity;
using VornCore::detail::FormatFixed;
using VornCore::detail::FormatSigned;

// With repetitions, the fastest run is the one least disturbed by other work on the machine.
double Fastest(const std::vector<double>& runs) {
  return *std::min_element(runs.begin(), runs.end());
}

constexpr std::size_t kValues = 4096; // a power of two, walked round and round

// Integers of every length alike: the number of significant bits is drawn evenly.
const std::vector<int64_t>& Integers() {
  static const std::vector<int64_t> values = [] {
    std::mt19937_64 random(7);
    std::vector<int64_t> v(kValues);
    for (int64_t& x : v) {
      const unsigned width = static_cast<unsigned>(random() % 63) + 1;
      const auto magnitude = static_cast<int64_t>(random() >> (64 - width));
      x = (random() & 1) != 0 ? magnitude : -magnitude;
    }
    return v;
  }();
  return values;
}

// Floats of the sizes that coordinates and timings have.
const std::vector<double>& Floats() {
  static const std::vector<double> values = [] {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-10000.0f, 10000.0f);
    std::vector<double> v(kValues);
    for (double& x : v) x = static_cast<double>(spread(random));
    return v;
  }();
  return values;
}

// The candidate: digits written backwards from the end of the buffer, one division per digit.
char* HandDigits(char* end, unsigned long long magnitude) {
  do {
    *--end = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return end;
}

void BM_Numbers_FormatSigned(benchmark::State& state) {
  const std::vector<int64_t>& values = Integers();
  char text[VornCore::detail::kIntegerTextCapacity];
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = FormatSigned(text, text + sizeof text, values[i++ % kValues]);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Numbers_FormatSigned)->Repetitions(5)->ComputeStatistics("min", Fastest);

void BM_HandDigits_Signed(benchmark::State& state) {
  const std::vector<int64_t>& values = Integers();
  char text[VornCore::detail::kIntegerTextCapacity];
  std::size_t i = 0;
  for (auto _ : state) {
    const int64_t v = values[i++ % kValues];
    const unsigned long long magnitude =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char* first = HandDigits(text + sizeof text, magnitude);
    if (v < 0) *--first = '-';
    benchmark::DoNotOptimize(first);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandDigits_Signed)->Repetitions(5)->ComputeStatistics("min", Fastest);

void BM_Snprintf_Signed(benchmark::State& state) {
  const std::vector<int64_t>& values = Integers();
  char text[32];
  std::size_t i = 0;
  for (auto _ : state) {
    int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(values[i++ % kValues]));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf_Signed)->Repetitions(5)->ComputeStatistics("min", Fastest);

// Fixed point with the decimals the library writes: 6 for the storage's "%f", 4 for String's
// "%.4f".
void BM_Numbers_FormatFixed(benchmark::State& state) {
  const std::vector<double>& values = Floats();
  const int decimals = static_cast<int>(state.range(0));
  char text[FixedTextCapacity(6)];
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = FormatFixed(text, text + sizeof text, values[i++ % kValues], decimals);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Numbers_FormatFixed)
    ->Arg(6)
    ->Arg(4)
    ->Repetitions(5)
    ->ComputeStatistics("min", Fastest);

void BM_Snprintf_Fixed(benchmark::State& state) {
  const std::vector<double>& values = Floats();
  const int decimals = static_cast<int>(state.range(0));
  char text[FixedTextCapacity(6)];
  std::size_t i = 0;
  for (auto _ : state) {
    int n = std::snprintf(text, sizeof text, "%.*f", decimals, values[i++ % kValues]);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf_Fixed)->Arg(6)->Arg(4)->Repetitions(5)->ComputeStatistics("min", Fastest);

} // namespace
